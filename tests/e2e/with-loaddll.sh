#!/usr/bin/env bash
# Runs a wine command with every DLL load of every process it starts written, with process ids,
# to <log> (wine's +loaddll channel), so that the command itself can read where each DLL came from.
# Usage: with-loaddll.sh <log> <command> [args...]
set -u
log=$1; shift
mkdir -p "$(dirname "$log")"
rm -f "$log"
WINEDEBUG=+pid,+loaddll "$@" 2>"$log"
