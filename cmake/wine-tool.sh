#!/usr/bin/env bash
# Helper for tests under wine: make and end prefixes, start and stop Xvfb, run a program.
#   wine-tool.sh run <wine-root> <program.exe> [args...]   (the CTest emulator)
#   wine-tool.sh prefix <dir> <win32|win64> <version>
#   wine-tool.sh kill <dir>
#   wine-tool.sh xvfb-start <wine-root> | xvfb-stop <wine-root>
set -u
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}
here=$(cd "$(dirname "$0")" && pwd)

make_prefix() { # dir arch version
  local dir=$1 arch=$2 version=$3
  mkdir -p "$(dirname "$dir")"
  (
    flock 9
    if [ ! -f "$dir/.qlx-ready" ]; then
      rm -rf "$dir"
      WINEPREFIX=$dir WINEARCH=$arch wineboot -i >/dev/null 2>&1 || { echo "wineboot failed for $dir"; exit 1; }
      WINEPREFIX=$dir wine reg add 'HKCU\Software\Wine' /v Version /d "$version" /f >/dev/null 2>&1 \
        || { echo "could not set version $version in $dir"; exit 1; }
      # One virtual desktop: wine draws captions and frames itself and owns focus, with
      # no window manager on the Xvfb display. Font links give CJK glyphs in any locale.
      local link='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
      WINEPREFIX=$dir wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 &&
      WINEPREFIX=$dir wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1 &&
      for face in Tahoma "Microsoft Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2"; do
        WINEPREFIX=$dir wine reg add "$link" /v "$face" /t REG_MULTI_SZ /d 'wqy-zenhei.ttc,WenQuanYi Zen Hei' /f >/dev/null 2>&1
      done
      # Chinese locales ask for faces wine does not have; they get the same CJK font.
      for face in SimSun NSimSun SimHei "Microsoft YaHei"; do
        WINEPREFIX=$dir wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d 'WenQuanYi Zen Hei' /f >/dev/null 2>&1
      done
      # A program that crashes ends at once, its backtrace on stderr: the crash dialog would wait
      # for a click that never comes and hold up every test of the prefix meanwhile.
      WINEPREFIX=$dir wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 \
        || { echo "could not turn the crash dialog off in $dir"; exit 1; }
      WINEPREFIX=$dir wineserver -w
      # wine links the desktop and the documents folders to the Unix home; installs under test
      # write shortcuts there, so each prefix gets folders of its own instead.
      for link in "$dir"/drive_c/users/*/*; do
        if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
      done
      [ -f "$dir/system.reg" ] || { echo "prefix $dir is incomplete"; exit 1; }
      touch "$dir/.qlx-ready"
    fi
  ) 9>"$dir.lock"
}

cmd=${1:-}; shift || true
case "$cmd" in
  run)
    root=$1; shift
    export WINEPREFIX=${WINEPREFIX:-$root/default}
    if [ -z "${DISPLAY:-}" ] && [ -f "$root/display" ]; then export DISPLAY=$(cat "$root/display"); fi
    [ -f "$WINEPREFIX/.qlx-ready" ] || make_prefix "$WINEPREFIX" win64 win7 || exit 1
    exec wine "$@"
    ;;
  prefix)
    make_prefix "$1" "$2" "$3"
    ;;
  kill)
    [ -d "$1" ] && WINEPREFIX=$1 wineserver -k 2>/dev/null
    exit 0
    ;;
  xvfb-start)
    root=$1; mkdir -p "$root"
    if [ -f "$root/xvfb.pid" ] && kill -0 "$(cat "$root/xvfb.pid")" 2>/dev/null; then exit 0; fi
    # Xvfb picks a free display number itself (-displayfd), so runs that start at once never
    # pick the same one; it writes the number once it accepts clients.
    rm -f "$root/display.fd"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$root/display.fd" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
      [ -s "$root/display.fd" ] && break
      kill -0 $pid 2>/dev/null || break
      sleep 0.1
    done
    n=$(head -n1 "$root/display.fd" 2>/dev/null)
    rm -f "$root/display.fd"
    if [ -n "$n" ] && kill -0 $pid 2>/dev/null; then
      echo $pid >"$root/xvfb.pid"; echo ":$n" >"$root/display"; exit 0
    fi
    kill $pid 2>/dev/null
    echo "could not start Xvfb"; exit 1
    ;;
  xvfb-stop)
    root=$1
    if [ -f "$root/xvfb.pid" ]; then kill "$(cat "$root/xvfb.pid")" 2>/dev/null; rm -f "$root/xvfb.pid" "$root/display"; fi
    exit 0
    ;;
  *)
    echo "usage: wine-tool.sh run|prefix|kill|xvfb-start|xvfb-stop ..."; exit 2
    ;;
esac
