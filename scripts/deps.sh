#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -eu
packages=(cmake make g++ libgtest-dev libgmock-dev googletest g++-mingw-w64-i686 wine wine32:i386 wine64 xvfb xauth
          x11-apps imagemagick liblnk-utils fonts-wqy-zenhei util-linux procps locales clang-14 libclang-rt-14-dev
          e2fsprogs mount
          osslsigncode openssl msitools wixl python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $sudo dpkg --add-architecture i386
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine spells non-ASCII file names through the Unix locale, and the tests run in these.
for loc in en_US zh_CN zh_TW; do
  locale -a 2>/dev/null | grep -qix "$loc.utf8" || $sudo localedef -i "$loc" -f UTF-8 "$loc.UTF-8"
done
