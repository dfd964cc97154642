#!/usr/bin/env bash
# Signs the setup program (Authenticode, SHA-256) in place with the vendor's certificate and key.
# Usage: sign.sh [--password-file <file>] <exe> <certificate> <key> [timestamp URL]
#   <certificate>  PEM or DER code-signing certificate; a PEM file may hold the intermediate CAs after it
#   <key>          its private key (PEM or DER)
#   --password-file  the key's password on the file's first line; the file must be readable by its owner
#                  only (mode 0600 or 0400). Without it an encrypted key's password is asked at the terminal.
#   timestamp URL  an RFC 3161 time-stamp server, so that the signature outlives the certificate
# Environment: QLX_SIGN_NAME (program name shown by Windows, default "QLX_DVR_SETUP"),
#              QLX_SIGN_URL (the vendor's web address, default "https://www.qlx.example/").
# The password reaches openssl and osslsigncode on their standard input only: a command line can be read by
# every user of the machine in /proc/<pid>/cmdline.
set -eu
usage() {
  echo "usage: sign.sh [--password-file <file>] <exe> <certificate> <key> [timestamp URL]" >&2
  exit 2
}
die() {
  echo "sign.sh: $1" >&2
  exit "${2:-2}"
}
pass_file=""
if [ "${1:-}" = "--password-file" ]; then
  [ $# -ge 2 ] || usage
  pass_file=$2
  shift 2
fi
if [ $# -lt 3 ] || [ $# -gt 4 ]; then usage; fi
exe=$1 cert=$2 key=$3 ts=${4:-}
for f in "$exe" "$cert" "$key"; do
  [ -f "$f" ] || die "no such file: $f"
done
[ -z "${QLX_SIGN_PASS+set}" ] ||
  die "QLX_SIGN_PASS is not read (it would end up on a command line): give --password-file <file> or type the password"
command -v osslsigncode >/dev/null || die "osslsigncode is missing (scripts/deps.sh installs it)"
command -v openssl >/dev/null || die "openssl is missing (scripts/deps.sh installs it)"

# The password: from a file only its owner can read, else from the terminal, else none (a plain key).
password=""
have_password=0
if [ -n "$pass_file" ]; then
  [ -f "$pass_file" ] || die "no such password file: $pass_file"
  mode=$(stat -L -c %a "$pass_file") owner=$(stat -L -c %u "$pass_file")
  if [ $((8#$mode & 8#077)) -ne 0 ]; then
    die "the password file $pass_file has mode $mode: other users may read it; make it 0600 (chmod 600 $pass_file)"
  fi
  [ "$owner" = "$(id -u)" ] || die "the password file $pass_file belongs to another user (uid $owner)"
  IFS= read -r password <"$pass_file" || [ -n "$password" ] || die "the password file $pass_file is empty"
  password=${password%$'\r'}  # a file written on Windows
  have_password=1
elif ! openssl pkey -in "$key" -noout -passin pass: >/dev/null 2>&1; then
  if ! { : </dev/tty; } 2>/dev/null; then
    die "the key $key needs a password: give --password-file <file> (mode 0600) or run sign.sh at a terminal"
  fi
  # Echo off before the prompt shows: what is typed at once must not appear either.
  tty_mode=$(stty -g </dev/tty)
  trap 'stty "$tty_mode" </dev/tty 2>/dev/null' EXIT
  trap 'exit 130' INT TERM
  stty -echo </dev/tty
  printf 'password of %s: ' "$key" >/dev/tty
  IFS= read -r password </dev/tty || true
  stty "$tty_mode" </dev/tty
  trap - EXIT INT TERM
  printf '\n' >/dev/tty
  have_password=1
fi
if [ $have_password -eq 1 ] &&
  ! printf '%s\n' "$password" | openssl pkey -in "$key" -noout -passin stdin >/dev/null 2>&1; then
  die "the password does not open the key $key (or it is no private key)"
fi

args=(sign -h sha256 -certs "$cert" -key "$key"
      -n "${QLX_SIGN_NAME:-QLX_DVR_SETUP}" -i "${QLX_SIGN_URL:-https://www.qlx.example/}")
# Older osslsigncode reads no "-" for stdin, only a path; /proc/self/fd/0 is the pipe below (and needs no /dev/stdin).
[ $have_password -eq 1 ] && args+=(-readpass /proc/self/fd/0)
[ -n "$ts" ] && args+=(-ts "$ts")

# osslsigncode will not write over an existing file, and a half-written exe must never replace the
# unsigned one: sign into a fresh folder beside it, then move the result over.
work=$(mktemp -d "$exe.signing.XXXXXX")
trap 'rm -rf "$work"' EXIT
out=$work/signed
if ! printf '%s\n' "$password" | osslsigncode "${args[@]}" -in "$exe" -out "$out" >"$work/log" 2>&1; then
  if [ -n "$ts" ] && grep -q "timestamping failed" "$work/log"; then
    # osslsigncode follows its own line with OpenSSL's whole error queue: one line is what helps.
    # Its HTTP client says "code=500, reason=..." (OpenSSL's) or "HTTP status 500" (curl's, also after a 200).
    reason=$(sed -n -e 's/.*code=\([0-9]*\), reason=\(.*\)/HTTP \1 \2/p' \
                    -e 's/.*HTTP status \([013-9][0-9][0-9]\).*/HTTP \1/p' "$work/log" | head -1)
    if [ -z "$reason" ]; then
      if grep -q "Connection refused" "$work/log"; then reason="connection refused"
      # curl tells a refused connection from an unreachable host no further
      elif grep -q "Couldn't connect to server" "$work/log"; then reason="connection refused or host unreachable"
      elif grep -q "No route to host\|Network is unreachable" "$work/log"; then reason="host unreachable"
      elif grep -q "Name or service not known\|Couldn't resolve host" "$work/log"; then reason="host not found"
      elif grep -qi "timed out\|timeout" "$work/log"; then reason="no answer in time"
      else reason="no time-stamp in its answer"
      fi
    fi
    die "the time-stamp server $ts failed ($reason): $exe is left unsigned" 1
  fi
  cat "$work/log" >&2
  die "signing $exe failed" 1
fi
chmod --reference="$exe" "$out"
mv -f "$out" "$exe"
echo "signed $exe ($(stat -c %s "$exe") bytes)"
