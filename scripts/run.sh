#!/usr/bin/env bash
# The main job: builds the setup program, lays out a sample distribution and starts
# the setup program from it under wine, in a prefix of its own under build/.
# Without a display it starts Xvfb, takes a screenshot, and ends the program.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$(nproc)"

build=$PWD/build/win32
demo=$build/demo
export WINEPREFIX=$demo/prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
[ -f "$WINEPREFIX/.qlx-ready" ] || cmake/wine-tool.sh prefix "$WINEPREFIX" win64 win7
dist_win='C:\QLX Setup'
dist=$WINEPREFIX/drive_c/"QLX Setup"
rm -rf "$dist"; cp -r "$build/sample-dist" "$dist"

xvfb_pid=""
cleanup() {
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  echo "starting $dist_win\\QLX_DVR_SETUP.exe on $DISPLAY; close it to end"
  (cd "$dist" && wine "$dist_win\\QLX_DVR_SETUP.exe")
  exit 0
fi

cmake/wine-tool.sh xvfb-start "$demo"
xvfb_pid=$(cat "$demo/xvfb.pid")
export DISPLAY=$(cat "$demo/display")
(cd "$dist" && exec wine "$dist_win\\QLX_DVR_SETUP.exe") &
shot=$build/launcher-screenshot.png
sleep 6
xwd -root -silent | convert xwd:- "$shot"
echo "the setup program ran from $dist_win on display $DISPLAY"
echo "screenshot: $shot"
