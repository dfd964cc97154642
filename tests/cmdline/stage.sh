#!/usr/bin/env bash
# Lays out C:\QLX Setup\ (the sample distribution), C:\Broken Setup\ (the same without PLAY) and
# C:\Verify Setup\ (the same with three more files in each component's first folder, one over 64 KB).
# Usage: stage.sh <prefix dir> <sample distribution>
set -eu
prefix=$1 dist=$2
c=$prefix/drive_c
rm -rf "$c/QLX Setup" "$c/Broken Setup" "$c/Verify Setup" "$c/qlx-cmdline"
cp -r "$dist" "$c/QLX Setup"
cp -r "$dist" "$c/Broken Setup"
rm -rf "$c/Broken Setup/PLAY"
cp -r "$dist" "$c/Verify Setup"
for folder in server cms PLAY; do
  mkdir -p "$c/Verify Setup/$folder/sub"
  head -c 4096 /dev/urandom >"$c/Verify Setup/$folder/verify-a.bin"
  head -c 200000 /dev/urandom >"$c/Verify Setup/$folder/verify-b.bin"
  head -c 5000 /dev/urandom >"$c/Verify Setup/$folder/sub/verify-c.bin"
done
mkdir -p "$c/qlx-cmdline"
