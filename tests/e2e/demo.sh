#!/usr/bin/env bash
# run.sh's demo: a DVR system install through the setup program's windows, then the files, shortcuts and
# records it made. Usage: demo.sh <qlx_e2e_driver.exe> <setup folder, Windows path>
# At a terminal wine gives the driver a console that cuts every line at 80 columns and writes cursor
# escapes: through a pipe the listing arrives as the driver wrote it.
set -o pipefail
wine "$1" demo-install "$2" | cat
