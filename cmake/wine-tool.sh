#!/usr/bin/env bash
# Helper for tests under wine: make and end prefixes, start and stop Xvfb, run a program.
#   wine-tool.sh run <wine-root> <program.exe> [args...]   (the CTest emulator)
#   wine-tool.sh prefix <dir> <win32|win64> <version> [dpi=<N>]   (from the template in $QLX_WINE_TEMPLATES;
#                                                   version win11: 10.0.22000 from the registry)
#   wine-tool.sh templates <dir> | check-templates <dir>  (make both templates | compare what prefixes share)
#   wine-tool.sh kill <dir>
#   wine-tool.sh xvfb-start <wine-root> [<width>x<height>] | xvfb-stop <wine-root>
set -u
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}
here=$(cd "$(dirname "$0")" && pwd)

# Prefixes are copies of one template per architecture. The program images and fonts under drive_c
# (nearly all of a prefix's size) are hard links into the template, shared by every prefix; everything
# else (registry, dosdevices, ini files, user folders) is a real copy, so that no test can change
# another prefix. No test may write to a shared file: the check below compares them with the
# checksums taken when the template was made.
shared='.*\.\(dll\|exe\|drv\|sys\|nls\|ocx\|acm\|cpl\|tlb\|ds\|vxd\|com\|ax\|msstyles\|ttf\|ttc\|fon\)'

templates_of() { # prefix dir: the folder of the templates its copy comes from
  echo "${QLX_WINE_TEMPLATES:-$(dirname "$1")/templates}"
}

# Runs a command keeping its output; on failure prints what failed, after how long, and the output's end.
keep_output() { # what, command...
  local what=$1 started=$SECONDS out rc
  shift
  out=$("$@" 2>&1) && return 0
  rc=$?
  echo "$what failed (exit $rc after $((SECONDS - started)) s):"
  printf '%s\n' "$out" | tail -n 30 | sed 's/^/    /'
  return $rc
}

# A boot that fails is retried once, after ending any server still bound to the folder (one of a run
# that was killed); its output and how long it took go into the failure either way.
boot() { # dir arch
  local dir=$1 arch=$2 attempt
  for attempt in 1 2; do
    [ -d "$dir" ] && WINEPREFIX=$dir wineserver -k 2>/dev/null
    rm -rf "$dir" || return 1
    keep_output "wineboot for $dir (attempt $attempt)" env WINEPREFIX="$dir" WINEARCH="$arch" timeout 600 wineboot -i &&
      keep_output "wineserver -w for $dir" env WINEPREFIX="$dir" timeout 600 wineserver -w &&
      [ -f "$dir/system.reg" ] && return 0
    [ -f "$dir/system.reg" ] || echo "wineboot left no system.reg in $dir"
  done
  return 1
}

make_template() { # templates arch
  local root=$1 arch=$2
  local dir=$root/$arch
  mkdir -p "$root"
  (
    flock 9
    [ "$(cat "$dir.ready" 2>/dev/null)" = "$(wine --version)" ] && exit 0
    rm -f "$dir.ready" "$dir.sha1"
    boot "$dir" "$arch" || { echo "wineboot failed for the $arch template $dir"; exit 1; }
    # Set once for every prefix: one virtual desktop (wine draws captions and frames itself and owns
    # focus, with no window manager on the Xvfb display); font links that give CJK glyphs in any
    # locale, and the same CJK font for the faces Chinese locales ask for; a crashing program ends at
    # once with its backtrace on stderr, where the crash dialog would wait for a click that never
    # comes. The version is set here too, and replaced in each copy.
    local cjk face settings=$dir-settings.reg
    cjk=$(printf 'wqy-zenhei.ttc,WenQuanYi Zen Hei\0\0' | od -An -v -tx1 | tr -s ' \n' ',' | sed 's/^,//;s/,$//')
    {
      printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine]\n"Version"="win7"\n\n'
      printf '[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\n"Desktop"="Default"\n\n'
      printf '[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\n"Default"="1024x768"\n\n'
      printf '[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\n"ShowCrashDialog"=dword:00000000\n\n'
      printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\n'
      for face in Tahoma "Microsoft Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2"; do
        printf '"%s"=hex(7):%s\n' "$face" "$cjk"
      done
      printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\n'
      for face in SimSun NSimSun SimHei "Microsoft YaHei"; do
        printf '"%s"="WenQuanYi Zen Hei"\n' "$face"
      done
    } >"$settings"
    keep_output "wine reg import $settings" env WINEPREFIX="$dir" wine reg import "Z:${settings//\//\\}" || exit 1
    keep_output "wineserver -w for $dir" env WINEPREFIX="$dir" timeout 600 wineserver -w || exit 1
    # wine links the desktop and the documents folders to the Unix home; installs under test write
    # shortcuts there, so prefixes get folders of their own instead.
    for link in "$dir"/drive_c/users/*/*; do
      if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
    done
    (cd "$dir" && find drive_c -type f -iregex "$shared" -print0 | xargs -0 -r -n 200 -P 8 sha1sum) >"$dir.sha1" &&
      [ -s "$dir.sha1" ] || { echo "could not take the checksums of $dir"; exit 1; }
    wine --version >"$dir.ready"
  ) 9>"$dir.lock"
}

# Both templates, made at once; then their equal files become one (the 32-bit half of a 64-bit prefix
# is the 32-bit prefix's system), before any prefix is copied from them.
make_templates() { # templates
  local root=$1
  mkdir -p "$root"
  [ "$(cat "$root/linked" 2>/dev/null)" = "$(wine --version)" ] && return 0
  (
    flock 7
    [ "$(cat "$root/linked" 2>/dev/null)" = "$(wine --version)" ] && exit 0
    rm -f "$root/linked"
    make_template "$root" win32 >"$root/win32.log" 2>&1 &
    p32=$!
    make_template "$root" win64 >"$root/win64.log" 2>&1 &
    p64=$!
    failed=0
    wait $p32 || { cat "$root/win32.log"; failed=1; }
    wait $p64 || { cat "$root/win64.log"; failed=1; }
    [ $failed = 0 ] || exit 1
    (
      flock -s 8 && flock -s 9 &&
        keep_output "hardlink over the templates" hardlink -q -c "$root/win32/drive_c" "$root/win64/drive_c"
    ) 8>"$root/win32.lock" 9>"$root/win64.lock" || exit 1
    wine --version >"$root/linked"
  ) 7>"$root/templates.lock"
}

check_templates() { # templates: fails when a shared file differs from its checksum
  local root=$1 arch found=0 status=0
  for arch in win32 win64; do
    [ -f "$root/$arch.sha1" ] || continue
    found=1
    local changed
    if changed=$(cd "$root/$arch" && sha1sum -c --quiet "../$arch.sha1" 2>&1); then
      echo "the $(wc -l <"$root/$arch.sha1") files the $arch prefixes share with $root/$arch are unchanged"
    else
      echo "files the $arch prefixes share with $root/$arch were written through:"
      printf '%s\n' "$changed" | sed 's/^/    /'
      status=1
    fi
  done
  [ $found = 1 ] || { echo "no template checksums in $root"; return 1; }
  return $status
}

# A prefix's own screen DPI, everywhere wine reads it: the user's desktop settings, wine's font
# settings and the hardware profile's fonts key. Its desktop grows with it (1024x768 at 96 DPI), as a
# screen of that DPI would, so that the scaled dialogs fit.
set_dpi() { # dir dpi
  local dir=$1 value size
  value=$(printf 'dword:%08x' "$2")
  size=$((1024 * $2 / 96))x$((768 * $2 / 96))
  sed -i 's/^"Default"="1024x768"$/"Default"="'"$size"'"/' "$dir/user.reg" &&
    grep -q -x '"Default"="'"$size"'"' "$dir/user.reg" &&
    sed -i 's/^"LogPixels"=dword:[0-9a-f]*$/"LogPixels"='"$value"'/' "$dir/user.reg" "$dir/system.reg" &&
    sed -i '/^\[Control Panel\\\\Desktop\] /,/^$/{/^"LogPixels"=/d;/^#time=/a\
"LogPixels"='"$value"'
}' "$dir/user.reg" &&
    [ "$(grep -c -x '"LogPixels"='"$value" "$dir/user.reg" "$dir/system.reg" | awk -F: '{n += $2} END {print n}')" -ge 3 ]
}

# Windows 11 as this wine can show it: it has no version name for it, so the Version value goes and wine
# reads the version from the registry's CurrentVersion keys (native and 32-bit view).
set_win11() { # dir
  local dir=$1
  sed -i '/^\[Software\\\\Wine\] /,/^$/{/^"Version"=/d}' "$dir/user.reg" &&
    sed -i '/^\[Software\\\\\(Wow6432Node\\\\\)\{0,1\}Microsoft\\\\Windows NT\\\\CurrentVersion\] /,/^$/{
s/^"CurrentVersion"=.*/"CurrentVersion"="10.0"/
s/^"CurrentBuild"=.*/"CurrentBuild"="22000"/
s/^"CurrentBuildNumber"=.*/"CurrentBuildNumber"="22000"/
s/^"CSDVersion"=.*/"CSDVersion"=""/
s/^"ProductName"=.*/"ProductName"="Windows 10 Pro"/
/^"Current\(Major\|Minor\)VersionNumber"=/d
/^#time=/a\
"CurrentMajorVersionNumber"=dword:0000000a\
"CurrentMinorVersionNumber"=dword:00000000
}' "$dir/system.reg" &&
    ! grep -q '^"Version"=' <(sed -n '/^\[Software\\\\Wine\] /,/^$/p' "$dir/user.reg") &&
    [ "$(grep -c -x '"CurrentBuildNumber"="22000"' "$dir/system.reg")" -ge 1 ]
}

make_prefix() { # dir arch version [dpi=N]
  local dir=$1 arch=$2 version=$3 dpi= root
  case "${4:-}" in dpi=*) dpi=${4#dpi=} ;; esac
  root=$(templates_of "$dir")
  mkdir -p "$(dirname "$dir")"
  (
    flock 9
    [ "$(cat "$dir/.qlx-ready" 2>/dev/null)" = "$(wine --version)" ] && exit 0
    make_templates "$root" || exit 1
    (
      flock -s 8
      template=$root/$arch
      [ -d "$dir" ] && WINEPREFIX=$dir wineserver -k 2>/dev/null
      rm -rf "$dir"
      if ! cp -al "$template" "$dir" 2>/dev/null; then
        echo "note: $template cannot be linked from $dir (another file system?); copying it"
        rm -rf "$dir"
        cp -a "$template" "$dir" || exit 1
      fi
      # Real copies of everything but the shared images.
      (cd "$template" && find . ! -type d ! -iregex "./drive_c/$shared" -print0 |
        xargs -0 -r cp -a --parents --remove-destination -t "$dir") || { echo "could not copy $template into $dir"; exit 1; }
    ) 8>"$root/$arch.lock" || exit 1
    # This wine names in the prefix the temporary folder where its server's socket is found (by the
    # device and inode of the prefix). A copy gets a folder of its own, so that a server left running
    # for a removed prefix whose inode the copy reuses can never be taken for its own.
    rm -f "$dir/wineserver"
    # The version is the one setting of its own; wine keeps it in user.reg, which no wineserver
    # has open yet.
    if [ "$version" = win11 ]; then
      set_win11 "$dir" || { echo "could not give $dir the Windows 11 identity"; exit 1; }
    else
      sed -i '/^\[Software\\\\Wine\] /,/^$/s/^"Version"="win7"$/"Version"="'"$version"'"/' "$dir/user.reg"
      grep -q -x '"Version"="'"$version"'"' "$dir/user.reg" || { echo "could not set version $version in $dir"; exit 1; }
    fi
    if [ -n "$dpi" ]; then set_dpi "$dir" "$dpi" || { echo "could not set $dpi DPI in $dir"; exit 1; }; fi
    wine --version >"$dir/.qlx-ready"
  ) 9>"$dir.lock"
}

cmd=${1:-}; shift || true
case "$cmd" in
  run)
    root=$1; shift
    export WINEPREFIX=${WINEPREFIX:-$root/default}
    if [ -z "${DISPLAY:-}" ] && [ -f "$root/display" ]; then export DISPLAY=$(cat "$root/display"); fi
    [ -f "$WINEPREFIX/.qlx-ready" ] || make_prefix "$WINEPREFIX" win64 win7 || exit 1
    exec wine "$@"
    ;;
  prefix)
    make_prefix "$1" "$2" "$3" "${4:-}"
    ;;
  templates)
    make_templates "$1"
    ;;
  check-templates)
    check_templates "$1"
    ;;
  kill)
    [ -d "$1" ] && WINEPREFIX=$1 wineserver -k 2>/dev/null
    exit 0
    ;;
  xvfb-start)
    root=$1 size=${2:-1024x768}; mkdir -p "$root"
    if [ -f "$root/xvfb.pid" ] && kill -0 "$(cat "$root/xvfb.pid")" 2>/dev/null; then exit 0; fi
    # Xvfb picks a free display number itself (-displayfd), so runs that start at once never
    # pick the same one; it writes the number once it accepts clients.
    rm -f "$root/display.fd"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$root/display.fd" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
      [ -s "$root/display.fd" ] && break
      kill -0 $pid 2>/dev/null || break
      sleep 0.1
    done
    n=$(head -n1 "$root/display.fd" 2>/dev/null)
    rm -f "$root/display.fd"
    if [ -n "$n" ] && kill -0 $pid 2>/dev/null; then
      echo $pid >"$root/xvfb.pid"; echo ":$n" >"$root/display"; exit 0
    fi
    kill $pid 2>/dev/null
    echo "could not start Xvfb"; exit 1
    ;;
  xvfb-stop)
    root=$1
    if [ -f "$root/xvfb.pid" ]; then kill "$(cat "$root/xvfb.pid")" 2>/dev/null; rm -f "$root/xvfb.pid" "$root/display"; fi
    exit 0
    ;;
  *)
    echo "usage: wine-tool.sh run|prefix|templates|check-templates|kill|xvfb-start|xvfb-stop ..."; exit 2
    ;;
esac
