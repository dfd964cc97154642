#!/usr/bin/env bash
# deps.sh and the build in test.sh as a new user meets them, with the package manager and cmake replaced by
# fakes on PATH that talk as much as the real ones: one line of ours instead of their output, the output in
# a log, and the output shown when they fail.
# The scripts run in a copy of the tree's scripts/, so that nothing they write lands in the real build/.
# Usage: quiet_test.sh <project root> <work folder>
set -u
source=$(realpath "$1") work=$2
failed=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi; }
rm -rf "$work"
mkdir -p "$work/fakes" "$work/tree"
cp -r "$source/scripts" "$work/tree/"
root=$work/tree
cd "$work" || exit 1

fake() { # name, then the body
  printf '#!/usr/bin/env bash\necho "$(basename "$0") $*" >>"%s/calls.log"\n%s\n' "$work" "$2" >"fakes/$1"
  chmod +x "fakes/$1"
}
fake dpkg-query 'case ",${FAKE_MISSING:-}," in *",${@: -1},"*) echo "unknown ok not-installed" ;; *) echo "install ok installed" ;; esac'
fake locale 'printf "C.utf8\nen_US.utf8\nzh_CN.utf8\nzh_TW.utf8\n"'
fake sudo 'exec "$@"'
fake dpkg 'exit 0'
fake localedef 'exit 0'
fake apt-get 'for i in $(seq 1000); do echo "Get:$i http://deb.example bookworm/main package-$i"; echo "W: a warning $i"; done
[ "$1" = install ] && [ -n "${FAKE_APT_FAIL:-}" ] && { echo "E: Unable to locate package $FAKE_APT_FAIL"; exit 100; }
exit 0'
fake cmake '[ "$1" = --preset ] && mkdir -p "build/$2"
for i in $(seq 124); do echo "[ $((i * 100 / 124))%] Building CXX object thing$i.cpp.o"; done
[ "$1" = --build ] && [ -n "${FAKE_BUILD_FAIL:-}" ] && { echo "thing.cpp:1:1: error: $FAKE_BUILD_FAIL"; exit 2; }
exit 0'
fake ctest 'echo "100% tests passed, 0 tests failed out of 3"'

# Each case: what, the environment, the command (in the project root), the expected exit (0 or nonzero),
# then checks on its output (out.txt, both streams) and on the calls the fakes saw.
run_case() {
  local what=$1 envs=$2 cmd=$3 want=$4
  : >calls.log
  rm -rf logs
  (cd "$root" && env PATH="$work/fakes:$PATH" QLX_DEPS_LOG="$work/logs/deps.log" QLX_BUILD_LOG_DIR="$work/logs" $envs $cmd) \
    >out.txt 2>&1
  code=$?
  if [ "$want" = 0 ]; then
    check "$what: exit 0 ($code)" '[ $code -eq 0 ]'
  else
    check "$what: fails (exit $code)" '[ $code -ne 0 ]'
  fi
}
lines() { grep -c "" out.txt; }

run_case "deps.sh with everything installed" "" scripts/deps.sh 0
check "  it says nothing and installs nothing" '[ "$(lines)" -eq 0 ] && ! grep -q "^apt-get" calls.log'

run_case "deps.sh with two packages missing" "FAKE_MISSING=wine32:i386,osslsigncode" scripts/deps.sh 0
check "  one line: what it installs and where the log is" \
  '[ "$(lines)" -eq 1 ] && grep -q "wine32:i386 osslsigncode" out.txt && grep -qF "$work/logs/deps.log" out.txt' || cat out.txt
check "  the package manager's output is in the log, not on the screen" \
  '[ "$(grep -c "^W: a warning" logs/deps.log)" -ge 2000 ] && ! grep -q "^W: " out.txt'
check "  only the missing ones are installed, after the i386 architecture" \
  'grep -qx "apt-get install -y -q --no-install-recommends wine32:i386 osslsigncode" calls.log &&
   [ "$(grep -n "^dpkg --add-architecture i386" calls.log | cut -d: -f1)" -lt "$(grep -n "^apt-get install" calls.log | cut -d: -f1)" ]'

run_case "deps.sh when a package cannot be installed" "FAKE_MISSING=wixl FAKE_APT_FAIL=wixl" scripts/deps.sh nonzero
check "  it says so and shows the log's last lines, the error among them, not the whole log" \
  'grep -q "failed" out.txt && grep -q "E: Unable to locate package wixl" out.txt && [ "$(lines)" -lt 40 ]' || cat out.txt

run_case "test.sh with builds that succeed" "" scripts/test.sh 0
check "  no build output, the tests' lines still there" \
  '! grep -q "Building CXX" out.txt && grep -q "^== win32$" out.txt && grep -q "100% tests passed" out.txt' || head out.txt
check "  the build's output is in its log" '[ "$(grep -c "Building CXX" logs/build-win32.log)" -ge 124 ]'

run_case "test.sh with a build that fails" "FAKE_BUILD_FAIL=boom" scripts/test.sh nonzero
check "  the failing build's output is shown, its error among it" \
  'grep -q "error: boom" out.txt && grep -q "Building CXX" out.txt && grep -q "build-host.log" out.txt' || tail out.txt
exit $failed
