#!/usr/bin/env bash
# The demo as a person meets it at a terminal (a pseudo-terminal), twice in one prefix as run.sh keeps it:
# no cursor escapes, long lines whole, and each heading's count the number of its items ("(none)" for 0).
# Usage: demo_test.sh <demo.sh> <qlx_e2e_driver.exe> <setup folder, Windows path, no last backslash> <work folder>
#        [wine root]  (wine root: where the tests' Xvfb writes its display number, read when DISPLAY is not set)
set -u
demo=$1 driver=$2 setup=$3\\ work=$4
if [ -z "${DISPLAY:-}" ] && [ -f "${5:-}/display" ]; then export DISPLAY=$(cat "$5/display"); fi
failed=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi; }
mkdir -p "$work"
for run in 1 2; do
  out=$work/demo-$run.txt
  # script(1) gives the demo a terminal of 80 columns; its own output (the same bytes) is not needed.
  COLUMNS=80 script -qefc "stty cols 80; $(printf '%q ' "$demo" "$driver" "$setup")" "$out.raw" >/dev/null 2>&1 </dev/null
  code=$?
  tr -d '\r' <"$out.raw" >"$out"
  check "run $run: the demo ends with 0 (exit $code)" '[ $code -eq 0 ]'
  check "run $run: no escape sequence in the listing" '! grep -q $'"'"'\e'"'"' "$out"'
  check "run $run: a link's path longer than 80 columns arrives whole" \
    '[ -n "$(awk '"'"'length($0) > 80 && /^  C:.*\\Digital Surveillance System_help\.lnk$/'"'"' "$out")" ]'
  # Every section: a heading "... (<n>):" and then <n> items (lines indented by two blanks exactly) or "  (none)".
  sections=$(awk '
    function close_section() {
      if (heading != "") {
        ok = (want == 0) ? (items == 0 && none == 1) : (items == want && none == 0)
        title = heading; sub(/ \([0-9]+\):$/, "", title)
        printf "%s|%d|%d|%d|%s\n", (ok ? "ok" : "bad"), want, items, none, title
      }
    }
    /^[^ ].* \([0-9]+\):$/ { close_section(); heading = $0; want = $0; sub(/.*\(/, "", want); sub(/\):$/, "", want)
                             want += 0; items = 0; none = 0; next }
    /^[^ ]/ || /^$/ { close_section(); heading = ""; next }
    heading != "" && /^  \(none\)$/ { none++; next }
    heading != "" && /^  [^ ]/ { items++ }
    END { close_section() }' "$out")
  check "run $run: the three sections (files, shortcuts, appended records) have counted headings" \
    '[ "$(grep -c "" <<<"$sections")" -eq 3 ] && grep -q "|files and folders under C:.qlxdvr$" <<<"$sections" &&
     grep -q "|shortcuts$" <<<"$sections" && grep -q "|uninstall log .*appended$" <<<"$sections"' ||
    echo "$sections"
  check "run $run: each count is the number of items that follow, or 0 with (none)" '! grep -q "^bad" <<<"$sections"' ||
    echo "$sections"
done
exit $failed
