#!/usr/bin/env bash
# Takes a picture of the main menu: the driver holds it up and says where it is, this side
# grabs the display until two grabs in a row agree, then lets the driver go on.
# Usage: screenshot.sh <wine-tool.sh> <wine root> <display root> <driver.exe> <en|zh> <out dir>
set -u
tool=$1 root=$2 display_root=$3 driver=$4 lang=$5 out=$6
export DISPLAY
DISPLAY=$(cat "$display_root/display") || { echo "no display in $display_root"; exit 1; }
work=$WINEPREFIX/drive_c/qlx-e2e
ready=$work/shot-$lang.ready done=$work/shot-$lang.done
mkdir -p "$out"
rm -f "$ready" "$done" "$out/launcher-$lang.png" "$out/screen-$lang.png"

"$tool" run "$root" "$driver" screenshot "$lang" &
driver_pid=$!
for _ in $(seq 1 600); do
  [ -f "$ready" ] && break
  kill -0 $driver_pid 2>/dev/null || break
  sleep 0.1
done
status=0
if [ -f "$ready" ]; then
  read -r x y w h <"$ready"
  tmp=$(mktemp -d)
  xwd -root -silent >"$tmp/a.xwd"
  for _ in $(seq 1 50); do
    sleep 0.2
    xwd -root -silent >"$tmp/b.xwd"
    cmp -s "$tmp/a.xwd" "$tmp/b.xwd" && break
    mv "$tmp/b.xwd" "$tmp/a.xwd"
  done
  convert "xwd:$tmp/a.xwd" "$out/screen-$lang.png"
  convert "xwd:$tmp/a.xwd" -crop "${w}x${h}+${x}+${y}" +repage "$out/launcher-$lang.png"
  rm -rf "$tmp"
  echo "screenshot: $out/launcher-$lang.png (window ${w}x${h} at $x,$y; whole screen $out/screen-$lang.png)"
else
  echo "the driver never said the main menu was up"; status=1
fi
touch "$done"
wait $driver_pid || status=1
[ -s "$out/launcher-$lang.png" ] || status=1
exit $status
