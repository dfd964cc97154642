#!/usr/bin/env bash
# Signs the setup program (Authenticode, SHA-256) in place with the vendor's certificate and key.
# Usage: sign.sh <exe> <certificate> <key> [timestamp URL]
#   <certificate>  PEM or DER code-signing certificate; a PEM file may hold the intermediate CAs after it
#   <key>          its private key (PEM or DER); a passphrase is read from QLX_SIGN_PASS when set
#   timestamp URL  an RFC 3161 time-stamp server, so that the signature outlives the certificate
# Environment: QLX_SIGN_NAME (program name shown by Windows, default "QLX_DVR_SETUP"),
#              QLX_SIGN_URL (the vendor's web address, default "https://www.qlx.example/").
set -eu
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: sign.sh <exe> <certificate> <key> [timestamp URL]" >&2
  exit 2
fi
exe=$1 cert=$2 key=$3 ts=${4:-}
for f in "$exe" "$cert" "$key"; do
  [ -f "$f" ] || { echo "sign.sh: no such file: $f" >&2; exit 2; }
done
command -v osslsigncode >/dev/null || { echo "sign.sh: osslsigncode is missing (scripts/deps.sh installs it)" >&2; exit 2; }

args=(sign -h sha256 -certs "$cert" -key "$key"
      -n "${QLX_SIGN_NAME:-QLX_DVR_SETUP}" -i "${QLX_SIGN_URL:-https://www.qlx.example/}")
[ -n "${QLX_SIGN_PASS:-}" ] && args+=(-pass "$QLX_SIGN_PASS")
[ -n "$ts" ] && args+=(-ts "$ts")

# osslsigncode will not write over an existing file, and a half-written exe must never replace the
# unsigned one: sign into a fresh folder beside it, then move the result over.
work=$(mktemp -d "$exe.signing.XXXXXX")
trap 'rm -rf "$work"' EXIT
out=$work/signed
if ! osslsigncode "${args[@]}" -in "$exe" -out "$out" >"$work/log" 2>&1; then
  cat "$work/log" >&2
  echo "sign.sh: signing $exe failed" >&2
  exit 1
fi
chmod --reference="$exe" "$out"
mv -f "$out" "$exe"
echo "signed $exe ($(stat -c %s "$exe") bytes)"
