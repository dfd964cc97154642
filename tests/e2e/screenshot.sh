#!/usr/bin/env bash
# Takes the pictures a driver scenario asks for: for each one the driver holds its windows up and
# writes C:\qlx-e2e\<name>.ready with "x y w h"; this side grabs the display until two grabs in a row
# agree, writes <out>/<name>.png (and the whole screen as <out>/screen-<name>.png), then leaves
# <name>.done so that the driver goes on.
# Usage: screenshot.sh <wine-tool.sh> <wine root> <display root> <driver.exe> <out dir> <scenario> [args...]
set -u
tool=$1 root=$2 display_root=$3 driver=$4 out=$5
shift 5
export DISPLAY
DISPLAY=$(cat "$display_root/display") || { echo "no display in $display_root"; exit 1; }
work=$WINEPREFIX/drive_c/qlx-e2e
mkdir -p "$out"
rm -f "$work"/*.ready "$work"/*.done

"$tool" run "$root" "$driver" "$@" &
driver_pid=$!
status=0
taken=0
tmp=$(mktemp -d)
take() { # name
  local name=$1 x y w h
  read -r x y w h <"$work/$name.ready"
  rm -f "$work/$name.ready"
  xwd -root -silent >"$tmp/a.xwd"
  for _ in $(seq 1 50); do
    sleep 0.2
    xwd -root -silent >"$tmp/b.xwd"
    cmp -s "$tmp/a.xwd" "$tmp/b.xwd" && break
    mv "$tmp/b.xwd" "$tmp/a.xwd"
  done
  rm -f "$out/$name.png" "$out/screen-$name.png"
  convert "xwd:$tmp/a.xwd" "$out/screen-$name.png" &&
    convert "xwd:$tmp/a.xwd" -crop "${w}x${h}+${x}+${y}" +repage "$out/$name.png"
  if [ -s "$out/$name.png" ]; then
    echo "screenshot: $out/$name.png (${w}x${h} at $x,$y; whole screen $out/screen-$name.png)"
    taken=$((taken + 1))
  else
    echo "could not write $out/$name.png"; status=1
  fi
  touch "$work/$name.done"
}
# The driver ends within its own timeouts; each picture it waits for is taken as soon as it is asked for.
while kill -0 $driver_pid 2>/dev/null; do
  for ready in "$work"/*.ready; do
    [ -f "$ready" ] && take "$(basename "$ready" .ready)"
  done
  sleep 0.1
done
rm -rf "$tmp"
wait $driver_pid || status=1
[ $taken -gt 0 ] || { echo "the driver asked for no picture"; status=1; }
exit $status
