#!/usr/bin/env bash
# Lays out C:\qlx-log-links\ in a prefix: a folder and a Linux symbolic link to it (wine shows such a
# link to a folder as a reparse point; a Windows program under wine cannot make one).
# Usage: log_links.sh <prefix dir>
set -eu
links=$1/drive_c/qlx-log-links
rm -rf "$links"
mkdir -p "$links/real/deeper"
ln -s real "$links/linked"
