#!/usr/bin/env bash
# Runs a command on the display that the Xvfb fixture of <display root> started.
# Usage: on-display.sh <display root> <command> [args...]
set -u
root=$1; shift
DISPLAY=$(cat "$root/display") || { echo "no display in $root"; exit 1; }
export DISPLAY
exec "$@"
