#!/usr/bin/env bash
# Repairs a definition across two builds of wib2-cli itself, made from two commits of
# this repository: patterns are made with "wib2-cli make" for COUNT random functions of
# the old build (fixed seed), "wib2-cli repair" takes them to the new build, and each
# entry is judged against the new build's symbol table (nm). Each OTHER_PROGRAM (an
# unrelated program, e.g. /usr/bin/cmake) is repaired with the same definition too: every
# place found there is wrong, and is listed with its function and confidence.
#
#   bench/repair-report.sh REPAIR_CLI OLD_COMMIT NEW_COMMIT [COUNT [OTHER_PROGRAM...]]
#   bench/repair-report.sh REPAIR_CLI OLD_FILE NEW_FILE [COUNT [OTHER_PROGRAM...]]
#
# REPAIR_CLI is the wib2-cli that makes and repairs (e.g. build/cli/wib2-cli). In place of
# two commits it takes two builds of any ELF program or library, such as two point
# releases of a Debian package (bench/point-releases.sh fetches some); a stripped library
# is judged by its dynamic symbol table, so only its exported functions are sampled.
set -euo pipefail
cli=$(realpath "${1:?wib2-cli to repair with}")
old_commit=${2:?old commit}
new_commit=${3:?new commit}
count=${4:-200}
shift $(($# < 4 ? $# : 4))
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# WIB2_BENCH_BUILDS names a folder that keeps the wib2-cli of each commit between runs.
keep=${WIB2_BENCH_BUILDS:-}
for side in old new; do
  commit=$old_commit
  [ "$side" = new ] && commit=$new_commit
  # A name that moves (HEAD, main) is kept under the commit it names now.
  [ -f "$commit" ] || commit=$(git -C "$repo" rev-parse --short "$commit^{commit}")
  if [ -f "$commit" ]; then
    cp "$commit" "$work/$side.bin"
  elif [ -n "$keep" ] && [ -f "$keep/$commit.bin" ]; then
    cp "$keep/$commit.bin" "$work/$side.bin"
  else
    mkdir -p "$work/$side"
    git -C "$repo" archive "$commit" | tar -x -C "$work/$side"
    cmake -S "$work/$side" -B "$work/$side/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DWIB2_BUILD_GUI=OFF -DWIB2_BUILD_TESTS=OFF >/dev/null
    cmake --build "$work/$side/build" --target wib2-cli -j "${WIB2_BENCH_JOBS:-6}" >/dev/null
    cp "$work/$side/build/cli/wib2-cli" "$work/$side.bin"
    if [ -n "$keep" ]; then
      mkdir -p "$keep"
      cp "$work/$side.bin" "$keep/$commit.bin"
    fi
  fi
  symbols=(--defined-only)
  [ -n "$(nm "${symbols[@]}" "$work/$side.bin" 2>/dev/null | head -n 1)" ] || symbols+=(--dynamic)
  # Section symbols (".text$name", PE) name sections, not functions.
  nm "${symbols[@]}" "$work/$side.bin" | awk '$2 ~ /^[Tt]$/ && $3 !~ /^\./ {print $3, $1}' | sort |
    while read -r name hex; do echo "$name $hex $((16#$hex))"; done >"$work/$side.nm"
done

# Functions with one symbol of their name in each build, COUNT of them at random.
join <(awk '{print $1}' "$work/old.nm" | uniq -u) <(awk '{print $1}' "$work/new.nm" | uniq -u) |
  shuf -n "$count" --random-source=<(yes) >"$work/names"
definition="$work/old.wib"
: >"$definition"
made=0
while read -r name; do
  va=$(awk -v n="$name" '$1 == n {print $2; exit}' "$work/old.nm")
  entry=F$made
  out=$("$cli" make --name "$entry" "$work/old.bin" "va:0x$va" 2>/dev/null) || continue
  # Entries that are one PATTERN, or a pattern that starts before the value and the value
  # (NAME_Match, NAME = NAME_Match+k); repair rewrites VALUE lines.
  if grep -q "^\[${entry}_" <<<"$out"; then
    [ "$(grep -c '^\[' <<<"$out")" = 2 ] && grep -q "^\[${entry}_Match\]" <<<"$out" || continue
  fi
  grep -v '^;' <<<"$out" | sed 's/\r*$/\r/' >>"$definition"
  echo "$entry $name" >>"$work/entries"
  made=$((made + 1))
done <"$work/names"
printf '[FORMAT]\r\nF0=(F0:X)\r\n.\r\n' >>"$definition"

status=0
start=$(date +%s.%N)
"$cli" repair --json "$definition" "$work/old.bin" "$work/new.bin" >"$work/report.json" || status=$?
end=$(date +%s.%N)

# Judge each entry: its new offset against the symbol (offsets in .text equal VAs less
# the difference between the section's address and its file offset; objdump reads the
# section table of ELF and PE alike).
objdump=objdump
[ "$(head -c 2 "$work/new.bin")" = MZ ] && command -v x86_64-w64-mingw32-objdump >/dev/null &&
  objdump=x86_64-w64-mingw32-objdump
read -r text_va text_offset < <("$objdump" -h "$work/new.bin" |
  awk '$2 == ".text" {print $4, $6; exit}')
text_delta=$((16#$text_va - 16#$text_offset))
entries_out=${WIB2_BENCH_ENTRIES:-/dev/null}
awk -v delta="$text_delta" -v out="$entries_out" -v label="${WIB2_BENCH_LABEL:-$old_commit->$new_commit}" '
  function field(line, key,   head, v) {
    head = "\"" key "\":"
    if (!match(line, head "(\"[^\"]*\"|[^,}]*)")) return ""
    v = substr(line, RSTART + length(head), RLENGTH - length(head))
    gsub(/"/, "", v)
    return v
  }
  FNR == NR && FILENAME ~ /entries$/ {name[$1] = $2; order[++n] = $1; next}
  FILENAME ~ /new.nm$/ {va[$1] = $3; next}
  {line[field($0, "name")] = $0}
  END {
    for (k = 1; k <= n; k++) {
      e = order[k]
      # An entry whose pattern starts before its value is judged by its value, with the
      # status of its pattern.
      p = (e "_Match") in line ? e "_Match" : e
      s = field(line[p], "status"); m = field(line[p], "method"); conf = field(line[p], "confidence")
      c = field(line[p], "candidate")
      o = p == e ? field(line[e], "new_offset") : field(line[e], "new_value")
      if (p != e && c != "null") c = c + (field(line[e], "old_value") - field(line[p], "old_value"))
      want = va[name[e]] - delta
      right = (s == "not repaired") ? "-" : (o != "null" && o + 0 == want ? 1 : 0)
      best = (c != "null" && c + 0 == want) ? 1 : 0
      gsub(/ /, "_", m)
      why = field(line[p], "refusal")
      score = field(line[p], "score")
      printf "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", label, name[e], s, m, conf, right, best, (p != e), why == "" ? "-" : why, score == "" ? "-" : score >> out
      total++
      if (s == "kept") { kept++; if (right == 1) keptok++; else { keptbad++; bad = 1 } }
      else if (s == "repaired") { rep++; if (right == 1) repok++; else { repbad++; bad = 1 } }
      else { nr++; if (best) nrgood++ }
      if (bad) printf "wrong: %s (%s, %s, %s), %+d bytes from it\n", name[e], s, m, conf, o - want > "/dev/stderr"
      bad = 0
    }
    printf "entries: %d (kept %d, repaired %d, not repaired %d)\n", total, kept, rep, nr
    printf "kept at the right function: %d, kept elsewhere: %d\n", keptok, keptbad
    printf "repaired to the right function: %d, repaired wrongly: %d\n", repok, repbad
    printf "not repaired, best candidate right: %d\n", nrgood
    printf "correct: %.1f %%, wrong: %.1f %%\n", 100 * (keptok + repok) / total, 100 * (keptbad + repbad) / total
  }' "$work/entries" "$work/new.nm" "$work/report.json"
echo "repair exit status: $status, time: $(echo "$end - $start" | bc) s"

# The same definition against unrelated programs: each entry kept or repaired there.
for other in "$@"; do
  other=$(realpath "$other")
  status=0
  start=$(date +%s.%N)
  "$cli" repair --json "$definition" "$work/old.bin" "$other" >"$work/other.json" || status=$?
  end=$(date +%s.%N)
  echo "against $other:"
  awk '
    FNR == NR {name[$1] = $2; order[++n] = $1; next}
    {match($0, /"name":"[^"]*"/); line[substr($0, RSTART + 8, RLENGTH - 9)] = $0}
    END {
      for (k = 1; k <= n; k++) {
        e = order[k]
        # An entry whose pattern starts before its value: its pattern says.
        p = (e "_Match") in line ? e "_Match" : e
        $0 = line[p]
        match($0, /"status":"[^"]*"/); s = substr($0, RSTART + 10, RLENGTH - 11)
        match($0, /"method":"[^"]*"/); m = substr($0, RSTART + 10, RLENGTH - 11)
        match($0, /"confidence":[0-9.]*/); c = substr($0, RSTART + 13, RLENGTH - 13)
        total++
        if (s == "not repaired") continue
        found++
        printf "  %s %s %s %s\n", s, m, c, name[e]
      }
      printf "  entries: %d, kept or repaired: %d\n", total, found
    }
  ' "$work/entries" "$work/other.json"
  echo "  repair exit status: $status, time: $(echo "$end - $start" | bc) s"
done
