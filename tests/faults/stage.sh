#!/usr/bin/env bash
# Lays out drive C of a fault prefix: the sample distribution, one with parts missing, one big
# enough to fill fault.sh's small drive and slow enough to copy that a kill lands inside a copy,
# the work folder, and an uninstall log of two records from an earlier install.
# Usage: stage.sh <prefix dir> <sample distribution>
set -eu
prefix=$1 dist=$2
c=$prefix/drive_c
rm -rf "$c/QLX Setup" "$c/Partial Setup" "$c/Big Setup" "$c/qlx-faults" "$c/qlxunistall.config" "$c/uninstall.exe"
cp -r "$dist" "$c/QLX Setup"
cp -r "$dist" "$c/Partial Setup"
rm -rf "$c/Partial Setup/driver" "$c/Partial Setup/cms" "$c/Partial Setup/server/uninstall.exe"
cp -r "$dist" "$c/Big Setup"
for i in 1 2 3 4 5 6 7 8; do head -c 1048576 /dev/urandom >"$c/Big Setup/PLAY/recording-$i.bin"; done
mkdir -p "$c/Big Setup/driver/bulk"
# Enough files that a kill seen in the log after the first copy still lands inside this one, on a loaded machine
# and with a copy that writes a small file at once.
head -c $((1500 * 4096)) /dev/urandom | split -b 4096 -a 4 -d - "$c/Big Setup/driver/bulk/part-"
mkdir -p "$c/qlx-faults"
record() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | head -c 256; head -c $((256 - 2 * ${#1})) /dev/zero; }
{ record 'C:\earlier\server\'; record 'C:\earlier\Desktop\earlier.lnk'; } >"$c/qlxunistall.config"
