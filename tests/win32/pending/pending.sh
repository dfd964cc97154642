#!/usr/bin/env bash
# The copy with a file in use, a restart of the prefix (wineboot -r performs the renames that wait for
# it), and the check after it:  pending.sh <wine root> <qlx_pending_tests.exe>   (WINEPREFIX set)
set -u
here=$(cd "$(dirname "$0")" && pwd)
tool=$here/../../../cmake/wine-tool.sh
root=$1 program=$2
QLX_PENDING=before "$tool" run "$root" "$program" || exit 1
WINEDEBUG=-all timeout 300 wine wineboot -r || { echo "wineboot -r failed"; exit 1; }
WINEPREFIX=$WINEPREFIX wineserver -w
QLX_PENDING=after "$tool" run "$root" "$program"
