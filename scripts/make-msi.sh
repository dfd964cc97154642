#!/usr/bin/env bash
# Builds the per-machine packages for group policy's software installation: one per component and version,
# QLX_DVR_SETUP-<component>.msi. Each carries the setup program itself (its Binary table, so that the
# package's signature covers what runs as the system account) and runs that copy unattended against the
# distribution the package lies in: "/SOURCE=[SourceDir]\" /S /MSI /ALLUSERS /COMPONENT=<component>.
# Its removal (msiexec /x) runs the same copy as /UNINSTALL /COMPONENT=<component> /S /MSI in the install's directory.
# Usage: make-msi.sh <distribution root> [<component> [<output.msi>]]
#   without a component: all three into the distribution's root
# Public properties (msiexec /i QLX_DVR_SETUP-dvr.msi QLXDIR=D:\DVR):
#   QLXDIR        install directory                  default the program's own (<system drive>:\qlxdvr)
#   QLXNAME       shortcut name                      default the program's own for the UI language
#   QLXLOG        the setup program's /LOG file      default [WindowsFolder]Logs\QLX_DVR_SETUP.log
# The product version is the first three fields of the version resource of the component's main program,
# else of QLX_DVR_SETUP.exe; QLX_MSI_VERSION overrides it (a.b.c).
set -eu
usage() { echo "usage: make-msi.sh <distribution root> [dvr|cms|player [<output.msi>]]" >&2; exit 2; }
[ $# -ge 1 ] && [ $# -le 3 ] || usage
dist=$(cd "$1" 2>/dev/null && pwd) || { echo "make-msi.sh: no folder $1" >&2; exit 2; }
[ -f "$dist/QLX_DVR_SETUP.exe" ] || { echo "make-msi.sh: $dist holds no QLX_DVR_SETUP.exe" >&2; exit 2; }
for tool in wixl msibuild msiinfo python3; do
  command -v $tool >/dev/null || { echo "make-msi.sh: $tool is missing (scripts/deps.sh installs msitools and wixl)" >&2; exit 2; }
done
if [ $# -ge 2 ]; then
  case $2 in dvr | cms | player) ;; *) usage ;; esac
  components=$2
else
  [ $# -eq 1 ] || usage
  components="dvr cms player"
fi

# Codes are derived, never drawn: the same component and version built twice is the same product.
namespace=6e1c8f0a-3b57-4c2b-9d1e-2f4a5b6c7d80
# The one upgrade code of the packages before there was one per component: each package replaces such one.
old_upgrade=6E1C8F0A-3B57-4C2B-9D1E-2F4A5B6C7D80
uuid() { python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' $namespace "$1"; }

# a.b.c of a PE file's fixed version (VS_FIXEDFILEINFO of its RT_VERSION resource), empty when it has none.
file_version() {
  python3 - "$1" <<'EOF'
import struct, sys
try:
    d = open(sys.argv[1], 'rb').read()
    pe = struct.unpack_from('<I', d, 0x3C)[0]
    sections, optional = struct.unpack_from('<H', d, pe + 6)[0], struct.unpack_from('<H', d, pe + 20)[0]
    magic = struct.unpack_from('<H', d, pe + 24)[0]
    rva = struct.unpack_from('<I', d, pe + 24 + (96 if magic == 0x10B else 112) + 2 * 8)[0]
    table = [struct.unpack_from('<IIII', d, pe + 24 + optional + 40 * i + 8) for i in range(sections)]
    def offset(r):
        for size, virtual, raw_size, raw in table:
            if virtual <= r < virtual + max(size, raw_size):
                return r - virtual + raw
        raise ValueError
    root = offset(rva)
    def entry(directory, wanted):  # the entry of that id, or the first one
        named, ids = struct.unpack_from('<HH', d, directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from('<II', d, directory + 16 + 8 * i)
            if wanted is None or name == wanted:
                return target
        raise ValueError
    language = entry(root + (entry(root + (entry(root, 16) & 0x7FFFFFFF), None) & 0x7FFFFFFF), None)
    data = offset(struct.unpack_from('<I', d, root + language)[0])
    signature, _, ms, ls = struct.unpack_from('<IIII', d, data + 40)
    if signature == 0xFEEF04BD and (ms or ls):
        print('%d.%d.%d' % (ms >> 16, ms & 0xFFFF, ls >> 16))
except (ValueError, struct.error):
    pass
EOF
}

main_program() {
  case $1 in dvr) echo server/qlxserver.exe ;; cms) echo cms/cms_qlx.exe ;; player) echo PLAY/qlx_play_36.exe ;; esac
}
component_name() {
  case $1 in dvr) echo "DVR system" ;; cms) echo "CMS client" ;; player) echo "player" ;; esac
}

build() { # component output
  local component=$1 out=$2 version
  version=${QLX_MSI_VERSION:-}
  if [ -z "$version" ] && [ -f "$dist/$(main_program "$component")" ]; then
    version=$(file_version "$dist/$(main_program "$component")")
  fi
  [ -n "$version" ] || version=$(file_version "$dist/QLX_DVR_SETUP.exe")
  # Windows Installer compares three fields, each within its range.
  if ! [[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || [ "${BASH_REMATCH[1]}" -gt 255 ] ||
    [ "${BASH_REMATCH[2]}" -gt 255 ] || [ "${BASH_REMATCH[3]}" -gt 65535 ]; then
    echo "make-msi.sh: no product version a.b.c (a, b up to 255, c up to 65535) for $component: '$version'" >&2
    exit 2
  fi
  local product upgrade keyguid work newer
  newer="A newer version of the QLX_DVR_SETUP $(component_name "$component") package is installed already; remove it first."
  product=$(uuid "QLX_DVR_SETUP $component $version")
  upgrade=$(uuid "QLX_DVR_SETUP upgrade $component")
  keyguid=$(uuid "QLX_DVR_SETUP registration $component")

  # wixl is given nothing but ASCII names in a folder of our own: it crashes on some CJK names.
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cat >"$work/qlx.wxs" <<EOF
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="$product" Name="QLX_DVR_SETUP $(component_name "$component")" Language="1033" Version="$version"
           Manufacturer="QLX" UpgradeCode="$upgrade">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"
             Description="QLX_DVR_SETUP unattended install of the $(component_name "$component")"
             Comments="Runs its own QLX_DVR_SETUP.exe /S against the distribution this package lies in"/>
    <MajorUpgrade DowngradeErrorMessage="$newer"/>
    <Property Id="ARPSYSTEMCOMPONENT" Value="1"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPNOREPAIR" Value="1"/>
    <!-- Windows Installer keeps no property from the install for the removal: the directory the install
         used is kept in the package's own value, which only an administrator can write. -->
    <Property Id="QLXINSTALLEDDIR">
      <RegistrySearch Id="QlxInstalledDir" Root="HKLM" Key="Software\\QLX\\QLX_DVR_SETUP\\$component" Name="Directory" Type="raw"/>
    </Property>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="WindowsFolder">
        <!-- The setup's default log folder (Windows XP has none): made when missing, never removed. -->
        <Directory Id="QLXLOGDIR" Name="Logs">
          <Component Id="LogFolder" Guid="$(uuid "QLX_DVR_SETUP log folder")" Permanent="yes">
            <CreateFolder/>
          </Component>
        </Directory>
      </Directory>
      <Directory Id="QLXKEYDIR" Name=".">
        <Component Id="Registration" Guid="$keyguid">
          <RegistryValue Root="HKLM" Key="Software\\QLX\\QLX_DVR_SETUP\\$component" Name="Distribution" Type="string"
                         Value="[SourceDir]" KeyPath="yes"/>
          <RegistryValue Root="HKLM" Key="Software\\QLX\\QLX_DVR_SETUP\\$component" Name="Directory" Type="string"
                         Value="[QLXDIR]"/>
        </Component>
      </Directory>
    </Directory>
    <Feature Id="Setup" Level="1"><ComponentRef Id="LogFolder"/><ComponentRef Id="Registration"/></Feature>
  </Product>
</Wix>
EOF
  if ! wixl -a x86 -o "$work/qlx.msi" "$work/qlx.wxs" >"$work/wixl.log" 2>&1; then
    cat "$work/wixl.log" >&2; echo "make-msi.sh: wixl failed" >&2; exit 1
  fi

  # The setup program as the Binary row SetupExe: only a table import writes the row, and it reads the
  # stream's file from a folder named after the table, below the current directory.
  mkdir "$work/Binary"
  cp "$dist/QLX_DVR_SETUP.exe" "$work/Binary/SetupExe.ibd"
  printf 'Name\tData\ns72\tv0\nBinary\tName\nSetupExe\tSetupExe.ibd\n' >"$work/Binary.idt"
  if ! (cd "$work" && msibuild qlx.msi -i Binary.idt) >"$work/msibuild.log" 2>&1; then
    cat "$work/msibuild.log" >&2; echo "make-msi.sh: the setup program could not be added" >&2; exit 1
  fi

  # wixl drops custom actions it cannot write and ignores Schedule=, so every action and its place in the
  # sequence is written here, by sequence number. The removal (REMOVE=ALL) runs the setup's uninstall, except
  # when it is an upgrade's removal of the older package (UPGRADINGPRODUCTCODE): the newer one goes over it.
  #   type 19: an error that ends the install before anything runs
  #   type 51: a property from formatted text; an empty QLXDIR or QLXNAME leaves the switch out entirely
  #   type 2 + 1024 (deferred) + 2048 (no impersonation), return checked: the Binary row's program, run
  #   inside the install script before RegisterProduct, so that its failure rolls the registration back.
  #   [SourceDir] ends in a backslash, which would escape the closing quote: one more gives the folder.
  local run="\"/SOURCE=[SourceDir]\\\" /S /MSI /ALLUSERS /COMPONENT=$component [QLXDIRARG] [QLXNAMEARG] \"/LOG=[QLXLOG]\""
  local uninstall="/UNINSTALL /COMPONENT=$component /S /MSI [QLXDIRARG] \"/LOG=[QLXLOG]\""
  local installing='NOT (REMOVE="ALL")' removing='REMOVE="ALL" AND NOT UPGRADINGPRODUCTCODE'
  local running="($installing OR $removing)"
  local queries=()
  action() { # name type source target
    queries+=(-q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('$1', $2, '$3', '$4')")
  }
  step() { # table action condition sequence
    queries+=(-q "INSERT INTO \`$1\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('$2', '$3', $4)")
  }
  action QlxQuote 51 QLXQUOTE '"'
  # A quote or a backslash at the end of a value would break the quoting of the setup's command line. The
  # reason is a property first, so that the log's list of properties says it too.
  for property in QLXDIR QLXNAME QLXLOG; do
    action "QlxFault$property" 51 QLXREFUSED "$property must hold no quote (\") and must not end in a backslash: [$property]"
  done
  action QlxRefuse 19 '' '[QLXREFUSED]'
  # The launch condition refuses an older package over a newer one; wine's log does not show its text.
  action QlxNewerInstalled 51 QLXREFUSED "$newer"
  action QlxDirArg 51 QLXDIRARG '"/DIR=[QLXDIR]"'
  action QlxNameArg 51 QLXNAMEARG '"/NAME=[QLXNAME]"'
  action QlxLogDefault 51 QLXLOG '[WindowsFolder]Logs\QLX_DVR_SETUP.log'
  action QlxInstalledDirArg 51 QLXDIRARG '"/DIR=[QLXINSTALLEDDIR]"'
  action QlxRunSetup 3074 SetupExe "$run"
  action QlxRunUninstall 3074 SetupExe "$uninstall"
  # Advertising or an administrative image would end with 0 and nothing installed.
  action QlxNoSetupRun 19 '' 'This package installs only through msiexec /i: it runs the setup program, which advertising and administrative installs never do.'
  step InstallExecuteSequence ResolveSource "$installing" 850
  step InstallExecuteSequence QlxNewerInstalled WIX_DOWNGRADE_DETECTED 30
  step InstallExecuteSequence QlxQuote "$running" 1001
  local at=1002
  for property in QLXDIR QLXNAME QLXLOG; do
    step InstallExecuteSequence "QlxFault$property" "$running AND ($property >< QLXQUOTE OR $property >> \"\\\")" $at
    at=$((at + 1))
  done
  step InstallExecuteSequence QlxRefuse "$running AND QLXREFUSED" 1005
  step InstallExecuteSequence QlxDirArg "$installing AND QLXDIR" 1010
  step InstallExecuteSequence QlxNameArg "$installing AND QLXNAME" 1011
  step InstallExecuteSequence QlxInstalledDirArg "$removing AND QLXINSTALLEDDIR" 1013
  step InstallExecuteSequence QlxLogDefault "$running AND NOT QLXLOG" 1012
  step InstallExecuteSequence QlxRunSetup "$installing" 5100
  # Before RemoveRegistryValues takes the directory's value away, inside the script: a failed uninstall
  # rolls the removal back and the product stays registered.
  step InstallExecuteSequence QlxRunUninstall "$removing" 1510
  step AdvtExecuteSequence QlxNoSetupRun '' 1450
  step AdminExecuteSequence QlxNoSetupRun '' 1450
  # A package of the scheme before (one upgrade code for every component), whatever its version, is
  # replaced by the first of these installed.
  queries+=(-q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMin\`, \`Attributes\`, \`ActionProperty\`) VALUES ('{$old_upgrade}', '0.0.0', 256, 'QLXOLDSCHEME')")
  queries+=(-q "UPDATE \`Property\` SET \`Value\` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;QLXOLDSCHEME;QLXDIR;QLXNAME;QLXLOG' WHERE \`Property\` = 'SecureCustomProperties'")
  # The older package goes inside the install script, where Windows Installer can roll its removal back.
  # (Measured: placed after InstallFinalize, wine no longer found the newer product for a downgrade.)
  queries+=(-q "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 1501 WHERE \`Action\` = 'RemoveExistingProducts'")
  if ! msibuild "$work/qlx.msi" "${queries[@]}" >"$work/msibuild.log" 2>&1; then
    cat "$work/msibuild.log" >&2; echo "make-msi.sh: msibuild failed" >&2; exit 1
  fi
  local actions
  actions=$(msiinfo export "$work/qlx.msi" CustomAction)
  grep -qF "QlxRunSetup	3074	SetupExe	$run" <<<"$actions" || {
    echo "make-msi.sh: the setup action is not in the package:" >&2; echo "$actions" >&2; exit 1; }
  grep -qF "QlxRunUninstall	3074	SetupExe	$uninstall" <<<"$actions" || {
    echo "make-msi.sh: the uninstall action is not in the package:" >&2; echo "$actions" >&2; exit 1; }
  # Exporting a table with a stream writes the stream below the current directory: only in our own folder.
  (cd "$work" && msiinfo export qlx.msi Binary) | grep -q '^SetupExe' || {
    echo "make-msi.sh: the setup program is not in the package" >&2; exit 1; }
  cp "$work/qlx.msi" "$out"
  rm -rf "$work"
  trap - EXIT
  echo "made $out ($(stat -c %s "$out") bytes, $component $version, product code {$product}, upgrade code {$upgrade})"
}

for component in $components; do
  build "$component" "${3:-$dist/QLX_DVR_SETUP-$component.msi}"
done
