#!/usr/bin/env bash
# The main job: builds the setup program, lays out a sample distribution and starts
# the setup program from it under wine, in a prefix of its own under build/.
# Without a display it starts Xvfb, takes a screenshot, ends the program, then installs the DVR
# system through the program's own windows (the e2e driver's demo-install) and lists what it created.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
echo "building the setup program and the sample distribution (output in build/logs/build-win32.log)"
scripts/build.sh win32

build=$PWD/build/win32
demo=$build/demo
export WINEPREFIX=$demo/prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export QLX_WINE_TEMPLATES=$PWD/build/wine-templates  # the templates the tests' prefixes come from
[ -f "$WINEPREFIX/.qlx-ready" ] || cmake/wine-tool.sh prefix "$WINEPREFIX" win64 win7
# The install writes shortcuts onto the desktop: a prefix made before its profile folders were its own
# would put them into the Unix home.
for link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [ -L "$link" ]; then rm "$link"; mkdir "$link"; fi
done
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
setup_pid=$!
shot=$build/launcher-screenshot.png
sleep 6
xwd -root -silent | convert xwd:- "$shot"
echo "the setup program ran from $dist_win on display $DISPLAY"
echo "screenshot: $shot"
WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
wait "$setup_pid" 2>/dev/null || true

echo
echo "== a DVR system install through the setup program's windows, with the proposed directory and name"
tests/e2e/demo.sh "$build/tests/e2e/qlx_e2e_driver.exe" "$dist_win\\"
