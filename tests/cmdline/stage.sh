#!/usr/bin/env bash
# Lays out C:\QLX Setup\ (the sample distribution), C:\Broken Setup\ (the same without PLAY) and
# C:\Verify Setup\ (the same with three more files in each component's first folder, one over 64 KB).
# The README's example batches go into C:\qlx-cmdline\, each under the name on its "rem <name>.cmd:" line;
# C:\qlx-cmdline\linked-logs is a link to C:\qlx-cmdline\real-logs.
# Usage: stage.sh <prefix dir> <sample distribution> <README.md>
set -eu
prefix=$1 dist=$2 readme=$3
c=$prefix/drive_c
rm -rf "$c/QLX Setup" "$c/Broken Setup" "$c/Verify Setup" "$c/qlx-cmdline"
cp -r "$dist" "$c/QLX Setup"
cp -r "$dist" "$c/Broken Setup"
rm -rf "$c/Broken Setup/PLAY"
cp -r "$dist" "$c/Verify Setup"
for folder in server cms PLAY; do
  mkdir -p "$c/Verify Setup/$folder/sub"
  head -c 4096 /dev/urandom >"$c/Verify Setup/$folder/verify-a.bin"
  # Programs by their names: a changed one is put back, whatever the site did.
  head -c 200000 /dev/urandom >"$c/Verify Setup/$folder/verify-b.dll"
  head -c 5000 /dev/urandom >"$c/Verify Setup/$folder/sub/verify-c.exe"
  # The site's configuration: changed on the machine, it stays.
  printf 'camera=1\r\npassword=\r\n' >"$c/Verify Setup/$folder/sub/site.ini"
done
mkdir -p "$c/qlx-cmdline/real-logs/deeper"
# A folder link on the way to a log (wine shows a Linux symbolic link to a folder as a reparse point).
ln -s real-logs "$c/qlx-cmdline/linked-logs"
awk -v out="$c/qlx-cmdline/" '
  /^```bat$/ { inside = 1; n = 0; next }
  inside && /^```$/ { inside = 0; if (name != "") for (i = 1; i <= n; i++) printf "%s\r\n", line[i] > (out name); name = ""; next }
  inside { line[++n] = $0; if (n == 2 && match($0, /^rem [a-z-]+\.cmd:/)) name = substr($0, 5, RLENGTH - 5) }
' "$readme"
ls "$c/qlx-cmdline/"*.cmd >/dev/null
