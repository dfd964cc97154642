#!/usr/bin/env bash
# Runs a wine command with the standard error of every process it starts written to <log>; a command
# that sets WINEDEBUG for one of its children can then read that child's trace there.
# Usage: traced.sh <log> <command> [args...]
set -u
log=$1; shift
mkdir -p "$(dirname "$log")"
rm -f "$log"
"$@" 2>"$log"
