#!/usr/bin/env bash
# Lays out the command-line tests' distributions (C:\QLX Setup\, C:\Broken Setup\) with the signed
# setup program in place of the unsigned one (and the README's example batches, as there).
# Usage: stage.sh <prefix dir> <sample distribution> <signed exe>
set -eu
prefix=$1 dist=$2 signed=$3
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$signed" ] || { echo "no signed exe at $signed"; exit 1; }
"$here/../cmdline/stage.sh" "$prefix" "$dist" "$here/../../README.md"
for d in "QLX Setup" "Broken Setup"; do
  cp "$signed" "$prefix/drive_c/$d/QLX_DVR_SETUP.exe"
done
