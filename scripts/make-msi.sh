#!/usr/bin/env bash
# Builds QLX_DVR_SETUP.msi, a per-machine package for group policy's software installation. It holds no
# files: it lies in the distribution's root beside QLX_DVR_SETUP.exe (on a share or a disc) and runs the
# setup program from there, unattended, as the account that installs it.
# Usage: make-msi.sh <distribution root> [<output.msi>]   (default <distribution root>/QLX_DVR_SETUP.msi)
# Public properties (msiexec /i QLX_DVR_SETUP.msi QLXDIR=D:\DVR):
#   QLXCOMPONENT  dvr | cms | player                 default dvr
#   QLXDIR        install directory                  default the program's own (<system drive>:\qlxdvr)
#   QLXNAME       shortcut name                      default the program's own for the UI language
#   QLXLOG        the setup program's /LOG file      default [TempFolder]QLX_DVR_SETUP.log
# The product version is the project's (CMakeLists.txt) unless QLX_MSI_VERSION gives one.
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: make-msi.sh <distribution root> [<output.msi>]" >&2
  exit 2
fi
dist=$1
out=${2:-$dist/QLX_DVR_SETUP.msi}
[ -f "$dist/QLX_DVR_SETUP.exe" ] || { echo "make-msi.sh: $dist holds no QLX_DVR_SETUP.exe" >&2; exit 2; }
for tool in wixl msibuild msiinfo; do
  command -v $tool >/dev/null || { echo "make-msi.sh: $tool is missing (scripts/deps.sh installs msitools and wixl)" >&2; exit 2; }
done
here=$(cd "$(dirname "$0")/.." && pwd)
version=${QLX_MSI_VERSION:-$(sed -n 's/^project(qlx_dvr_setup VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")}
[ -n "$version" ] || { echo "make-msi.sh: no version" >&2; exit 2; }
# One product code per version, so that the same release built twice is the same product to Windows.
product=$(python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID("6e1c8f0a-3b57-4c2b-9d1e-2f4a5b6c7d80"), "QLX_DVR_SETUP " + sys.argv[1])).upper())' "$version")

# wixl is given nothing but ASCII names in a folder of our own: it crashes on some CJK names.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/qlx.wxs" <<EOF
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="$product" Name="QLX_DVR_SETUP" Language="1033" Version="$version" Manufacturer="QLX"
           UpgradeCode="6E1C8F0A-3B57-4C2B-9D1E-2F4A5B6C7D80">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"
             Description="QLX_DVR_SETUP unattended install" Comments="Runs QLX_DVR_SETUP.exe /S from the folder of this package"/>
    <Property Id="QLXCOMPONENT" Value="dvr"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPNOREPAIR" Value="1"/>
    <Property Id="ARPCOMMENTS" Value="Removing this entry leaves the installed program; the distribution's uninstaller removes it."/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="DIST" Name=".">
        <Component Id="Distribution" Guid="9B0D2C1E-4F3A-4B5C-8D6E-7F8091A2B3C4">
          <RegistryValue Root="HKLM" Key="Software\\QLX\\QLX_DVR_SETUP" Name="Distribution" Type="string" Value="[DIST]" KeyPath="yes"/>
        </Component>
      </Directory>
    </Directory>
    <Feature Id="Setup" Level="1"><ComponentRef Id="Distribution"/></Feature>
  </Product>
</Wix>
EOF
if ! wixl -a x86 -o "$work/qlx.msi" "$work/qlx.wxs" >"$work/wixl.log" 2>&1; then
  cat "$work/wixl.log" >&2; echo "make-msi.sh: wixl failed" >&2; exit 1
fi

# wixl 0.101 drops a type 34 action (one with Directory=) and still exits 0, keeping its sequence row,
# and has no form of type 35: so every custom action and its place in the sequence is written with
# msibuild. Sequence numbers, not relative places: DIST is set once the directories are resolved
# (after CostFinalize), the argument properties after it, and the setup runs inside the install
# script before RegisterProduct, so that its failure rolls the registration back. Each runs only when
# the product is not installed yet: msiexec /x (or a repair) never starts the setup again.
#   type 35: directory DIST = [SourceDir] (the package's folder, the distribution's root)
#   type 51: a property from formatted text; an empty QLXDIR or QLXNAME leaves the switch out entirely,
#            so that the program takes its own default
#   type 34 + 1024 (deferred) + 2048 (no impersonation), return checked: the exe in DIST, run there
run='"[DIST]QLX_DVR_SETUP.exe" /S /ALLUSERS /COMPONENT=[QLXCOMPONENT] [QLXDIRARG] [QLXNAMEARG] "/LOG=[QLXLOG]"'
queries=()
action() { # name type source target
  queries+=(-q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('$1', $2, '$3', '$4')")
}
step() { # action condition sequence
  queries+=(-q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('$1', '$2', $3)")
}
action QlxSetDist 35 DIST '[SourceDir]'
action QlxDirArg 51 QLXDIRARG '"/DIR=[QLXDIR]"'
action QlxNameArg 51 QLXNAMEARG '"/NAME=[QLXNAME]"'
action QlxLogDefault 51 QLXLOG '[TempFolder]QLX_DVR_SETUP.log'
action QlxRunSetup 3106 DIST "$run"
step ResolveSource 'NOT Installed' 850
step QlxSetDist 'NOT Installed' 1001
step QlxDirArg 'NOT Installed AND QLXDIR' 1002
step QlxNameArg 'NOT Installed AND QLXNAME' 1003
step QlxLogDefault 'NOT Installed AND NOT QLXLOG' 1004
step QlxRunSetup 'NOT Installed' 5100
if ! msibuild "$work/qlx.msi" "${queries[@]}" >"$work/msibuild.log" 2>&1; then
  cat "$work/msibuild.log" >&2; echo "make-msi.sh: msibuild failed" >&2; exit 1
fi
actions=$(msiinfo export "$work/qlx.msi" CustomAction)
grep -qF "QlxRunSetup	3106	DIST	$run" <<<"$actions" || {
  echo "make-msi.sh: the setup action is not in the package:" >&2; echo "$actions" >&2; exit 1; }
cp "$work/qlx.msi" "$out"
echo "made $out ($(stat -c %s "$out") bytes, product code {$product}, version $version)"
