#!/usr/bin/env bash
# The group-policy package under wine's msiexec: built by make-msi.sh beside a distribution's root, it
# runs the setup program from there; a refusal or a failed step fails the package, which then leaves
# the product unregistered; msiexec /x removes the registration only.
# Usage: msi_test.sh <qlx_deploy_probe.exe> <prefix dir> <make-msi.sh> <sample distribution>
set -u
probe=$1 prefix=$2 make_msi=$3 sample=$4
c=$prefix/drive_c
failed=0
pass() { echo "ok: $1"; }
fail() { echo "FAILED: $1"; failed=1; }
check() { if eval "$2"; then pass "$1"; else fail "$1"; fi; }
win() { wine "$probe" "$@" 2>/dev/null | tr -d '\r'; }
# msiexec's whole exit code: wine gives its Unix parent only the low byte (1627 would read 91).
msiexec_code() { win run msiexec "$@" | sed -n 's/^exit //p'; }
lines() { [ -f "$1" ] && tr -d '\r' <"$1"; }
# Wine returns 1627 (function failed) where Windows returns 1603 (fatal error) for a failed custom action.
failed_code() { [ "$1" = 1627 ] || [ "$1" = 1603 ]; }

work='C:\qlx-msi' unix_work=$c/qlx-msi
full='QLX 安装' broken='QLX no driver'
rm -rf "$unix_work" "$c/$full" "$c/$broken" "$c/qlxdvr"
mkdir -p "$unix_work"
cp -r "$sample" "$c/$full"
cp -r "$sample" "$c/$broken"
rm -rf "$c/$broken/driver"
for d in "$full" "$broken"; do
  "$make_msi" "$c/$d" >"$unix_work/make-msi.log" 2>&1 || { cat "$unix_work/make-msi.log"; echo "FAILED: make-msi.sh $d"; exit 1; }
done
msi=$c/$full/QLX_DVR_SETUP.msi
product=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')
echo "package $(stat -c %s "$msi") B, product code $product"

# --- the package's own tables: wixl drops these rows without a word, so they are read back ---
actions=$(msiinfo export "$msi" CustomAction | tr -d '\r')
sequence=$(msiinfo export "$msi" InstallExecuteSequence | tr -d '\r')
row() { awk -F'\t' -v a="$1" '$1 == a' <<<"$actions"; }
at() { awk -F'\t' -v a="$1" '$1 == a { print $3 }' <<<"$sequence"; }
run_row=$(row QlxRunSetup)
run_type=$(cut -f2 <<<"$run_row")
expected_target='"[DIST]QLX_DVR_SETUP.exe" /S /ALLUSERS /COMPONENT=[QLXCOMPONENT] [QLXDIRARG] [QLXNAMEARG] "/LOG=[QLXLOG]"'
check "CustomAction holds the setup's row, run in DIST: $run_row" \
  '[ -n "$run_row" ] && [ "$(cut -f3 <<<"$run_row")" = DIST ] && [ "$(cut -f4 <<<"$run_row")" = "$expected_target" ]'
check "its type is 34, deferred (1024), without impersonation (2048), return checked (no 64): $run_type" \
  '[ -n "$run_type" ] && [ $((run_type & 63)) -eq 34 ] && [ $((run_type & 1024)) -ne 0 ] && [ $((run_type & 2048)) -ne 0 ] && [ $((run_type & 64)) -eq 0 ]'
check "DIST is set to [SourceDir] by a type 35 action" '[ "$(row QlxSetDist | cut -f2-4)" = "35	DIST	[SourceDir]" ]'
check "DIST after CostFinalize, the setup between InstallInitialize and RegisterProduct" \
  '[ -n "$(at QlxSetDist)" ] && [ "$(at QlxSetDist)" -gt "$(at CostFinalize)" ] && [ "$(at QlxRunSetup)" -gt "$(at InstallInitialize)" ] && [ "$(at QlxRunSetup)" -lt "$(at RegisterProduct)" ]'
check "per machine (ALLUSERS=1)" 'msiinfo export "$msi" Property | tr -d "\r" | grep -qx "ALLUSERS	1"'

registered() { [ "$(win product "$product" | cut -d' ' -f1)" = installed ]; }
# The prefix outlives a run, and the last case leaves the product registered.
registered && msiexec_code /x "$product" /qn >/dev/null
registered && { echo "FAILED: the product of an earlier run is still registered"; exit 1; }

# --- a refused directory: the setup's refusal in its log, the package failed and not registered ---
code=$(msiexec_code /i "C:\\$full\\QLX_DVR_SETUP.msi" /qn /l*v "$work\\refused-msi.log" QLXDIR=qlx "QLXLOG=$work\\refused.log")
echo "measured: msiexec /i with QLXDIR=qlx exits $code"
check "QLXDIR=qlx: msiexec fails ($code)" 'failed_code "$code"'
check "the setup's log says it refused the directory" \
  'lines "$unix_work/refused.log" | tail -n1 | grep -q "^refused (exit code 2): .*full path"'
check "the refused package is not registered" '! registered'

# --- a distribution without driver\: refused before anything changes, the package failed ---
code=$(msiexec_code /i "C:\\$broken\\QLX_DVR_SETUP.msi" /qn /l*v "$work\\broken-msi.log" "QLXDIR=$work\\broken" "QLXLOG=$work\\broken.log")
echo "measured: msiexec /i of a distribution without driver\\ exits $code"
check "without driver\\: msiexec fails ($code)" 'failed_code "$code"'
check "the setup's log names the missing folder" \
  'lines "$unix_work/broken.log" | tail -n1 | grep -qF "refused (exit code 2): The distribution'"'"'s folder .\\driver is not in the current folder."'
check "nothing was installed from it" '[ ! -e "$unix_work/broken" ]'
check "the failed package is not registered" '! registered'

# --- the sample distribution from a CJK folder, with every property given ---
code=$(msiexec_code /i "C:\\$full\\QLX_DVR_SETUP.msi" /qn /l*v "$work\\cms-msi.log" QLXCOMPONENT=cms \
       "QLXDIR=$work\\CMS 文件" "QLXNAME=CMS 客户端" "QLXLOG=$work\\cms.log")
echo "measured: msiexec /i with every property exits $code"
log=$(lines "$unix_work/cms.log")
check "QLXCOMPONENT=cms QLXDIR QLXNAME: msiexec exits 0 ($code)" '[ "$code" = 0 ]'
check "the setup ran from the package's folder with the properties as switches" \
  'grep -qxF "QLX_DVR_SETUP \"C:\\$full\\QLX_DVR_SETUP.exe\" /S /ALLUSERS /COMPONENT=cms \"/DIR=$work\\CMS 文件\" \"/NAME=CMS 客户端\" \"/LOG=$work\\cms.log\"" <<<"$log"'
check "every step done" \
  '! grep -q "^FAILED" <<<"$log" && [ "$(tail -n1 <<<"$log")" = "installed, every step done (exit code 0)" ] && [ -f "$unix_work/CMS 文件/cms/cms_qlx.exe" ]'
check "the product is registered" 'registered'
# /ALLUSERS: the links in all users' Start menu and on their desktop, where every user sees them.
all_users=$(wine cmd /c echo %ALLUSERSPROFILE% 2>/dev/null | tr -d '\r') public=$(wine cmd /c echo %PUBLIC% 2>/dev/null | tr -d '\r')
links=$(sed -n 's/^ok [0-9]*\. shortcut //p' <<<"$log")
check "the shortcuts are all users' ($all_users, $public)" '[ "$links" = "$all_users\Microsoft\Windows\Start Menu\Programs\qlx\CMS 客户端.lnk
$public\Desktop\CMS 客户端.lnk
$all_users\Microsoft\Windows\Start Menu\Programs\qlx\uninstall.lnk" ] && [ -f "$(winepath -u "$public\Desktop\CMS 客户端.lnk" 2>/dev/null)" ]'

# --- msiexec /x: the registration goes, the installed component and the setup's log stay ---
before=$(wc -l <"$unix_work/cms.log")
code=$(msiexec_code /x "$product" /qn /l*v "$work\\remove-msi.log")
echo "measured: msiexec /x exits $code"
check "msiexec /x exits 0 ($code) and the product is no longer registered" '[ "$code" = 0 ] && ! registered'
check "msiexec /x leaves the installed component and never reruns the setup" \
  '[ -f "$unix_work/CMS 文件/cms/cms_qlx.exe" ] && [ "$(wc -l <"$unix_work/cms.log")" = "$before" ]'
# The package's install steps (the actions that start the setup with /S), read in msiexec's own log:
# each starts on /i, none on /x.
started() { lines "$unix_work/$1" | grep -qx "Action start [0-9:]*: $2\."; }
install_steps=$(awk -F'\t' '$4 ~ / \/S / { print $1 }' <<<"$actions")
each_started() { [ -n "$install_steps" ] && for a in $install_steps; do started "$1" "$a" || return 1; done; }
none_started() { for a in $install_steps; do ! started "$1" "$a" || return 1; done; }
check "the install steps ($(echo $install_steps)) start on msiexec /i" 'each_started cms-msi.log'
check "msiexec /x starts no install step" 'none_started remove-msi.log'

# --- the program's own defaults: no property given, the log in the temporary folder ---
temp=$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null)
rm -f "$temp/QLX_DVR_SETUP.log"
code=$(msiexec_code /i "C:\\$full\\QLX_DVR_SETUP.msi" /qn /l*v "$work\\default-msi.log")
echo "measured: msiexec /i without properties exits $code"
log=$(lines "$temp/QLX_DVR_SETUP.log")
check "without properties: msiexec exits 0 ($code), its log in the temporary folder" '[ "$code" = 0 ] && [ -n "$log" ]'
check "the program's defaults: the DVR system into C:\\qlxdvr, the English shortcut name" \
  'grep -qxF "install dvr into \"C:\\qlxdvr\", shortcut name \"Digital Surveillance System\"" <<<"$log" && [ -f "$c/qlxdvr/server/qlxserver.exe" ]'
check "every step done and the product registered" \
  '! grep -q "^FAILED" <<<"$log" && [ "$(tail -n1 <<<"$log")" = "installed, every step done (exit code 0)" ] && registered'
exit $failed
