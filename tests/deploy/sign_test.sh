#!/usr/bin/env bash
# The signed setup program, checked with osslsigncode against a throwaway CA made here: the signature
# and its chain verify, one changed byte breaks it, removing it gives the unsigned file back, and an
# RFC 3161 timestamp from a server on the loopback address verifies. Leaves unsigned.exe, signed.exe
# and changed.exe in <work> for the tests under wine.
# Usage: sign_test.sh <QLX_DVR_SETUP.exe> <work folder> <sign.sh> <make-msi.sh>
set -u
exe=$(realpath "$1") work=$2 sign=$(realpath "$3") make_msi=$(realpath "$4")
failed=0
pass() { echo "ok: $1"; }
fail() { echo "FAILED: $1"; failed=1; }
check() { if eval "$2"; then pass "$1"; else fail "$1"; fi; }

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

# --- a throwaway CA with a code-signing leaf and a time-stamping leaf; a second CA nobody signed with ---
cat >ext.cnf <<'EOF'
[req]
distinguished_name = dn
[dn]
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[codesign]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[timestamp]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF
make_ca() { # name subject
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.crt" -days 2 -subj "/CN=$2" \
    -config ext.cnf -extensions ca >/dev/null 2>&1
}
make_leaf() { # name subject extensions
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$2" -config ext.cnf >/dev/null 2>&1 &&
  openssl x509 -req -in "$1.csr" -CA ca.crt -CAkey ca.key -set_serial "0x$(openssl rand -hex 8)" -days 2 \
    -extfile ext.cnf -extensions "$3" -out "$1.crt" >/dev/null 2>&1
}
make_ca ca "QLX Throwaway Test CA" && make_ca other "Another Throwaway CA" &&
  make_leaf leaf "QLX Throwaway Code Signing" codesign && make_leaf tsa "QLX Throwaway Time Stamping" timestamp ||
  { echo "FAILED: could not make the test certificates with openssl"; exit 1; }

cp "$exe" unsigned.exe
cp "$exe" signed.exe
# A mode that no new file gets from a umask: the signed file must keep the unsigned one's.
chmod 0750 signed.exe
mode_before=$(stat -c %a signed.exe)
"$sign" signed.exe leaf.crt leaf.key >sign.log 2>&1 || { cat sign.log; echo "FAILED: sign.sh failed"; exit 1; }
check "the signed exe keeps the unsigned file's mode ($mode_before, now $(stat -c %a signed.exe))" \
  '[ "$(stat -c %a signed.exe)" = "$mode_before" ]'
unsigned_size=$(stat -c %s unsigned.exe) signed_size=$(stat -c %s signed.exe)
echo "measured: unsigned $unsigned_size B, signed $signed_size B: signing adds $((signed_size - unsigned_size)) B"

osslsigncode verify -CAfile ca.crt -in signed.exe >verify.txt 2>&1
code=$?
check "the signed exe verifies against its CA (exit $code)" '[ $code -eq 0 ] && grep -qx "Signature verification: ok" verify.txt'
check "the digest is SHA-256" 'grep -q "^Message digest algorithm *: SHA256" verify.txt'
check "the signature names the program and its web address" \
  'grep -q "Text description: QLX_DVR_SETUP" verify.txt && grep -q "URL description: https://" verify.txt'

osslsigncode verify -CAfile other.crt -in signed.exe >verify-other.txt 2>&1
code=$?
check "against a CA that did not sign it, the chain fails (exit $code)" '[ $code -ne 0 ]'

# One byte of the code section changed: the file's digest no longer matches the signed one.
cp signed.exe changed.exe
python3 - changed.exe <<'EOF'
import sys
with open(sys.argv[1], 'r+b') as f:
    f.seek(0x1000); b = f.read(1); f.seek(0x1000); f.write(bytes([b[0] ^ 0xFF]))
EOF
osslsigncode verify -CAfile ca.crt -in changed.exe >verify-changed.txt 2>&1
code=$?
check "a copy with one byte changed fails (exit $code)" \
  '[ $code -ne 0 ] && ! cmp -s signed.exe changed.exe && grep -q MISMATCH verify-changed.txt'

osslsigncode remove-signature -in signed.exe -out removed.exe >/dev/null 2>&1
check "remove-signature gives the unsigned file back byte for byte" 'cmp -s removed.exe unsigned.exe'

cp unsigned.exe twice.exe
"$sign" twice.exe leaf.crt leaf.key >/dev/null 2>&1 && "$sign" twice.exe other.key other.key >/dev/null 2>&1
code=$?
check "sign.sh refuses a key that is no certificate and leaves the signed exe as it was" \
  '[ $code -ne 0 ] && osslsigncode verify -CAfile ca.crt -in twice.exe >/dev/null 2>&1 && [ "$(ls | grep -c signing)" -eq 0 ]'

# The group-policy package is signed the same way, so that the console shows its publisher.
mkdir package && cp signed.exe package/QLX_DVR_SETUP.exe
"$make_msi" package dvr >/dev/null 2>&1 && "$sign" package/QLX_DVR_SETUP-dvr.msi leaf.crt leaf.key >/dev/null 2>&1
code=$?
check "sign.sh signs the package too, and it verifies" \
  '[ $code -eq 0 ] && osslsigncode verify -CAfile ca.crt -in package/QLX_DVR_SETUP-dvr.msi 2>&1 | grep -qx "Signature verification: ok"'

# --- the key's password: from a file only its owner reads, or typed at a terminal; never on a command line ---
# Spies on PATH record the argv of every openssl and osslsigncode that sign.sh starts and, at that moment,
# every command line in /proc: a password passed as an argument anywhere during the signing shows in spy.log.
password="Pw-$(openssl rand -hex 12)"
printf '%s\n' "$password" >password.txt
chmod 600 password.txt
openssl pkey -in leaf.key -aes256 -passout file:password.txt -out leaf-locked.key 2>/dev/null ||
  fail "could not lock the test key with a password"
mkdir spy
for tool in openssl osslsigncode; do
  cat >"spy/$tool" <<EOF
#!/bin/sh
{ echo "argv: $tool \$*"; for f in /proc/[0-9]*/cmdline; do tr '\\0' ' ' <"\$f" 2>/dev/null; echo; done; } >>"$work/spy.log"
exec $(command -v "$tool") "\$@"
EOF
  chmod +x "spy/$tool"
done
spied() { PATH="$work/spy:$PATH" "$@"; }
seen_password() { grep -qF -- "$password" spy.log; }
signs() { osslsigncode verify -CAfile ca.crt -in "$1" 2>&1 | grep -qx "Signature verification: ok"; }

: >spy.log
cp unsigned.exe locked.exe
spied "$sign" --password-file password.txt locked.exe leaf.crt leaf-locked.key >locked.log 2>&1
code=$?
check "a key locked with a password signs with --password-file (exit $code)" '[ $code -eq 0 ] && signs locked.exe'
check "the password from a file never appears on a command line while signing" \
  'grep -q "^argv: osslsigncode sign" spy.log && grep -q "^argv: openssl" spy.log && ! seen_password'

# At a terminal (a pseudo-terminal): the password is typed only once the prompt shows, so echo is off by then;
# the typist reads it from its standard input, so that its own command line holds none.
cat >type.py <<'EOF'
import os, pty, select, sys
password, argv = sys.stdin.readline().rstrip('\n'), sys.argv[1:]
pid, fd = pty.fork()
if pid == 0:
    os.execvp(argv[0], argv)
seen, typed = b'', False
while True:
    if not select.select([fd], [], [], 20)[0]:  # silent for 20 s: waiting for input that never comes
        sys.stdout.buffer.write(seen)
        os.killpg(pid, 9)
        sys.exit('the signing hung at the terminal')
    try:
        data = os.read(fd, 4096)
    except OSError:
        break
    if not data:
        break
    seen += data
    if not typed and b'password of' in seen:
        os.write(fd, password.encode() + b'\r')
        typed = True
sys.stdout.buffer.write(seen)
sys.exit(os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]))
EOF
: >spy.log
cp unsigned.exe typed.exe
spied python3 type.py "$sign" typed.exe leaf.crt leaf-locked.key <password.txt >typed.log 2>&1
code=$?
check "typed at the terminal, the password signs (exit $code)" '[ $code -eq 0 ] && signs typed.exe'
check "the typed password is not echoed" 'grep -q "password of" typed.log && ! grep -qF -- "$password" typed.log' ||
  cat -A typed.log
check "the typed password never appears on a command line" 'grep -q "^argv: osslsigncode" spy.log && ! seen_password' ||
  grep -F -- "$password" spy.log

# Refusals: one line, nothing signed, osslsigncode never started.
printf 'not-the-password\n' >wrong.txt
chmod 600 wrong.txt
refused() { # what, then the command
  local what=$1
  shift
  : >spy.log
  cp unsigned.exe refused.exe
  spied "$@" >refused.log 2>&1 </dev/null
  local code=$?
  check "$what: refused with one line (exit $code)" \
    '[ $code -ne 0 ] && [ "$(wc -l <refused.log)" -eq 1 ] && ! grep -q "^argv: osslsigncode" spy.log &&
     cmp -s refused.exe unsigned.exe && ! seen_password' || cat refused.log
}
refused "a locked key without a password file or a terminal" setsid "$sign" refused.exe leaf.crt leaf-locked.key
refused "a password in QLX_SIGN_PASS" env QLX_SIGN_PASS="$password" setsid "$sign" refused.exe leaf.crt leaf-locked.key
refused "a wrong password" "$sign" --password-file wrong.txt refused.exe leaf.crt leaf-locked.key
# A password file that others may read, or that another user owns.
for row in 644: 640: 604: 660: 666: 600:nobody; do
  mode=${row%:*} owner=${row#*:}
  cp password.txt loose.txt
  chmod "$mode" loose.txt
  if [ -n "$owner" ] && ! chown "$owner" loose.txt 2>/dev/null; then
    echo "SKIP: a password file of $owner (chown needs root)"
    continue
  fi
  refused "a password file of mode $mode owned by ${owner:-the signer}" "$sign" --password-file loose.txt refused.exe leaf.crt leaf-locked.key
  grep -q "password file" refused.log || fail "the line about the password file of mode $mode names it: $(cat refused.log)"
done
rm -f loose.txt

# --- an RFC 3161 time-stamp server on the loopback address: openssl ts -reply behind http.server ---
cat >tsa.cnf <<EOF
[tsa]
default_tsa = tsa_config
[tsa_config]
serial = $work/tsa.serial
signer_cert = $work/tsa.crt
signer_key = $work/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.55555.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ordering = no
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
EOF
echo 01 >tsa.serial
cat >tsa.py <<'EOF'
import http.server, os, subprocess, sys, tempfile
config, port_file = sys.argv[1], sys.argv[2]
class Reply(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, 'q'), 'wb') as f:
                f.write(query)
            made = subprocess.run(['openssl', 'ts', '-reply', '-config', config, '-queryfile', os.path.join(d, 'q'),
                                   '-out', os.path.join(d, 'r')], capture_output=True)
            reply = open(os.path.join(d, 'r'), 'rb').read() if made.returncode == 0 else b''
        self.send_response(200 if reply else 500)
        self.send_header('Content-Type', 'application/timestamp-reply')
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Reply)
server.timeout = 60
with open(port_file + '.new', 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + '.new', port_file)
for _ in range(4):  # a few requests at most, then it ends by itself
    server.handle_request()
EOF
python3 tsa.py "$work/tsa.cnf" tsa.port >tsa.log 2>&1 &
tsa_pid=$!
trap 'kill $tsa_pid 2>/dev/null' EXIT
for _ in $(seq 1 100); do [ -s tsa.port ] && break; sleep 0.1; done
if [ ! -s tsa.port ]; then
  fail "the time-stamp server did not start: $(cat tsa.log)"
else
  cp unsigned.exe stamped.exe
  "$sign" stamped.exe leaf.crt leaf.key "http://127.0.0.1:$(cat tsa.port)/" >stamp.log 2>&1
  code=$?
  check "sign.sh with a timestamp URL exits 0 ($code)" '[ $code -eq 0 ]'
  echo "measured: signed with a timestamp $(stat -c %s stamped.exe) B: adds $(( $(stat -c %s stamped.exe) - unsigned_size )) B"
  # osslsigncode exits 0 even when the timestamp does not verify: only its line says so.
  osslsigncode verify -CAfile ca.crt -TSA-CAfile ca.crt -in stamped.exe >verify-stamped.txt 2>&1
  code=$?
  check "the timestamp verifies (exit $code)" \
    '[ $code -eq 0 ] && grep -qx "Timestamp Server Signature verification: ok" verify-stamped.txt'
  osslsigncode verify -CAfile ca.crt -TSA-CAfile other.crt -in stamped.exe >verify-stamped-other.txt 2>&1
  check "against another CA the timestamp does not verify" \
    'grep -qx "Timestamp Server Signature verification: failed" verify-stamped-other.txt'
fi

# Time-stamp servers that fail: one that refuses the connection, one that answers 500, one whose answer is
# no time-stamp reply. Each fails the signing with one line saying so and leaves the exe unsigned.
cat >bad-tsa.py <<'EOF'
import http.server, os, sys
class Reply(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get('Content-Length', '0')))
        body = b'<html>not a time-stamp reply</html>'
        self.send_response(500 if self.path == '/500' else 200)
        self.send_header('Content-Type', 'text/html')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Reply)
server.timeout = 60
with open(sys.argv[1] + '.new', 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[1] + '.new', sys.argv[1])
for _ in range(2):
    server.handle_request()
EOF
python3 bad-tsa.py bad-tsa.port >bad-tsa.log 2>&1 &
bad_tsa_pid=$!
trap 'kill $tsa_pid $bad_tsa_pid 2>/dev/null' EXIT
for _ in $(seq 1 100); do [ -s bad-tsa.port ] && break; sleep 0.1; done
bad=http://127.0.0.1:$(cat bad-tsa.port 2>/dev/null)
for row in "http://127.0.0.1:1/ connection refused" "$bad/500 HTTP 500" "$bad/junk no time-stamp"; do
  url=${row%% *} reason=${row#* }
  cp unsigned.exe unstamped.exe
  "$sign" --password-file password.txt unstamped.exe leaf.crt leaf-locked.key "$url" >unstamped.log 2>&1
  code=$?
  check "a time-stamp server at $url ($reason) fails the signing with one line and leaves the exe unsigned" \
    '[ $code -ne 0 ] && [ "$(wc -l <unstamped.log)" -eq 1 ] && grep -q "time-stamp server $url.*$reason" unstamped.log &&
     cmp -s unstamped.exe unsigned.exe' || cat unstamped.log
done
exit $failed
