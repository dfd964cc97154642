#!/usr/bin/env bash
# Starts the setup program at a path deeper than MAX_PATH from the Linux side (wine's CreateProcessW finds
# no program there), then runs the driver against it; the driver finds it by its path and ends it.
# wine gives a program started so neither this environment nor this current directory: what it starts
# writes its trace lines to C:\qlx_trace.log.
# Usage: start-deep.sh <wine-tool> <wine root> <setup exe, Linux path> <current directory, Linux path>
#                      <driver> <scenario> [args...]
set -u
tool=$1 root=$2 exe=$3 cwd=$4; shift 4
(cd "$cwd" && exec "$tool" run "$root" "$exe") &
setup=$!
"$tool" run "$root" "$@"
status=$?
wait "$setup"
exit $status
