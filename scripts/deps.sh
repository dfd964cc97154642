#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing. The package manager's
# output goes to a log (build/logs/deps.log, or QLX_DEPS_LOG): one line says what is installed and where the
# log is, and a failure shows the log's last lines.
set -eu
cd "$(dirname "$0")/.."
packages=(cmake make g++ libgtest-dev libgmock-dev googletest g++-mingw-w64-i686 wine wine32:i386 wine64 xvfb xauth
          x11-apps imagemagick liblnk-utils fonts-wqy-zenhei util-linux procps locales clang-14 libclang-rt-14-dev
          e2fsprogs mount
          osslsigncode openssl msitools wixl python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Wine spells non-ASCII file names through the Unix locale, and the tests run in these.
locales=()
for loc in en_US zh_CN zh_TW; do
  locale -a 2>/dev/null | grep -qix "$loc.utf8" || locales+=("$loc")
done
[ ${#missing[@]} -gt 0 ] || [ ${#locales[@]} -gt 0 ] || exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
log=${QLX_DEPS_LOG:-$PWD/build/logs/deps.log}
mkdir -p "$(dirname "$log")"
: >"$log"
step() { # what, then the command: its output into the log, and on failure the log's tail
  local what=$1
  shift
  echo "+ $*" >>"$log"
  if ! "$@" </dev/null >>"$log" 2>&1; then
    echo
    echo "deps.sh: $what failed; the last lines of $log:" >&2
    tail -n 25 "$log" >&2
    exit 1
  fi
}
started=$SECONDS
what=()
[ ${#missing[@]} -eq 0 ] || what+=("${#missing[@]} Debian packages (${missing[*]})")
[ ${#locales[@]} -eq 0 ] || what+=("the locales ${locales[*]}")
printf 'installing %s; log: %s ...' "$(IFS=,; echo "${what[*]}" | sed 's/,/ and /')" "$log"
if [ ${#missing[@]} -gt 0 ]; then
  step "adding the i386 architecture" $sudo dpkg --add-architecture i386
  # Through sudo's own environment: sudo drops the caller's.
  step "apt-get update" $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  step "installing ${missing[*]}" $sudo env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
for loc in "${locales[@]}"; do
  step "making the locale $loc.UTF-8" $sudo localedef -i "$loc" -f UTF-8 "$loc.UTF-8"
done
echo " done in $((SECONDS - started)) s"
