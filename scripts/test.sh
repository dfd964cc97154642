#!/usr/bin/env bash
# Builds every preset and runs all tests: Linux unit tests, Win32-layer tests under
# wine, and end-to-end tests of the real exe under wine and Xvfb.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
status=0
for preset in host host-asan host-tsan fuzz win32-tests win32; do
  echo "== $preset"
  QLX_JOBS=$jobs scripts/build.sh "$preset"
  ctest --preset "$preset" -j"$jobs" || status=1
done
exit $status
