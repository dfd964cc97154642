# Reads a GNU ld map of the setup program (-Wl,-Map) and prints one line per object that ended
# up in the image: bytes <TAB> group <TAB> object <TAB> what pulled it in (for archive members).
# With link-time optimisation our own code arrives as one object made at link time.
# Only the part after "Linker script and memory map" holds what --gc-sections kept; with
# -ffunction-sections an input section's name stands alone on its line and its address and size
# on the next. .rsrc (the resources), .bss (no bytes in the file) and debug sections are left out.
function hex(s,   i, v) {
  v = 0; s = tolower(substr(s, 3))
  for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
  return v
}
function short(path) {
  if (path == "dll stuff") return "(linker: relocations, import tables)"
  if (path ~ /\.ltrans[0-9]*\.ltrans\.o$/) return "(our code, optimised at link time as one unit)"
  sub(/.*\//, "", path); gsub(/lib32_lib[a-z0-9]+(_[a-z]+)?_a-/, "", path)
  return path
}
function group(path) {
  if (path == "dll stuff") return "linker"
  if (path !~ /^\// || path ~ /\.ltrans[0-9]*\.ltrans\.o$/) return "product"
  if (path ~ /\/libqlx_[a-z_]+\.a\(/) return "product"  # the process entry, linked by its full path
  if (path ~ /libstdc\+\+\.a/) return "libstdc++"
  if (path ~ /libgcc(_eh)?\.a/) return "libgcc"
  if (path ~ /libmingw(32|ex)\.a|crt2u?\.o|crtbegin|crtend/) return "mingw-crt"
  return "imports"
}
function add(size, file,   v, m) {
  v = hex(size)
  if (v == 0 || out ~ /^\.(debug|rsrc|stab|bss)/ || out == "" || out == "/DISCARD/") return
  m = short(file); bytes[m] += v; grp[m] = group(file)
}
/^Archive member included/ { why_on = 1; next }
/^(Discarded input sections|Memory Configuration|Allocating common symbols)/ { why_on = 0 }
why_on && /^[^ ]/ {
  member = $0; reason = ""
  if (match(member, /[ \t][ \t]+[^ \t]/)) { reason = substr(member, RSTART); member = substr(member, 1, RSTART - 1) }
  member = short(member)
  if (reason != "") { sub(/^[ \t]+/, "", reason); pulled[member] = reason; member = "" }
  next
}
why_on && /^[ \t]/ && member != "" {
  reason = $0; sub(/^[ \t]+/, "", reason); pulled[member] = reason; member = ""; next
}
/^Linker script and memory map/ { on = 1; next }
!on { next }
/^[^ ]/ { split($0, h, " "); out = h[1]; pending = ""; next }
pending != "" {
  if (split($0, f, " ") >= 3 && f[1] ~ /^0x/ && f[2] ~ /^0x/) { file = $0; sub(/^[ \t]+0x[0-9a-f]+[ \t]+0x[0-9a-f]+[ \t]+/, "", file); add(f[2], file) }
  pending = ""; next
}
/^ [^ *]/ {
  n = split($0, f, " ")
  if (n == 1) { pending = f[1]; next }
  if (n >= 4 && f[2] ~ /^0x/ && f[3] ~ /^0x/) { file = $0; sub(/^ [^ ]+[ \t]+0x[0-9a-f]+[ \t]+0x[0-9a-f]+[ \t]+/, "", file); add(f[3], file) }
}
END {
  for (m in bytes) {
    why = ""
    if (m in pulled) {
      why = pulled[m]
      # "file (symbol)": the file shortened like the members, the symbol cut to a readable length
      if (match(why, / \(/)) why = short(substr(why, 1, RSTART - 1)) " " substr(why, RSTART + 1)
      if (length(why) > 110) why = substr(why, 1, 107) "..."
    }
    printf "%d\t%s\t%s\t%s\n", bytes[m], grp[m], m, why
  }
}
