#!/usr/bin/env bash
# Configures and builds one preset quietly: the output goes to build/logs/build-<preset>.log (or into
# QLX_BUILD_LOG_DIR) and is shown only when the build fails.
# Usage: build.sh <preset>
set -u
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: build.sh <preset>" >&2; exit 2; }
preset=$1
logs=${QLX_BUILD_LOG_DIR:-$PWD/build/logs}
mkdir -p "$logs"
log=$logs/build-$preset.log
if { cmake --preset "$preset" && cmake --build --preset "$preset" -j"${QLX_JOBS:-$(nproc)}"; } </dev/null >"$log" 2>&1; then
  exit 0
fi
cat "$log" >&2
echo "build.sh: the $preset build failed; its output is above and in $log" >&2
exit 1
