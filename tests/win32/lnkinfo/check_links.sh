#!/usr/bin/env bash
# Reads the shortcuts that qlx_write_links left in <folder> with lnkinfo, a reader we did not write.
# This lnkinfo prints 0 for the show command and the hot key whatever the file holds, so those two
# are read from the link header itself: show command at 0x3C (32 bits), hot key at 0x40 (16 bits),
# both little-endian.
set -u
export LC_ALL=C.UTF-8
dir=$1
root='C:\qlx-lnkinfo'
failures=0

fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# field <file> <lnkinfo label>: the value after the label's colon, or nothing when it is not printed.
field() { lnkinfo "$1" | sed -n "s/^[[:space:]]*$2[[:space:]]*: //p" | head -n 1; }

# le <file> <offset> <count>: the little-endian unsigned number at offset.
le() {
  local value=0 shift=0 byte
  for byte in $(od -A n -t u1 -j "$2" -N "$3" "$1"); do
    value=$((value + (byte << shift))); shift=$((shift + 8))
  done
  echo "$value"
}

expect() { # file label expected
  local got
  got=$(field "$1" "$2")
  [ "$got" = "$3" ] || fail "$(basename "$1"): $2 is '$got', expected '$3'"
}

for name in dvr play help; do
  f=$dir/$name.lnk
  [ -f "$f" ] || { fail "$f missing"; continue; }
  lnkinfo "$f" >/dev/null 2>&1 || { fail "lnkinfo cannot read $f"; continue; }
  [ "$(le "$f" 0 4)" = 76 ] || fail "$name.lnk: header size is not 0x4C"
  show=$(le "$f" 60 4); hotkey=$(le "$f" 64 2)
  [ "$show" = 1 ] || fail "$name.lnk: show command $show, expected 1"
  [ "$hotkey" = $((0x027B)) ] || fail "$name.lnk: hot key $(printf 0x%04X "$hotkey"), expected 0x027B"
done

expect "$dir/dvr.lnk" "Local path" "$root\\qlxdvr\\server\\qlxserver.exe"
expect "$dir/dvr.lnk" "Working directory" "$root\\qlxdvr\\server\\"
expect "$dir/dvr.lnk" "Description" "数字监控系统"
expect "$dir/play.lnk" "Local path" "$root\\qlxdvr\\server\\qlxserver.exe"
expect "$dir/play.lnk" "Working directory" "$root\\qlxdvr\\server"
expect "$dir/play.lnk" "Description" "qlx 36 play"
expect "$dir/help.lnk" "Local path" "$root\\qlxdvr\\"
# Not given, so not in the file at all.
expect "$dir/help.lnk" "Working directory" ""
expect "$dir/help.lnk" "Description" ""
lnkinfo "$dir/help.lnk" | grep -q "Contains a working directory string" && fail "help.lnk holds a working directory"

[ "$failures" -eq 0 ] && echo "lnkinfo agrees on all three shortcuts"
[ "$failures" -eq 0 ]
