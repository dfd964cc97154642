#!/usr/bin/env bash
# The group-policy packages under wine's msiexec: one per component and version, built by make-msi.sh into
# a distribution's root. Each runs the setup program it carries against the distribution it lies in; a
# refusal or a failed step fails the package, which then leaves the product unregistered; a newer package
# replaces an older one, never the other way round; msiexec /x runs the setup's uninstall of the component in
# the directory the install used, and no install step; an upgrade's removal of the older package runs neither.
# Usage: msi_test.sh <qlx_deploy_probe.exe> <prefix dir> <make-msi.sh> <sample distribution> <another exe>
set -u
probe=$1 prefix=$2 make_msi=$3 sample=$4 other_exe=$5
c=$prefix/drive_c
failed=0
pass() { echo "ok: $1"; }
fail() { echo "FAILED: $1"; failed=1; }
check() { if eval "$2"; then pass "$1"; else fail "$1"; fi; }
# Anything that the exe beside a package would write, were it started, lands in this trace.
export QLX_TRACE='C:\qlx-msi\trace.log'
win() { wine "$probe" "$@" 2>/dev/null | tr -d '\r'; }
# msiexec's whole exit code: wine gives its Unix parent only the low byte (1627 would read 91).
msiexec_code() { win run msiexec "$@" | sed -n 's/^exit //p'; }
# The prefix's other tests leave components installed in their own folders: an installed component is refused
# in another, so the packages begin on a machine where none is.
forget_installed() {
  for component in dvr cms player; do
    win run reg delete "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QLX_DVR_SETUP.$component" /f >/dev/null
  done
}
lines() { [ -f "$1" ] && tr -d '\r' <"$1"; }
# Wine returns 1627 (function failed) where Windows returns 1603 (fatal error) for a failed custom action.
failed_code() { [ "$1" = 1627 ] || [ "$1" = 1603 ]; }
msi_log() { [ -f "$1" ] && tr -d '\r' <"$1"; }
property() { msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"; }

work='C:\qlx-msi' unix_work=$c/qlx-msi
full='QLX 安装' broken='QLX no driver'
# %SystemRoot%\Logs: wine's own is "logs", the package makes "Logs" where there is none.
rm -rf "$unix_work" "$c/$full" "$c/$broken" "$c/qlxdvr" "$c"/windows/[Ll]ogs/QLX_DVR_SETUP.log
mkdir -p "$unix_work"
cp -r "$sample" "$c/$full"
cp -r "$sample" "$c/$broken"
rm -rf "$c/$broken/driver"
made() { "$make_msi" "$@" >>"$unix_work/make-msi.log" 2>&1 || { cat "$unix_work/make-msi.log"; echo "FAILED: make-msi.sh $*"; exit 1; }; }
# Built from an empty folder, which stays empty: the script writes only the packages.
mkdir "$unix_work/cwd"
(cd "$unix_work/cwd" && made "$c/$full")
made "$c/$broken" dvr
# Packages lie in the distribution's root: that is the source they install from.
QLX_MSI_VERSION=1.0.1 made "$c/$full" dvr "$c/$full/dvr-1.0.1.msi"
QLX_MSI_VERSION=1.0.2 made "$c/$full" dvr "$c/$full/dvr-1.0.2.msi"
package() { echo "C:\\$full\\QLX_DVR_SETUP-$1.msi"; }
unix_package() { echo "$c/$full/QLX_DVR_SETUP-$1.msi"; }
for component in dvr cms player; do
  eval "product_$component=\$(property \"\$(unix_package $component)\" ProductCode)"
  eval "upgrade_$component=\$(property \"\$(unix_package $component)\" UpgradeCode)"
done
product_v1=$(property "$c/$full/dvr-1.0.1.msi" ProductCode) product_v2=$(property "$c/$full/dvr-1.0.2.msi" ProductCode)
echo "packages $(stat -c %s "$(unix_package dvr)") B; product codes dvr $product_dvr, cms $product_cms, player $product_player"

forget_installed

# --- the package's own tables: wixl drops rows without a word, so they are read back ---
msi=$(unix_package cms)
actions=$(msiinfo export "$msi" CustomAction | tr -d '\r')
sequence=$(msiinfo export "$msi" InstallExecuteSequence | tr -d '\r')
row() { awk -F'\t' -v a="$1" '$1 == a' <<<"$actions"; }
at() { awk -F'\t' -v a="$1" '$1 == a { print $3 }' <<<"$sequence"; }
run_row=$(row QlxRunSetup)
run_type=$(cut -f2 <<<"$run_row")
expected_target='"/SOURCE=[SourceDir]\" /S /MSI /ALLUSERS /COMPONENT=cms [QLXDIRARG] [QLXNAMEARG] "/LOG=[QLXLOG]"'
check "the setup runs from the package's Binary row SetupExe with the distribution as its source: $run_row" \
  '[ "$(cut -f3 <<<"$run_row")" = SetupExe ] && [ "$(cut -f4 <<<"$run_row")" = "$expected_target" ]'
check "its type is 2 (a program in the Binary table), deferred, without impersonation, return checked: $run_type" \
  '[ -n "$run_type" ] && [ $((run_type & 63)) -eq 2 ] && [ $((run_type & 1024)) -ne 0 ] && [ $((run_type & 2048)) -ne 0 ] && [ $((run_type & 64)) -eq 0 ]'
(cd "$unix_work" && msiinfo extract "$msi" Binary.SetupExe >carried.exe 2>/dev/null)
check "the program it carries is the distribution's setup program, byte for byte" 'cmp -s "$unix_work/carried.exe" "$c/$full/QLX_DVR_SETUP.exe"'
check "the setup between InstallInitialize and RegisterProduct" \
  '[ -n "$(at QlxRunSetup)" ] && [ "$(at QlxRunSetup)" -gt "$(at InstallInitialize)" ] && [ "$(at QlxRunSetup)" -lt "$(at RegisterProduct)" ]'
# Advertising and an administrative image would end with 0 and nothing installed; wine implements neither
# (msiexec /j gives 120, /a 1626 whatever the package holds), so the rows that refuse them are read back.
refused_in() { msiinfo export "$msi" "$1" | tr -d '\r' | awk -F'\t' '$1 == "QlxNoSetupRun" && $2 == "" && $3 < 1500 { found = 1 } END { exit !found }'; }
for table in AdvtExecuteSequence AdminExecuteSequence; do
  check "$table refuses before InstallInitialize" 'refused_in $table && [ "$(row QlxNoSetupRun | cut -f2)" = 19 ]'
done
check "per machine (ALLUSERS=1), hidden from Programs and Features (ARPSYSTEMCOMPONENT=1)" \
  '[ "$(property "$msi" ALLUSERS)" = 1 ] && [ "$(property "$msi" ARPSYSTEMCOMPONENT)" = 1 ]'
check "a product code per component and version, an upgrade code per component" \
  '[ "$(printf "%s\n" "$product_dvr" "$product_cms" "$product_player" "$product_v1" "$product_v2" | sort -u | wc -l)" = 5 ] &&
   [ "$(printf "%s\n" "$upgrade_dvr" "$upgrade_cms" "$upgrade_player" | sort -u | wc -l)" = 3 ] &&
   [ "$(property "$c/$full/dvr-1.0.1.msi" UpgradeCode)" = "$upgrade_dvr" ] && [ "$(property "$c/$full/dvr-1.0.1.msi" ProductVersion)" = 1.0.1 ]'
project_version=$(sed -n 's/^project(qlx_dvr_setup VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' "$(dirname "$make_msi")/../CMakeLists.txt")
check "without an override, the version resource's first three fields ($project_version)" \
  '[ -n "$project_version" ] && [ "$(property "$msi" ProductVersion)" = "$project_version" ]'
check "make-msi.sh left nothing in its current folder" '[ -z "$(ls -A "$unix_work/cwd")" ]'
QLX_MSI_VERSION=1.0 "$make_msi" "$c/$full" dvr "$unix_work/bad.msi" >/dev/null 2>&1
code=$?
check "a version that is not a.b.c is refused ($code)" '[ $code -ne 0 ] && [ ! -f "$unix_work/bad.msi" ]'

state() { win product "$1" | cut -d' ' -f1; }
registered() { [ "$(state "$1")" = installed ]; }
# The prefix outlives a run, and the cases leave products registered.
old_scheme='{0F1E2D3C-4B5A-4968-8776-655443322110}'
for product in "$product_dvr" "$product_cms" "$product_player" "$product_v1" "$product_v2" "$old_scheme"; do
  registered "$product" && msiexec_code /x "$product" /qn >/dev/null
  registered "$product" && { echo "FAILED: the product $product of an earlier run is still registered"; exit 1; }
done

# --- values that would break the quoting of the setup's command line: refused before anything runs ---
# A quote reaches the package only through the API (wine's msiexec drops every quote of its command line).
n=0
while IFS='|' read -r how name value; do
  n=$((n + 1))
  log="$unix_work/quote-$n.log" extra=("QLXLOG=$work\\quote.log")
  [ "$name" = QLXLOG ] && extra=()
  if [ "$how" = api ]; then
    code=$(win install "$(package player)" "$name" "$value" "$work\\quote-$n.log" | sed -n 's/^exit //p')
  else
    code=$(msiexec_code /i "$(package player)" /qn /l*v "$work\\quote-$n.log" "$name=$value" "${extra[@]}")
  fi
  check "$name=$value: the install fails ($code), says why, and runs no setup" \
    'failed_code "$code" && msi_log "$log" | grep -qxF "Property(S): QLXREFUSED = $name must hold no quote (\") and must not end in a backslash: $value" &&
     ! msi_log "$log" | grep -q "^Action start [0-9:]*: QlxRunSetup\.$" && [ ! -f "$unix_work/quote.log" ] &&
     [ ! -e "$unix_work/quoted" ] && ! registered "$product_player"'
done <<EOF
api|QLXDIR|$work\\quoted" /S "x
msiexec|QLXDIR|$work\\quoted\\
api|QLXNAME|a"b
msiexec|QLXNAME|name\\
msiexec|QLXLOG|$work\\quoted\\
api|QLXLOG|$work\\quoted" /S.log
EOF

# --- a refused directory: the setup's refusal in its log, the package failed and not registered ---
code=$(msiexec_code /i "$(package dvr)" /qn /l*v "$work\\refused-msi.log" QLXDIR=qlx "QLXLOG=$work\\refused.log")
echo "measured: msiexec /i with QLXDIR=qlx exits $code"
check "QLXDIR=qlx: msiexec fails ($code)" 'failed_code "$code"'
check "the setup's log says it refused the directory" \
  'lines "$unix_work/refused.log" | tail -n1 | grep -q "^refused (exit code 2): .*full path"'
check "the refused package is not registered" '! registered "$product_dvr"'

# --- a distribution without driver\: refused before anything changes, the package failed ---
code=$(msiexec_code /i "C:\\$broken\\QLX_DVR_SETUP-dvr.msi" /qn /l*v "$work\\broken-msi.log" "QLXDIR=$work\\broken" "QLXLOG=$work\\broken.log")
echo "measured: msiexec /i of a distribution without driver\\ exits $code"
check "without driver\\: msiexec fails ($code)" 'failed_code "$code"'
check "the setup's log names the missing folder, below the package's own" \
  'lines "$unix_work/broken.log" | tail -n1 | grep -qF "refused (exit code 2): The distribution'"'"'s folder C:\\$broken\\driver is missing"'
check "nothing was installed from it" '[ ! -e "$unix_work/broken" ]'
check "the failed package is not registered" '! registered "$product_dvr"'

# --- two components from a CJK folder whose own exe is another program: each package runs its own copy ---
cp "$other_exe" "$c/$full/QLX_DVR_SETUP.exe"
code_cms=$(msiexec_code /i "$(package cms)" /qn /l*v "$work\\cms-msi.log" "QLXDIR=$work\\CMS 文件" "QLXNAME=CMS 客户端" "QLXLOG=$work\\cms.log")
code_player=$(msiexec_code /i "$(package player)" /qn /l*v "$work\\player-msi.log" "QLXDIR=$work\\CMS 文件" "QLXLOG=$work\\player.log")
echo "measured: msiexec /i of the CMS client's package exits $code_cms, of the player's $code_player"
cms_log=$(lines "$unix_work/cms.log") player_log=$(lines "$unix_work/player.log")
check "both packages exit 0 ($code_cms, $code_player) and both products are registered" \
  '[ "$code_cms" = 0 ] && [ "$code_player" = 0 ] && registered "$product_cms" && registered "$product_player"'
check "both components installed, every step done" \
  '[ "$(tail -n1 <<<"$cms_log")" = "installed, every step done (exit code 0)" ] && [ "$(tail -n1 <<<"$player_log")" = "installed, every step done (exit code 0)" ] &&
   [ -f "$unix_work/CMS 文件/cms/cms_qlx.exe" ] && [ -f "$unix_work/CMS 文件/PLAY/qlx_play_36.exe" ]'
first=$(head -n1 <<<"$cms_log")
check "the setup ran as the package's copy with the package's folder as its source: $first" \
  'grep -qF " \"/SOURCE=C:\\$full\\\\\" /S /MSI /ALLUSERS /COMPONENT=cms \"/DIR=$work\\CMS 文件\" \"/NAME=CMS 客户端\" \"/LOG=$work\\cms.log\"" <<<"$first" &&
   ! grep -qF "$full\\QLX_DVR_SETUP.exe" <<<"$first" && grep -qxF "ok 2. copy-folder C:\\$full\\cms into $work\\CMS 文件" <<<"$cms_log"'
check "the exe beside the packages never ran" '[ ! -s "$unix_work/trace.log" ]'
cp "$sample/QLX_DVR_SETUP.exe" "$c/$full/QLX_DVR_SETUP.exe"
# Installed already: the package runs the setup again rather than end with 0 and nothing done.
code=$(msiexec_code /i "$(package player)" /qn /l*v "$work\\player-again-msi.log" "QLXDIR=$work\\CMS 文件" "QLXLOG=$work\\player.log")
check "the player's package again: exits 0 ($code) after running the setup again" \
  '[ "$code" = 0 ] && [ "$(grep -c "^QLX_DVR_SETUP .* /COMPONENT=player " <<<"$(lines "$unix_work/player.log")")" = 2 ] &&
   [ "$(lines "$unix_work/player.log" | tail -n1)" = "installed, every step done (exit code 0)" ]'
# /ALLUSERS: the links in all users' Start menu and on their desktop, where every user sees them.
all_users=$(wine cmd /c echo %ALLUSERSPROFILE% 2>/dev/null | tr -d '\r') public=$(wine cmd /c echo %PUBLIC% 2>/dev/null | tr -d '\r')
links=$(sed -n 's/^ok [0-9]*\. shortcut //p' <<<"$cms_log")
check "the shortcuts are all users' ($all_users, $public)" '[ "$links" = "$all_users\Microsoft\Windows\Start Menu\Programs\qlx\CMS 客户端.lnk
$public\Desktop\CMS 客户端.lnk
$all_users\Microsoft\Windows\Start Menu\Programs\qlx\uninstall.lnk" ] && [ -f "$(winepath -u "$public\Desktop\CMS 客户端.lnk" 2>/dev/null)" ]'

# --- msiexec /x: the setup's uninstall of that component, in the directory the install used ---
# Records of the uninstall log (UTF-16, zero-padded) that name a path starting with $1.
records() { [ -f "$c/qlxunistall.config" ] && iconv -f utf-16le -t utf-8 <"$c/qlxunistall.config" | tr -s '\0' '\n' | grep -cF "$1"; }
cms_dir="$unix_work/CMS 文件" cms_link="$(winepath -u "$public\Desktop\CMS 客户端.lnk" 2>/dev/null)"
check "before msiexec /x: the CMS client's files, manifest, link and records are there" \
  '[ -f "$cms_dir/cms/cms_qlx.exe" ] && [ -f "$cms_dir/qlx-cms.manifest" ] && [ -f "$cms_link" ] && [ "$(records "$work\CMS 文件\CMS")" -ge 1 ]'
code=$(msiexec_code /x "$product_cms" /qn /l*v "$work\\remove-msi.log" "QLXLOG=$work\\cms-remove.log")
echo "measured: msiexec /x exits $code"
remove_log=$(lines "$unix_work/cms-remove.log")
check "msiexec /x exits 0 ($code) and the product is no longer registered" '[ "$code" = 0 ] && ! registered "$product_cms"'
check "the setup's log shows the uninstall of the CMS client in the install's directory: $(head -n1 <<<"$remove_log")" \
  'grep -qF " /UNINSTALL /COMPONENT=cms /S /MSI \"/DIR=$work\CMS 文件\" \"/LOG=$work\cms-remove.log\"" <<<"$(head -n1 <<<"$remove_log")" &&
   [[ "$(tail -n1 <<<"$remove_log")" == *" removed from $work\\CMS 文件 (exit code 0)." ]]'
# Wine's links keep their target only in the ANSI code page, so one into this CJK folder reads back as
# pointing elsewhere and the uninstall keeps it: the links are checked on the DVR system's removal below.
check "its files, manifest and records are gone" \
  '[ ! -e "$cms_dir/cms" ] && [ ! -e "$cms_dir/qlx-cms.manifest" ] &&
   [ "$(records "$work\CMS 文件\CMS")" = 0 ] && [ "$(records "CMS 客户端.lnk")" = 0 ]'
check "the player in the same directory is untouched and stays registered" \
  '[ -f "$cms_dir/PLAY/qlx_play_36.exe" ] && [ -f "$cms_dir/qlx-player.manifest" ] && [ "$(records "$work\CMS 文件\PLAY")" -ge 1 ] &&
   [ -f "$(winepath -u "$all_users\Microsoft\Windows\Start Menu\Programs\qlx\uninstall.lnk" 2>/dev/null)" ] && registered "$product_player"'
# The package's install steps (the actions that start the setup's install with /S), read in msiexec's own
# log: each starts on /i, none on /x.
started() { lines "$unix_work/$1" | grep -qx "Action start [0-9:]*: $2\."; }
install_steps=$(awk -F'\t' '$4 ~ / \/S / && $4 !~ /\/UNINSTALL/ { print $1 }' <<<"$actions")
each_started() { [ -n "$install_steps" ] && for a in $install_steps; do started "$1" "$a" || return 1; done; }
none_started() { for a in $install_steps; do ! started "$1" "$a" || return 1; done; }
check "the install steps ($(echo $install_steps)) start on msiexec /i" 'each_started cms-msi.log'
check "msiexec /x starts no install step" 'none_started remove-msi.log'

# --- upgrades: a newer package replaces the older one's entry, an older one over a newer is refused ---
# The older package's removal gets none of the newer one's properties: a setup it ran would log to the default.
default_log() { lines "$(find "$c/windows" -maxdepth 2 -ipath "*/windows/logs/QLX_DVR_SETUP.log" | head -n1)"; }
uninstalls() { default_log | grep -c " /UNINSTALL "; }
uninstalls_before=$(uninstalls)
code1=$(msiexec_code /i "C:\\$full\\dvr-1.0.1.msi" /qn /l*v "$work\\v1-msi.log" "QLXDIR=$work\\DVR" "QLXLOG=$work\\upgrade.log")
code2=$(msiexec_code /i "C:\\$full\\dvr-1.0.2.msi" /qn /l*v "$work\\v2-msi.log" "QLXDIR=$work\\DVR" "QLXLOG=$work\\upgrade.log")
echo "measured: dvr 1.0.1 exits $code1, 1.0.2 over it $code2"
check "1.0.2 over 1.0.1: both exit 0 ($code1, $code2), one entry is left, the newer one" \
  '[ "$code1" = 0 ] && [ "$code2" = 0 ] && registered "$product_v2" && ! registered "$product_v1"'
check "the newer package ran the install, the removal of the older one did not, and the component is whole" \
  '[ "$(grep -c "^installed, every step done (exit code 0)$" <<<"$(lines "$unix_work/upgrade.log")")" = 2 ] &&
   [ "$(lines "$unix_work/upgrade.log" | tail -n1)" = "installed, every step done (exit code 0)" ] && [ -f "$unix_work/DVR/server/qlxserver.exe" ] &&
   [ -f "$unix_work/DVR/qlx-dvr.manifest" ]'
# Windows Installer removes the older package with UPGRADINGPRODUCTCODE set, which keeps its uninstall
# from running; wine's RemoveExistingProducts starts "msiexec /i <product> REMOVE=ALL" without it (measured),
# so there the uninstall runs and the newer install puts the files back. The condition is read back.
echo "measured: the older package's removal ran the setup's uninstall $(($(uninstalls) - uninstalls_before)) times"
uninstall_condition=$(awk -F'\t' '$1 == "QlxRunUninstall" { print $2 }' <<<"$(msiinfo export "$c/$full/dvr-1.0.1.msi" InstallExecuteSequence | tr -d '\r')")
check "the uninstall runs on removal only, never an upgrade's: $uninstall_condition" \
  '[ "$uninstall_condition" = "REMOVE=\"ALL\" AND NOT UPGRADINGPRODUCTCODE" ]'
before=$(wc -l <"$unix_work/upgrade.log")
code=$(msiexec_code /i "C:\\$full\\dvr-1.0.1.msi" /qn /l*v "$work\\downgrade-msi.log" "QLXDIR=$work\\DVR" "QLXLOG=$work\\upgrade.log")
echo "measured: dvr 1.0.1 over 1.0.2 exits $code"
check "1.0.1 over 1.0.2 is refused ($code) with the package's message, before the setup runs" \
  'failed_code "$code" && msi_log "$unix_work/downgrade-msi.log" | grep -q "^Action ended [0-9:]*: LaunchConditions\. Return value 0\.$" &&
   msi_log "$unix_work/downgrade-msi.log" | grep -qxF "Property(S): QLXREFUSED = A newer version of the QLX_DVR_SETUP DVR system package is installed already; remove it first." &&
   [ "$(wc -l <"$unix_work/upgrade.log")" = "$before" ] && registered "$product_v2" && ! registered "$product_v1"'
# The removal after an upgrade: the directory that the newer package's install was given.
dvr_links=("$(winepath -u "$public\Desktop\Digital Surveillance System.lnk" 2>/dev/null)"
  "$(winepath -u "$all_users\Microsoft\Windows\Start Menu\Programs\qlx\Digital Surveillance System.lnk" 2>/dev/null)")
check "before msiexec /x of the DVR system: its records, and links that point into its directory" \
  '[ "$(records "$work\\DVR\\")" -ge 1 ] && for link in "${dvr_links[@]}"; do [ -f "$link" ] && grep -qaF "qlx-msi\DVR\server" "$link" || return 1; done'
code=$(msiexec_code /x "$product_v2" /qn /l*v "$work\\dvr-remove-msi.log" "QLXLOG=$work\\dvr-remove.log")
check "msiexec /x of the upgraded DVR system ($code) removes its files, manifest and links in the install's directory" \
  '[ "$code" = 0 ] && ! registered "$product_v2" && [ ! -e "$unix_work/DVR/server" ] && [ ! -e "$unix_work/DVR/qlx-dvr.manifest" ] &&
   ! [ -e "${dvr_links[0]}" ] && ! [ -e "${dvr_links[1]}" ] &&
   [ "$(records "$work\\DVR\\")" = 0 ] && lines "$unix_work/dvr-remove.log" | grep -qF "/UNINSTALL /COMPONENT=dvr /S /MSI \"/DIR=$work\DVR\""'
# --- a package of the scheme before, one upgrade code for every component, is found and replaced ---
mkdir -p "$unix_work/old"
cat >"$unix_work/old/old.wxs" <<EOF
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="$old_scheme" Name="QLX_DVR_SETUP" Language="1033" Version="1.0.0" Manufacturer="QLX"
           UpgradeCode="6E1C8F0A-3B57-4C2B-9D1E-2F4A5B6C7D80">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Component Id="Distribution" Guid="9B0D2C1E-4F3A-4B5C-8D6E-7F8091A2B3C4">
        <RegistryValue Root="HKLM" Key="Software\\QLX\\QLX_DVR_SETUP" Name="Distribution" Type="string" Value="old" KeyPath="yes"/>
      </Component>
    </Directory>
    <Feature Id="Setup" Level="1"><ComponentRef Id="Distribution"/></Feature>
  </Product>
</Wix>
EOF
wixl -a x86 -o "$unix_work/old/old.msi" "$unix_work/old/old.wxs" >/dev/null 2>&1
code_old=$(msiexec_code /i "$work\\old\\old.msi" /qn)
code=$(msiexec_code /i "$(package dvr)" /qn /l*v "$work\\replace-msi.log" "QLXDIR=$work\\DVR" "QLXLOG=$work\\replace.log")
echo "measured: the old scheme's package exits $code_old, the DVR system's over it $code"
check "the old scheme's package is replaced by the new one" \
  '[ "$code_old" = 0 ] && [ "$code" = 0 ] && ! registered "$old_scheme" && registered "$product_dvr"'
msiexec_code /x "$product_dvr" /qn >/dev/null
# An installed component's entry gives the defaults of a run without /DIR; the component's uninstall, which
# msiexec /x is to run, takes it out: until it does, it is taken out here.
win run reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QLX_DVR_SETUP.dvr' /f >/dev/null

# --- the program's own defaults: no property given, the log in the Windows folder's Logs ---
code=$(msiexec_code /i "$(package dvr)" /qn /l*v "$work\\default-msi.log")
echo "measured: msiexec /i without properties exits $code"
log=$(lines "$(find "$c/windows" -maxdepth 2 -ipath "*/windows/logs/QLX_DVR_SETUP.log" | head -n1)")
check "without properties: msiexec exits 0 ($code), the setup's log in %SystemRoot%\\Logs" '[ "$code" = 0 ] && [ -n "$log" ]'
check "the program's defaults: the DVR system into C:\\qlxdvr, the English shortcut name" \
  'grep -qxF "install dvr into \"C:\\qlxdvr\", shortcut name \"Digital Surveillance System\"" <<<"$log" && [ -f "$c/qlxdvr/server/qlxserver.exe" ]'
check "every step done and the product registered" \
  '! grep -q "^FAILED" <<<"$log" && [ "$(tail -n1 <<<"$log")" = "installed, every step done (exit code 0)" ] && registered "$product_dvr"'
exit $failed
