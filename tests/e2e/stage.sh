#!/usr/bin/env bash
# Lays out what the end-to-end scenarios expect in a prefix's drive C:
#   C:\QLX Setup\, C:\DVR Setup\, C:\Planted Setup\, C:\Fallback Setup\   the sample distribution
#   C:\DVR.exe                           a stand-in where an unquoted "C:\DVR Setup\..." would lead
#   C:\Program Files\DVR Setup\          the sample distribution, with stand-ins at C:\Program.exe and
#                                        C:\Program Files\DVR.exe
#   C:\QLX Setup\cmd.exe                 a stand-in interpreter beside the setup program
#   C:\Broken Setup\                      the sample distribution without its cms and PLAY folders
#   C:\qlx-e2e\usb\usbinstall            the marker file; C:\qlx-e2e\plain and \elsewhere are empty
#   C:\qlx-e2e\planted-cwd\driver\...    stand-ins and a batch under the driver installers' relative names
#   C:\dl\QLX Setup (1)\, R&D Setup\, A^B Setup\, 100% Setup\   the sample distribution whose batch starts
#                                        a relative program; stand-ins and batches where a split leads
#   C:\qlx-e2e\long\level1dd...\...\level6dd...\   the sample distribution 321 characters deep (the exe's path
#                                        339), with server stand-ins in level4, where a path cut at 259 ends
# and gives the user's profile folders that wine links into the Linux home (Desktop above all, where
# the installs put shortcuts) real folders inside the prefix.
# Usage: stage.sh <prefix dir> <sample distribution> <stand-in exe>
set -eu
prefix=$1 dist=$2 standin=$3
c=$prefix/drive_c
[ -f "$dist/QLX_DVR_SETUP.exe" ] || { echo "no sample distribution in $dist"; exit 1; }
for folder in "QLX Setup" "DVR Setup" "Planted Setup" "Fallback Setup"; do
  rm -rf "$c/$folder"
  cp -r "$dist" "$c/$folder"
done
rm -rf "$c/Broken Setup"
cp -r "$dist" "$c/Broken Setup"
rm -rf "$c/Broken Setup/cms" "$c/Broken Setup/PLAY"
for link in "$c"/users/*/*; do
  if [ -L "$link" ]; then rm "$link"; mkdir "$link"; fi
done
cp "$standin" "$c/DVR.exe"
# Deeper, with a blank at two levels, and a stand-in at each place a split command line would lead.
mkdir -p "$c/Program Files"
rm -rf "$c/Program Files/DVR Setup"
cp -r "$dist" "$c/Program Files/DVR Setup"
cp "$standin" "$c/Program.exe"
cp "$standin" "$c/Program Files/DVR.exe"
# Where a command interpreter found by search rather than by its system path would come from.
cp "$standin" "$c/QLX Setup/cmd.exe"
rm -rf "$c/qlx-e2e"
mkdir -p "$c/qlx-e2e/usb" "$c/qlx-e2e/plain" "$c/qlx-e2e/elsewhere" "$c/qlx-e2e/traces"
: >"$c/qlx-e2e/usb/usbinstall"
# A current directory with programs planted under the driver installers' relative names.
for f in driver/xp/usb/drvInstall.exe driver/win7/usb/drvInstall.exe driver/x64/usb/drvInstall.exe \
         driver/xp/qlx_Install.exe driver/win7/qlx_Install.exe driver/x64/qlx_Install.exe; do
  mkdir -p "$c/qlx-e2e/planted-cwd/$(dirname "$f")"
  cp "$standin" "$c/qlx-e2e/planted-cwd/$f"
done
printf '@echo off\r\necho planted QLX64.bat ran>> C:\\qlx_trace.log\r\n' >"$c/qlx-e2e/planted-cwd/driver/x64/QLX64.bat"
# Download folders named with the command interpreter's characters; their batch starts a program by a
# relative path, which is found only when the batch runs in the setup folder.
rm -rf "$c/dl"
mkdir -p "$c/dl"
for folder in "QLX Setup (1)" "R&D Setup" "A^B Setup" "100% Setup"; do
  cp -r "$dist" "$c/dl/$folder"
  cp "$standin" "$c/dl/$folder/driver/x64/qlxprep.exe"
  printf '@echo off\r\necho driver\\x64\\QLX64.bat>> C:\\qlx_trace.log\r\ndriver\\x64\\qlxprep.exe\r\n' \
    >"$c/dl/$folder/driver/x64/QLX64.bat"
  cp "$standin" "$c/dl/$folder/D.exe"
done
for plant in QLX R AB A D 100; do
  cp "$standin" "$c/dl/$plant.exe"
  printf '@echo off\r\necho planted C:\\dl\\%s.bat ran>> C:\\qlx_trace.log\r\n' "$plant" >"$c/dl/$plant.bat"
done
# Six folders of 50 characters below C:\qlx-e2e\long: a module path read into 260 characters ends in level4.
long=$c/qlx-e2e/long
for i in 1 2 3 4 5 6; do long=$long/level$i$(printf 'd%.0s' $(seq 44)); done
mkdir -p "$(dirname "$long")"
cp -r "$dist" "$long"
cut=$(dirname "$(dirname "$long")")
mkdir -p "$cut/server"
cp "$standin" "$cut/server/iesetup.exe"
cp "$standin" "$cut/server/uninstall.exe"
echo "staged $dist in $c"
