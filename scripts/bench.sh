#!/usr/bin/env bash
# The setup program's figures, each a ratio to something measured beside it in the same run
# (the machine is shared and noisy), the median of several runs:
#   1. the exe's bytes apart from its resources, against the 100 KB it should fit in; its imports;
#      and a linker map of what takes those bytes, by archive member, with what pulled each in,
#      and our own code (one object after link-time optimisation) by symbol;
#   2. start to the main menu being visible under wine, against a look-alike dialog program
#      (bench/: template 102 with its controls, the same manifest and skin, painted the same way)
#      and a bare skinned dialog, all started in turn by a timer inside wine (bench/startup_timer.cpp);
#   3. an unattended DVR install (/S) of a generated distribution of 5,000 files and 300 MB,
#      against cp -r of the same folders, wine's own xcopy of them (what any copy under wine
#      costs), the bare shell copy of them (the same three requests with the install's flags, in a
#      program of its own: the call the install's copy replaces) and a file-by-file CopyFileW
#      walk (the floor); the install's own held copy with its hashes in that program too, set
#      against the shell copy, and the hashing alone (read, no write); and the engine's own time
#      beyond the copies: the same /S of a distribution whose component folders hold only the
#      sample stand-ins, so that the difference of the two installs is the copying and the small install is all the rest
#      (process start, plan, checks, shortcuts, uninstall log, the progress pace), against the
#      look-alike dialog started and ended the same way, from here through wine's loader;
#   4. the exe's peak memory (VmHWM of its wine process) during that install, against the
#      look-alike dialog's while it is shown;
#   5. /VERIFY of that install (every file read back and compared with the distribution's), against
#      the install's own copying, diff -rq of the same folders on Linux, and wine's fc /b where wine's
#      fc compares at all (wine 8's is a stub, and there is no comp.exe: probed, and said so); and
#      the same /VERIFY from a folder holding the exe alone, against the install manifest, set
#      against the verify against the distribution and against the hashing alone (its floor).
# Usage: scripts/bench.sh        QLX_BENCH_RUNS=5 (runs per figure; start-ups get three times
#                                as many, QLX_BENCH_STARTUP_ROUNDS), QLX_BENCH_FILES=5000,
#                                QLX_BENCH_MB=300 (the generated distribution)
# Wine's desktop: the first window or CoInitialize of a program starts wine's desktop process in the
# prefix when none runs there, about 0.2-0.25 s of a small /S or /VERIFY, and it ends a few seconds
# after the last program. A figure that includes its start is not to be set against one that does not,
# across rows or runs: so while the install figures are taken, the look-alike dialog stays open in the
# background and keeps it up, every program run from here is watched for a start all the same (the
# notes under the table count them), and one row times the start itself: /VERIFY of the small install
# once the desktop has ended, against the same /VERIFY at once after. cp -r and diff
# run on Linux; wine's xcopy is not watched.
set -eu
cd "$(dirname "$0")/.."
runs=${QLX_BENCH_RUNS:-5}
# Starts are cheap and the noisiest figure: three times as many rounds.
startup_rounds=${QLX_BENCH_STARTUP_ROUNDS:-$((runs * 3))}
files=${QLX_BENCH_FILES:-5000}
megabytes=${QLX_BENCH_MB:-300}

scripts/deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$(nproc)" >/dev/null

build=$PWD/build/win32
root=$build/bench  # also the build folder of bench/: what this script makes goes into out/ and prefix/
out=$root/out
exe=$build/QLX_DVR_SETUP.exe
mkdir -p "$out"
# Chinese (PRC): the main menu then shows the very texts of its template, as the look-alike does.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export WINEPREFIX=$root/prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export QLX_WINE_TEMPLATES=$PWD/build/wine-templates  # the templates the tests' prefixes come from

xvfb_started=""
keeper=""
cleanup() {
  [ -n "$keeper" ] && kill "$keeper" 2>/dev/null
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
  [ -n "$xvfb_started" ] && cmake/wine-tool.sh xvfb-stop "$root"
  return 0
}
trap cleanup EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print ""; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "n/a"; else printf "%.2fx", a / b }'; }
now_ns() { date +%s%N; }

table=$out/table.txt
: >"$table"
row() { printf '%-44s %-26s %-32s %s\n' "$1" "$2" "$3" "$4" >>"$table"; }

# ---- 1. size -------------------------------------------------------------------------------
size_report=$out/size.txt
hex='function hex(s,   i, v) { s = tolower(s); for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return v }'
{
  total=$(stat -c %s "$exe")
  # .rsrc's bytes in the file: from its file offset to the next section's (or the end of the file)
  read -r rsrc_off rsrc_raw < <(i686-w64-mingw32-objdump -h "$exe" | awk -v total="$total" "$hex"'
    $1 ~ /^[0-9]+$/ { off[$1] = hex($6); name[$1] = $2; n = $1 }
    END { for (i = 0; i <= n; i++) if (name[i] == ".rsrc") { end = total
            for (j = i + 1; j <= n; j++) if (off[j] > off[i]) { end = off[j]; break }
            print off[i], end - off[i] } }')
  rest=$((total - rsrc_raw))
  echo "exe: $total bytes in the file, .rsrc $rsrc_raw of them, $rest apart from the resources"
  echo "sections:"
  i686-w64-mingw32-objdump -h "$exe" | awk "$hex"'$1 ~ /^[0-9]+$/ { printf "  %-10s %8d bytes\n", $2, hex($3) }'
  echo "imports (DLL: functions):"
  i686-w64-mingw32-objdump -p "$exe" | awk '
    /^\tDLL Name:/ { dll = $3; order[++n] = dll; next }
    dll != "" && /^\t[0-9a-f]+\t/ { count[dll]++ }
    /^$/ { dll = "" }
    END { for (i = 1; i <= n; i++) { printf "  %-16s %3d\n", order[i], count[order[i]]; t += count[order[i]] } printf "  %-16s %3d\n", "(all)", t }'
} >"$size_report"
imports=$(awk '/^  \(all\)/ { print $2 }' "$size_report")
dlls=$(awk '/^imports/ { on = 1; next } on && !/\(all\)/ { n++ } END { print n }' "$size_report")

# The exe relinked from the same objects with a linker map and its symbols kept (no -s).
map=$out/QLX_DVR_SETUP.map
link=$(grep -- ' -o QLX_DVR_SETUP.exe' "$build/CMakeFiles/QLX_DVR_SETUP.dir/link.txt")
link=${link/ -s / }
link=${link/-o QLX_DVR_SETUP.exe/-o $out/QLX_DVR_SETUP-map.exe -Wl,-Map,$map}
link=${link/-Wl,--out-implib,libQLX_DVR_SETUP.dll.a/}
(cd "$build" && export LC_ALL=C LANG=C && eval "$link")  # the map's headings in English, which the parser reads
contributors=$out/contributors.txt
awk -f bench/linker_map.awk "$map" | sort -t$'\t' -k1,1nr >"$contributors"
# bytes <TAB> symbol, biggest first; ".rdata" alone is the unnamed constants (string literals)
symbols=$out/symbols.txt
i686-w64-mingw32-nm -C -S --size-sort "$out/QLX_DVR_SETUP-map.exe" | awk "$hex"'
  $3 ~ /^[tTrRdD]$/ && $4 != ".rsrc" { name = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", name); printf "%d\t%s\n", hex($2), name }' |
  sort -t$'\t' -k1,1nr >"$symbols"
budget=$((100 * 1024))
row "exe apart from resources (target 100 KB)" "$rest B ($((rest / 1024)) KB)" "target $budget B" "$(ratio "$rest" "$budget")"
for section in .text .rdata; do
  bytes=$(awk -v s="$section" '$1 == s { print $2 }' "$size_report")
  row "  $section" "$bytes B ($((bytes / 1024)) KB)" "" ""
done
row "  imports" "$imports functions" "from $dlls DLLs" ""

# ---- the wine side: one prefix, one Xvfb, one wineserver kept up for every run ---------------
cmake/wine-tool.sh prefix "$WINEPREFIX" win64 win7
cmake/wine-tool.sh xvfb-start "$root"
xvfb_started=1
export DISPLAY=$(cat "$root/display")
wineserver -p
drive=$WINEPREFIX/drive_c
bench_c=$drive/bench
mkdir -p "$bench_c"
rm -rf "$bench_c/launcher" "$bench_c/floor" "$bench_c/bare"
cp -r "$build/sample-dist" "$bench_c/launcher"
mkdir -p "$bench_c/floor" "$bench_c/bare"
cp "$build/bench/qlx_bench_floor.exe" "$bench_c/floor/"
cp "$build/bench/qlx_bench_bare.exe" "$bench_c/bare/"
cp "$build/bench/qlx_bench_startup.exe" "$build/bench/qlx_bench_copy.exe" "$bench_c/"

# ---- 2. start-up -----------------------------------------------------------------------------
startup=$out/startup.txt
targets=('C:\bench\launcher\QLX_DVR_SETUP.exe' 'C:\bench\floor\qlx_bench_floor.exe' 'C:\bench\bare\qlx_bench_bare.exe')
wine 'C:\bench\qlx_bench_startup.exe' 1 "${targets[@]}" >/dev/null 2>&1 || true  # warm-up round
wine 'C:\bench\qlx_bench_startup.exe' "$startup_rounds" "${targets[@]}" 2>&1 | tr -d '\r' >"$startup" || true
launcher_ms=$(awk '$1 == 0 && $2 != "fail" { print $2 }' "$startup" | median)
floor_ms=$(awk '$1 == 1 && $2 != "fail" { print $2 }' "$startup" | median)
bare_ms=$(awk '$1 == 2 && $2 != "fail" { print $2 }' "$startup" | median)
if [ -n "$launcher_ms" ] && [ -n "$floor_ms" ]; then
  row "start to visible main menu (median of $startup_rounds)" "$launcher_ms ms" "look-alike dialog $floor_ms ms" "$(ratio "$launcher_ms" "$floor_ms")"
  row "" "" "bare skinned dialog $bare_ms ms" "$(ratio "$launcher_ms" "$bare_ms")"
else
  row "start to visible main menu" "n/a ($(grep -m1 fail "$startup" || echo 'no output'))" "" ""
fi

# ---- 3. and 4. install and memory ------------------------------------------------------------
# Whether wine's desktop process (explorer.exe) of this prefix runs.
desktop_up() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' ' ' 2>/dev/null <"$p/cmdline" | grep -q 'explorer\.exe' &&
      tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
# The peak resident size of the wine process that runs a program started from here, read from
# /proc while it runs (it is the process itself: wine execs its loader in place, so its command
# line is the program's); prints "<exit code> <elapsed ms> <VmHWM kB> <1 when wine's desktop
# started during the run, else 0>".
run_watched() { # dir name args...
  local dir=$1 name=$2; shift 2
  local t0 pid peak=0 hwm before=0 started=0
  desktop_up && before=1
  t0=$(now_ns)
  (cd "$dir" && exec wine "$name" "$@") >/dev/null 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    if [[ "$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")" == *"$name"* ]]; then
      hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
      [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
    fi
    sleep 0.02
  done
  local rc=0
  wait "$pid" || rc=$?
  local elapsed=$((($(now_ns) - t0) / 1000000))
  [ "$before" = 0 ] && desktop_up && started=1
  echo "$rc $elapsed $peak $started"
}

# Memory floor: the look-alike dialog, shown for 1.5 s and then closed by itself.
floor_kb=$(for _ in $(seq "$runs"); do run_watched "$bench_c/floor" qlx_bench_floor.exe 1500 | awk '{ print $3 }'; done | median)

# The distributions: the sample one with its stand-ins, and one with $files files of varied sizes,
# $megabytes MB in all, added under server\ and driver\.
tiny=$bench_c/dist-tiny
full=$bench_c/dist-full
stamp="$files files $megabytes MB $(stat -c %Y "$build/sample-dist/QLX_DVR_SETUP.exe")"
if [ "$(cat "$full/.bench-stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$tiny" "$full"
  cp -r "$build/sample-dist" "$tiny"
  cp -r "$build/sample-dist" "$full"
  # Sizes from a fixed sequence, spread over three orders of magnitude, scaled to the total.
  awk -v n="$files" -v total=$((megabytes * 1024 * 1024)) 'BEGIN {
      x = 12345
      for (i = 0; i < n; i++) { x = (x * 1103515245 + 12345) % 2147483648; w[i] = exp(7 * x / 2147483648); s += w[i] }
      for (i = 0; i < n; i++) {
        top = (i % 2) ? "server" : "driver"
        printf "%s/pack%02d/sub%d/file%04d.bin %d\n", top, i % 40, i % 3, i, int(w[i] * total / s)
      } }' | while read -r path size; do
    mkdir -p "$full/$(dirname "$path")"
    head -c "$size" /dev/urandom >"$full/$path"
  done
  echo "$stamp" >"$full/.bench-stamp"
fi
manual=document_说明文档  # the DVR component's manual folder for a Chinese system
dist_bytes=$(du -sb "$full/server" "$full/driver" "$full/$manual" | awk '{ s += $1 } END { print s }')
dist_files=$(find "$full/server" "$full/driver" "$full/$manual" -type f | wc -l)

install_dir=$bench_c/installed
unattended() { # dist-folder: one /S install into C:\bench\installed, from a clean slate
  run_watched "$1" QLX_DVR_SETUP.exe /S /COMPONENT=dvr '/DIR=C:\bench\installed' /NAME=bench \
    '/LOG=C:\bench\install.log'
}
clean_install() {
  rm -rf "$install_dir" "$drive/uninstall.exe" "$drive/qlxunistall.config" "$bench_c/install.log"
  find "$drive/users" "$drive/ProgramData" -path '*Start Menu/Programs/qlx' -prune -exec rm -rf {} + 2>/dev/null || true
  find "$drive/users" -path '*/Desktop/*.lnk' -delete 2>/dev/null || true
  sync
}
copy_dir=$bench_c/copied
# The setup program alone in a folder, without the distribution: its /VERIFY reads the install manifest.
alone=$bench_c/alone
rm -rf "$alone"; mkdir -p "$alone"
cp "$full/QLX_DVR_SETUP.exe" "$alone/"

# Whether this exe installs unattended at all: a bad component must be refused with exit code 1
# at once; a build without /S shows its main menu instead, and is ended after 20 s.
probe_rc=0
(cd "$tiny" && timeout 20 wine QLX_DVR_SETUP.exe /S /COMPONENT=none) >/dev/null 2>&1 || probe_rc=$?
if [ "$probe_rc" -ne 1 ]; then
  why="needs /S: the exe answered /S /COMPONENT=none with $([ "$probe_rc" -eq 124 ] && echo 'no exit in 20 s' || echo "exit code $probe_rc")"
  row "unattended DVR install" "n/a ($why)" "" ""
  row "engine's own time beyond the copies" "n/a (needs /S)" "" ""
  row "peak memory during the install" "n/a (needs /S)" "look-alike dialog $((floor_kb / 1024)) MB" ""
else
  results=$out/install.txt
  : >"$results"
  # Whether wine's fc compares: two files that differ must not pass in silence with exit code 0.
  printf 'a' >"$bench_c/fc-a.bin"; printf 'b' >"$bench_c/fc-b.bin"
  fc_rc=0
  fc_out=$(cd "$bench_c" && wine fc /b 'C:\bench\fc-a.bin' 'C:\bench\fc-b.bin' 2>/dev/null) || fc_rc=$?
  rm -f "$bench_c/fc-a.bin" "$bench_c/fc-b.bin"
  fc_note="wine's fc /b n/a (a stub: differing files, exit 0, no output; no comp.exe)"
  [ -n "$(printf '%s' "$fc_out" | tr -d '[:space:]')" ] || [ "$fc_rc" -ne 0 ] && fc_note=""
  # keeps wine's desktop up: no timed run below pays for its start
  keep_desktop() {
    (cd "$bench_c/floor" && exec wine qlx_bench_floor.exe 3600000) >/dev/null 2>&1 &
    keeper=$!
    for _ in $(seq 100); do desktop_up && break; sleep 0.1; done
  }
  release_desktop() {
    kill "$keeper" 2>/dev/null
    wait "$keeper" 2>/dev/null || true
    keeper=""
  }
  keep_desktop
  clean_install
  unattended "$tiny" >/dev/null  # warm-up: page cache, the prefix's first install
  for _ in $(seq "$runs"); do
    rm -rf "$copy_dir"; sync
    t0=$(now_ns)
    mkdir -p "$copy_dir" && cp -r "$full/server" "$full/driver" "$full/$manual" "$copy_dir/"
    echo "cp $((($(now_ns) - t0) / 1000000))" >>"$results"
    rm -rf "$copy_dir"; sync
    # wine's own copy of the same folders: one cmd.exe running xcopy for each of them
    t0=$(now_ns)
    (cd "$full" && wine cmd /c "xcopy /E /I /Q /Y server C:\\bench\\copied\\server && xcopy /E /I /Q /Y driver C:\\bench\\copied\\driver && xcopy /E /I /Q /Y $manual C:\\bench\\copied\\$manual") >/dev/null 2>&1 \
      && echo "xcopy $((($(now_ns) - t0) / 1000000)) $(find "$copy_dir" -type f | wc -l)" >>"$results"
    rm -rf "$copy_dir"; sync
    # the bare shell copy, the CopyFileW walk and the install's own held copy (each file hashed as it
    # is copied) of the same folders, each a program of its own; then the hashing alone, nothing written
    for how in shell walk held; do
      echo "$how $(run_watched "$full" 'C:\bench\qlx_bench_copy.exe' $how 'C:\bench\copied' server driver "$manual") $(find "$copy_dir" -type f | wc -l)" >>"$results"
      rm -rf "$copy_dir"; sync
    done
    echo "hash $(run_watched "$full" 'C:\bench\qlx_bench_copy.exe' hash server driver "$manual")" >>"$results"
    echo "floorstart $(run_watched "$bench_c/floor" qlx_bench_floor.exe 1)" >>"$results"
    clean_install
    # the files of the three folders (the install directory holds the manifest beside them)
    echo "full $(unattended "$full") $(cd "$install_dir" && find server driver "$manual" -type f | wc -l)" >>"$results"
    echo "verify $(run_watched "$full" QLX_DVR_SETUP.exe /VERIFY /COMPONENT=dvr '/DIR=C:\bench\installed' /NAME=bench)" >>"$results"
    # the same /VERIFY from a folder that holds the exe alone: against the install manifest
    echo "alone $(run_watched "$alone" QLX_DVR_SETUP.exe /VERIFY /COMPONENT=dvr '/DIR=C:\bench\installed' /NAME=bench)" >>"$results"
    t0=$(now_ns)
    diff_rc=0
    for folder in server driver "$manual"; do diff -rq "$full/$folder" "$install_dir/$folder" >/dev/null || diff_rc=1; done
    echo "diff $diff_rc $((($(now_ns) - t0) / 1000000))" >>"$results"
    if [ -z "$fc_note" ]; then
      # wine's fc, one run of it per file, from one cmd.exe
      (cd "$full" && find server driver "$manual" -type f | sed 's|/|\\|g' |
        awk '{ printf "fc /b \"%s\" \"C:\\bench\\installed\\%s\" >nul\r\n", $0, $0 }' >"$bench_c/fc-all.cmd")
      t0=$(now_ns)
      (cd "$full" && wine cmd /c 'C:\bench\fc-all.cmd') >/dev/null 2>&1 && echo "fc $((($(now_ns) - t0) / 1000000))" >>"$results"
    fi
    clean_install
    echo "tiny $(unattended "$tiny")" >>"$results"
    # wine's desktop start itself: /VERIFY of the small install once no desktop runs, then again at
    # once, while it still runs
    release_desktop
    for _ in $(seq 150); do desktop_up || break; sleep 0.1; done
    if ! desktop_up; then
      echo "cold $(run_watched "$tiny" QLX_DVR_SETUP.exe /VERIFY /COMPONENT=dvr '/DIR=C:\bench\installed' /NAME=bench)" >>"$results"
      echo "warm $(run_watched "$tiny" QLX_DVR_SETUP.exe /VERIFY /COMPONENT=dvr '/DIR=C:\bench\installed' /NAME=bench)" >>"$results"
    fi
    keep_desktop
  done
  release_desktop
  clean_install
  failed=$(awk '($1 == "full" || $1 == "tiny") && $2 != 0 { print $1 " exit " $2 }' "$results" | sort -u | tr '\n' ' ')
  cp_ms=$(awk '$1 == "cp" { print $2 }' "$results" | median)
  xcopy_ms=$(awk -v n="$dist_files" '$1 == "xcopy" && $3 == n { print $2 }' "$results" | median)
  full_ms=$(awk '$1 == "full" && $2 == 0 { print $3 }' "$results" | median)
  tiny_ms=$(awk '$1 == "tiny" && $2 == 0 { print $3 }' "$results" | median)
  full_kb=$(awk '$1 == "full" && $2 == 0 { print $4 }' "$results" | median)
  # every file of the three folders must have landed; a short install would flatter the figure
  short=$(awk -v n="$dist_files" '$1 == "full" && $6 != n { print $6 }' "$results" | sort -u | tr '\n' ' ')
  # the own programs' copies count only when they exited 0 with every file there
  shell_ms=$(awk -v n="$dist_files" '$1 == "shell" && $2 == 0 && $6 == n { print $3 }' "$results" | median)
  walk_ms=$(awk -v n="$dist_files" '$1 == "walk" && $2 == 0 && $6 == n { print $3 }' "$results" | median)
  held_ms=$(awk -v n="$dist_files" '$1 == "held" && $2 == 0 && $6 == n { print $3 }' "$results" | median)
  hash_ms=$(awk '$1 == "hash" && $2 == 0 { print $3 }' "$results" | median)
  own_bad=$(awk -v n="$dist_files" '($1 == "held" && ($2 != 0 || $6 != n)) || ($1 == "hash" && $2 != 0) { print $1 " exit " $2 }' "$results" | sort -u | tr '\n' ' ')
  floorstart_ms=$(awk '$1 == "floorstart" && $2 == 0 { print $3 }' "$results" | median)
  # only the pairs where the first run started the desktop and the second found it up; the start is
  # the median of each pair's difference
  pairs() { awk '$1 == "cold" { c = ($2 == 0 && $5 == 1) ? $3 : ""; next }
                 $1 == "warm" && c != "" && $2 == 0 && $5 == 0 { print c, $3; c = "" }' "$results"; }
  cold_ms=$(pairs | awk '{ print $1 }' | median)
  warm_ms=$(pairs | awk '{ print $2 }' | median)
  desktop_ms=$(pairs | awk '{ print $1 - $2 }' | median)
  # in how many runs of each kind wine's desktop started: "<started>/<runs>"
  desktop() { awk -v k="$1" '$1 == k { n++; s += $5 } END { printf "%d/%d", s, n }' "$results"; }
  [ -n "$short" ] && failed="$failed installed ${short}of $dist_files files"
  if [ -n "$failed" ]; then
    row "unattended DVR install" "failed: $failed" "" ""
  fi
  if [ -n "$full_ms" ]; then
    row "unattended DVR install, $dist_files files" "/S $full_ms ms" "cp -r $cp_ms ms ($((dist_bytes / 1048576)) MB)" "$(ratio "$full_ms" "$cp_ms")"
    row "" "" "wine's xcopy /E ${xcopy_ms:-n/a} ms" "$(ratio "$full_ms" "$xcopy_ms")"
    row "" "" "bare shell copy ${shell_ms:-n/a} ms" "$(ratio "$full_ms" "$shell_ms")"
    row "" "" "CopyFileW walk ${walk_ms:-n/a} ms" "$(ratio "$full_ms" "$walk_ms")"
    row "  bare shell copy (own program)" "${shell_ms:-n/a} ms" "CopyFileW walk ${walk_ms:-n/a} ms" "$(ratio "$shell_ms" "$walk_ms")"
    # the install's copy against the call it replaces, alike: each a program of its own, the same folders
    row "  our held copy with hashes (own program)" "${held_ms:-n/a} ms" "bare shell copy ${shell_ms:-n/a} ms" "$(ratio "$held_ms" "$shell_ms") (goal <= 0.6x)"
    row "" "" "CopyFileW walk ${walk_ms:-n/a} ms" "$(ratio "$held_ms" "$walk_ms")"
    row "  its hashing alone (read, no write)" "${hash_ms:-n/a} ms" "held copy ${held_ms:-n/a} ms" "$(ratio "$hash_ms" "$held_ms")"
    [ -n "$own_bad" ] && row "  held copy or hashing" "failed: $own_bad" "" ""
    copying=$(awk -v a="$full_ms" -v b="$tiny_ms" 'BEGIN { print a - b }')
    row "  its copying (/S full - /S tiny)" "$copying ms" "cp -r $cp_ms ms" "$(ratio "$copying" "$cp_ms")"
    row "" "" "wine's xcopy /E ${xcopy_ms:-n/a} ms" "$(ratio "$copying" "$xcopy_ms")"
    row "engine's own time beyond the copies" "/S tiny $tiny_ms ms" "look-alike, started alike ${floorstart_ms:-n/a} ms" "$(ratio "$tiny_ms" "$floorstart_ms")"
    if [ -n "$cold_ms" ] && [ -n "$warm_ms" ]; then
      row "wine's desktop start (/VERIFY, small install)" "none running $cold_ms ms" "already running $warm_ms ms" "+$desktop_ms ms"
    else
      row "wine's desktop start" "n/a (the desktop did not end, or did not start)" "" ""
    fi
    row "peak memory during the install (VmHWM)" "$((full_kb / 1024)) MB" "look-alike dialog $((floor_kb / 1024)) MB" "$(ratio "$full_kb" "$floor_kb")"
    # /VERIFY must find the fresh install as planned (exit code 0), or its time says nothing.
    verify_ms=$(awk '$1 == "verify" && $2 == 0 { print $3 }' "$results" | median)
    verify_bad=$(awk '$1 == "verify" && $2 != 0 { print "exit " $2 }' "$results" | sort -u | tr '\n' ' ')
    diff_ms=$(awk '$1 == "diff" && $2 == 0 { print $3 }' "$results" | median)
    fc_ms=$(awk '$1 == "fc" { print $2 }' "$results" | median)
    if [ -n "$verify_ms" ] && [ -z "$verify_bad" ]; then
      row "/VERIFY of that install, $dist_files files" "$verify_ms ms" "its copying $copying ms" "$(ratio "$verify_ms" "$copying")"
      row "" "" "diff -rq (Linux) ${diff_ms:-n/a} ms" "$(ratio "$verify_ms" "$diff_ms")"
      if [ -n "$fc_note" ]; then row "" "" "$fc_note" ""; else row "" "" "wine's fc /b ${fc_ms:-n/a} ms" "$(ratio "$verify_ms" "$fc_ms")"; fi
    else
      row "/VERIFY of that install" "failed: ${verify_bad:-no run}" "" ""
    fi
    # /VERIFY without the distribution must find the same install as planned from its manifest alone.
    alone_ms=$(awk '$1 == "alone" && $2 == 0 { print $3 }' "$results" | median)
    alone_bad=$(awk '$1 == "alone" && $2 != 0 { print "exit " $2 }' "$results" | sort -u | tr '\n' ' ')
    if [ -n "$alone_ms" ] && [ -z "$alone_bad" ]; then
      row "/VERIFY against the manifest (exe alone)" "$alone_ms ms" "against the distribution ${verify_ms:-n/a} ms" "$(ratio "$alone_ms" "$verify_ms") (goal <= 0.7x)"
      # its floor: the same bytes read and hashed in a program of its own, nothing judged
      row "" "" "hashing alone ${hash_ms:-n/a} ms" "$(ratio "$alone_ms" "$hash_ms")"
    else
      row "/VERIFY against the manifest" "failed: ${alone_bad:-no run}" "" ""
    fi
  fi
fi

# ---- the report --------------------------------------------------------------------------------
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
echo
echo "machine: $(nproc) cores, ${cpu:-unknown CPU}, $(wine --version), $(uname -sr)"
echo "runs per figure: $runs, start-ups $startup_rounds (medians); each ratio is measured side by side in this run"
echo
printf '%-44s %-26s %-32s %s\n' "figure" "measured" "against" "ratio"
cat "$table"
echo
echo "timed the same way, each from here with wine's loader included: the install, both /VERIFYs, the shell copy, the walk,"
echo "the held copy, the hashing and the look-alike's \"started alike\"; cp -r and diff on Linux; the start-up rows from"
echo "CreateProcessW inside wine. The held copy and the hashing are the install's own code (services/) in bench/copy_floor.cpp:"
echo "the held copy makes and holds each folder, checks each handle, writes every file and hashes it in the same loop;"
echo "the hashing reads and hashes the distribution's files, writes nothing. /S includes its plan, checks, shortcuts, manifest"
echo "and uninstall log beside the copy (the \"engine's own time\" row). /VERIFY against the distribution reads both sides;"
echo "against the manifest (the exe alone in a folder) it reads and hashes the installed files only."
if [ -n "${results:-}" ] && [ -s "$results" ]; then
  echo "runs in which wine's desktop process started (its start, 0.2-0.25 s, is then in the figure):"
  echo "  /S full $(desktop full), /S tiny $(desktop tiny), /VERIFY $(desktop verify), shell copy $(desktop shell)," \
       "walk $(desktop walk), held copy $(desktop held), hashing $(desktop hash), /VERIFY against the manifest $(desktop alone),"
  echo "  look-alike started alike $(desktop floorstart); cp -r and diff run on Linux, xcopy is not watched"
fi
echo
cat "$size_report"
echo
echo "biggest contributors (linker map $map, by archive member; bytes outside .rsrc/.bss):"
awk -F'\t' '{ g[$2] += $1; t += $1 } END { for (k in g) printf "  %-10s %7d\n", k, g[k]; printf "  %-10s %7d\n", "(all)", t }' "$contributors" | sort -k2,2nr
echo
head -n 20 "$contributors" | awk -F'\t' '{ printf "  %6d  %-46s %s\n", $1, $3, ($2 == "product" || $4 == "" ? "" : "<- " $4) }'
echo
echo "biggest symbols (nm of the relinked exe, each up to the next symbol; .rdata: unnamed constants, the string literals):"
head -n 20 "$symbols" | awk -F'\t' '{ printf "  %6d  %s\n", $1, substr($2, 1, 110) }'
echo
echo "raw: $startup, ${results:-no install runs}, $contributors, $symbols"
