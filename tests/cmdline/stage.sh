#!/usr/bin/env bash
# Lays out C:\QLX Setup\ (the sample distribution) and C:\Broken Setup\ (the same without PLAY).
# Usage: stage.sh <prefix dir> <sample distribution>
set -eu
prefix=$1 dist=$2
c=$prefix/drive_c
rm -rf "$c/QLX Setup" "$c/Broken Setup" "$c/qlx-cmdline"
cp -r "$dist" "$c/QLX Setup"
cp -r "$dist" "$c/Broken Setup"
rm -rf "$c/Broken Setup/PLAY"
mkdir -p "$c/qlx-cmdline"
