#!/usr/bin/env bash
# Lays out a sample distribution folder: the setup program plus a stand-in program
# under every name the setup program starts or points shortcuts at.
# Usage: make-distribution.sh <dest> <QLX_DVR_SETUP.exe> <standin.exe>
set -eu
dest=$1 setup=$2 standin=$3
rm -rf "$dest"
mkdir -p "$dest"
cp "$setup" "$dest/QLX_DVR_SETUP.exe"
for f in driver/xp/usb/drvInstall.exe driver/win2003/usb/drvInstall.exe driver/win7/usb/drvInstall.exe \
         driver/x64/usb/drvInstall.exe driver/xp/qlx_Install.exe driver/win2003/qlx_Install.exe \
         driver/win7/qlx_Install.exe driver/x64/qlx_Install.exe \
         server/iesetup.exe server/uninstall.exe server/qlxserver.exe server/dvr_init.exe \
         cms/cms_qlx.exe PLAY/qlx_play_36.exe PLAY/QLX_ONECHANEL_PLAY.exe; do
  mkdir -p "$dest/$(dirname "$f")"
  cp "$standin" "$dest/$f"
done
printf '@echo off\r\necho driver\\x64\\QLX64.bat>> C:\\qlx_trace.log\r\n' >"$dest/driver/x64/QLX64.bat"
mkdir -p "$dest/server/data" "$dest/document_说明文档" "$dest/document_english"
printf 'sample configuration\r\n' >"$dest/server/data/qlx.ini"
printf '说明\r\n' >"$dest/document_说明文档/说明.txt"
printf 'manual\r\n' >"$dest/document_english/manual.txt"
