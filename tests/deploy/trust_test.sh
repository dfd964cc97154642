#!/usr/bin/env bash
# WinVerifyTrust under wine (WINTRUST_ACTION_GENERIC_VERIFY_V2, no UI) for the unsigned, the signed and
# the changed exe. Wine checks that the file's digest matches its signature; it does not check that the
# chain ends at a trusted root (the throwaway CA is in no store of the prefix), so S_OK here says
# nothing about the chain: sign_test.sh checks that with osslsigncode.
# Usage: trust_test.sh <qlx_deploy_probe.exe> <folder with unsigned.exe, signed.exe, changed.exe>
set -u
probe=$1 work=$2
failed=0
for row in "unsigned.exe TRUST_E_NOSIGNATURE 0x800B0100" "signed.exe S_OK 0x00000000" \
           "changed.exe TRUST_E_BAD_DIGEST 0x80096010" "stamped.exe S_OK 0x00000000"; do
  set -- $row
  file=$work/$1 expected="$2 $3"
  if [ ! -f "$file" ]; then echo "FAILED: $file is missing (made by deploy.sign)"; failed=1; continue; fi
  got=$(wine "$probe" trust "$(winepath -w "$file" 2>/dev/null)" 2>/dev/null | tr -d '\r')
  if [ "$got" = "$expected" ]; then echo "ok: $1: $got"; else echo "FAILED: $1: expected $expected, got '$got'"; failed=1; fi
done
exit $failed
