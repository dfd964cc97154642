#!/usr/bin/env bash
# Makes one fault real below wine, runs the driver's faulted phase under it, takes the fault away
# and runs the recovered phase; every mount and chattr is undone on the way out.
#   fault.sh <fault> <work dir> <driver.exe>   (WINEPREFIX set; exits 77 when the machine cannot make it)
#   fault.sh undo <work dir>                   (undoes what a run that was killed left)
set -u
here=$(cd "$(dirname "$0")" && pwd)
tool=$here/../../cmake/wine-tool.sh

undo_all() { # work dir: replays its undo list, newest first
  local list=$1/undo
  [ -f "$list" ] || return 0
  tac "$list" | while IFS= read -r line; do eval "$line" || echo "could not undo: $line"; done
  rm -f "$list"
}

if [ "${1:-}" = undo ]; then
  for list in "$2"/*/undo "$2"/undo; do [ -f "$list" ] && undo_all "$(dirname "$list")"; done
  exit 0
fi

fault=$1 work=$2 driver=$3
prefix=$WINEPREFIX c=$WINEPREFIX/drive_c
mkdir -p "$work"
undo_all "$work"
trap 'undo_all "$work"' EXIT
trap 'exit 1' INT TERM
later() { printf '%s\n' "$*" >>"$work/undo"; }  # shell words, quoted with printf %q by the caller
skip() { echo "SKIP: $fault: $*"; exit 77; }
driver() { "$tool" run "$(dirname "$prefix")" "$driver" "$@"; }

# Makes a file or a directory unwritable for wine, which runs as root and would write past the
# read-only attribute: the immutable flag where the file system has it, else a read-only bind mount.
how=""
freeze() {
  if chattr +i "$1" 2>/dev/null; then
    later "$(printf 'chattr -i %q' "$1")"; how="chattr +i"; return 0
  fi
  if mount --bind "$1" "$1" 2>/dev/null; then
    later "$(printf 'umount %q' "$1")"
    if mount -o remount,bind,ro "$1" 2>/dev/null; then how="read-only bind mount"; return 0; fi
  fi
  return 1
}
drive() { # letter target: a wine drive of the test's own
  local link=$prefix/dosdevices/$1:
  [ -e "$link" ] || [ -L "$link" ] && skip "drive $1: is taken in this prefix"
  ln -s "$2" "$link" && later "$(printf 'rm -f %q' "$link")"
}

heal() { undo_all "$work"; }
case "$fault" in
  drive-full)
    mkdir -p "$work/q"
    mount -t tmpfs -o size=3m,mode=0755 qlx-faults "$work/q" 2>/dev/null ||
      skip "cannot mount a 3 MB tmpfs ($(id -un) may not mount here)"
    later "$(printf 'umount %q' "$work/q")"
    drive q "$work/q"
    echo "made: Q: is a 3 MB tmpfs; the distribution's PLAY folder holds 8 MB"
    heal() { mount -o remount,size=64m "$work/q" && echo "healed: Q: grown to 64 MB, the cut copy left on it"; }
    ;;
  dir-readonly)
    mkdir -p "$c/qlx-faults/dir-readonly/frozen"
    freeze "$c/qlx-faults/dir-readonly/frozen" || skip "neither chattr +i nor a read-only bind mount works here"
    echo "made: the install directory is read-only ($how)"
    ;;
  log-readonly)
    [ -f "$c/qlxunistall.config" ] || skip "no uninstall log to freeze"
    freeze "$c/qlxunistall.config" || skip "neither chattr +i nor a read-only bind mount works here"
    echo "made: C:\\qlxunistall.config is read-only ($how)"
    ;;
  menu-readonly)
    programs=$(driver unix-path programs) && [ -d "$programs" ] || skip "wine gave no Unix path for the Programs folder"
    rm -rf "$programs/qlx"
    freeze "$programs" || skip "neither chattr +i nor a read-only bind mount works here"
    echo "made: $programs is read-only ($how), qlx removed from it"
    ;;
  dist-readonly)
    mkdir -p "$work/r"
    if mount --bind "$c/QLX Setup" "$work/r" 2>/dev/null; then
      later "$(printf 'umount %q' "$work/r")"
      mount -o remount,bind,ro "$work/r" || skip "cannot make the bind mount read-only"
      how="read-only bind mount"
    else
      rm -rf "$work/r" && cp -r "$c/QLX Setup" "$work/r"
      chattr -R +i "$work/r" 2>/dev/null || skip "neither a read-only bind mount nor chattr +i works here"
      later "$(printf 'chattr -R -i %q' "$work/r")"
      how="chattr -R +i on a copy"
    fi
    drive r "$work/r"
    echo "made: R: is the sample distribution on a $how"
    ;;
  links)
    # Linux symbolic links, which wine shows as reparse points: to a folder as the install directory,
    # as a component folder, and one and two levels inside one.
    w=$c/qlx-faults/links
    rm -rf "$w" && mkdir -p "$w/elsewhere" "$w/other" "$w/comp" "$w/deep/PLAY" "$w/deeper/PLAY/skins" || skip "cannot lay out $w"
    echo "the user's" >"$w/elsewhere/keep.txt" && echo "the user's" >"$w/other/keep.txt"
    ln -s "$w/elsewhere" "$w/dir" && later "$(printf 'rm -f %q' "$w/dir")"
    ln -s "$w/other" "$w/comp/PLAY" && later "$(printf 'rm -f %q' "$w/comp/PLAY")"
    ln -s "$w/other" "$w/deep/PLAY/skins" && later "$(printf 'rm -f %q' "$w/deep/PLAY/skins")"
    ln -s "$w/other" "$w/deeper/PLAY/skins/blue" && later "$(printf 'rm -f %q' "$w/deeper/PLAY/skins/blue")"
    echo "made: links to folders at $w/dir, $w/comp/PLAY, $w/deep/PLAY/skins and $w/deeper/PLAY/skins/blue"
    ;;
  *) ;;  # the driver makes the others itself
esac

driver "$fault" faulted
status=$?
heal
driver "$fault" recovered || status=1
exit $status
