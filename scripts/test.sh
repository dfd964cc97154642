#!/usr/bin/env bash
# Builds every preset and runs all tests: Linux unit tests, Win32-layer tests under
# wine, and end-to-end tests of the real exe under wine and Xvfb. Ends with every skipped
# test and the reason it gave (README.md, "Tests that skip", lists the expected ones).
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
status=0
presets=(host host-asan host-tsan fuzz win32-tests win32)
for preset in "${presets[@]}"; do
  echo "== $preset"
  QLX_JOBS=$jobs scripts/build.sh "$preset"
  ctest --preset "$preset" -j"$jobs" 2>&1 | tee "build/$preset/ctest-output.txt"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done

# The reason a skipped test gave, from its output in CTest's log: the drivers' "SKIP  what" and the
# indented line under it, fault.sh's "SKIP: ...", GoogleTest's message between "Skipped" and "[  SKIPPED ]".
skip_reason() { # log test
  awk -v name="$2" '
    index($0, "\"" name "\" start time:") == 1 { inside = 1; next }
    inside && /^<end of output>$/ { exit }
    !inside { next }
    gtest && /^\[  SKIPPED \]/ { gtest = 0; next }
    gtest { reason = reason sep $0; sep = "; "; next }
    /: Skipped$/ { gtest = 1; next }
    /^SKIP: / { reason = reason sep substr($0, 7); sep = "; "; next }
    /^SKIP  / { reason = reason sep substr($0, 7); sep = "; "; driver = 1; next }
    driver && /^      / { sub(/^ +/, ""); reason = reason ": " $0; driver = 0; next }
    { driver = 0 }
    END { print reason == "" ? "(no reason given)" : reason }' "$1"
}
echo
echo "== skipped tests and why"
for preset in "${presets[@]}"; do
  out=build/$preset/ctest-output.txt log=build/$preset/Testing/Temporary/LastTest.log
  [ -f "$out" ] || continue
  sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$out" | while read -r test; do
    echo "  $preset $test: $(skip_reason "$log" "$test")"
  done
done
exit $status
