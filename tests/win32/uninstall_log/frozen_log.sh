#!/usr/bin/env bash
# Makes an uninstall log unwritable below wine and runs the frozen-log check on it:
#   frozen_log.sh <wine root> <qlx_frozen_log_tests.exe>   (WINEPREFIX set; exits 77 when it cannot be made)
# wine running as root writes past the read-only attribute, so as root the file gets the immutable flag
# (or a read-only bind mount); as another user the missing write permission is enough.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tool=$here/../../../cmake/wine-tool.sh
root=$1 program=$2
dir=$WINEPREFIX/drive_c/qlx-frozen-log
log=$dir/qlxunistall.config
undo=":"
cleanup() { eval "$undo"; chattr -i "$log" 2>/dev/null; chmod u+w "$log" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
cleanup
mkdir -p "$dir"
# Two records of "C:\qlxdvr\" (UTF-16LE, zeros behind them up to 256 bytes).
record() { printf 'C\0:\0\\\0q\0l\0x\0d\0v\0r\0\\\0'; head -c $((256 - 20)) /dev/zero; }
{ record; record; } >"$log"
if [ "$(id -u)" = 0 ]; then
  if chattr +i "$log" 2>/dev/null; then
    how="chattr +i"
  elif mount --bind "$log" "$log" 2>/dev/null; then
    undo="umount '$log'"
    mount -o remount,bind,ro "$log" 2>/dev/null || { echo "SKIP: cannot make $log read-only (no chattr, no bind mount)"; exit 77; }
    how="read-only bind mount"
  else
    echo "SKIP: cannot make $log read-only here (neither chattr +i nor a bind mount works)"; exit 77
  fi
else
  chmod a-w "$log"
  how="chmod a-w"
fi
echo "made: $log unwritable ($how)"
QLX_FROZEN_LOG='C:\qlx-frozen-log\qlxunistall.config' "$tool" run "$root" "$program"
