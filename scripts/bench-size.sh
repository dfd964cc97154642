#!/usr/bin/env bash
# Size budget of the shipped exe: everything but the skin bitmap should stay under 250 KB.
# Usage: scripts/bench-size.sh [path/to/QLX_DVR_SETUP.exe]   (default: build/win32)
set -eu
cd "$(dirname "$0")/.."
exe=${1:-build/win32/QLX_DVR_SETUP.exe}
[ -f "$exe" ] || { echo "no $exe: build the win32 preset first"; exit 1; }
total=$(stat -c %s "$exe")
skin=$(( $(stat -c %s res/skin.bmp) - 14 ))   # the resource holds the bitmap without its file header
rest=$(( total - skin ))
budget=$(( 250 * 1024 ))
echo "exe $total bytes, skin bitmap $skin bytes, everything else $rest bytes ($(( rest / 1024 )) KB; budget 250 KB)"
i686-w64-mingw32-objdump -h "$exe" | while read -r _ name size _; do
  case "$name" in .*) printf '  %-8s %7d bytes\n' "$name" "$((16#$size))" ;; esac
done
[ "$rest" -le "$budget" ] && echo "within budget" || { echo "over budget"; exit 1; }
