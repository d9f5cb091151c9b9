#!/usr/bin/env bash
# Derives the table of signature/ConfidenceCalibration.cpp from the entries of a repair
# corpus (WIB2_BENCH_ENTRIES of bench/point-releases.sh, bench/pe-builds.sh,
# bench/compiled-pairs.sh, bench/repair-report.sh), of one half only: the tuning half.
#
#   bench/calibrate-confidence.sh [--write] ENTRIES.tsv...
#
# prints the table's lines; with --write it puts them into signature/ConfidenceCalibration.cpp
# and the default threshold's confidence into signature/ConfidenceCalibration.h (the help of
# repair and docs/signatures.md quote that value too).
#
# An entry counts as right where its place (kept or repaired) is right, or, not repaired,
# where its best candidate is. Entries are counted by their score (the tenth column: the
# likeness as the ways weigh it, before calibration) in fixed bands, the places that no
# evidence contradicted apart from the candidates it did and from those in another program.
# Bands whose shares fall as the score rises are pooled (isotonic), never across the
# default threshold's score; each pooled share is taken from below (the lower end of its
# one-sided 95 % Wilson interval), then no band may exceed one above it. Entries without a
# candidate (nothing found) take no part.
set -euo pipefail
write=
[ "${1:-}" = --write ] && { write=1; shift; }
[ $# -ge 1 ] || { echo "usage: $0 [--write] ENTRIES.tsv..." >&2; exit 64; }
threshold=0.76
repo=$(cd "$(dirname "$0")/.." && pwd)
table=$(awk -F'\t' -v threshold="$threshold" '
  BEGIN {
    nb = split("0 0.4 0.5 0.6 0.7 0.76 0.85 0.9 0.95 0.995", edge, " ")
    z = 1.645
  }
  function wilson(k, n,   p, c) {
    if (n == 0) return 0
    p = k / n
    c = (p + z * z / (2 * n) - z * sqrt(p * (1 - p) / n + z * z / (4 * n * n))) / (1 + z * z / n)
    return c < 0 ? 0 : c
  }
  substr($1, 1, 1) == "T" && $9 !~ /^nothing-found/ {
    score = NF >= 10 ? $10 + 0 : $5 + 0
    right = ($3 == "not repaired") ? $7 == "1" : $6 == "1"
    if ($9 == "another-program") { pn++; pk += right; next }
    if ($9 ~ /^(neighbours-disagree|another-function-there|strings-differ|lookalikes-between-neighbours)$/) {
      cn++; ck += right; next
    }
    for (b = nb; b >= 1; b--) if (score >= edge[b]) break
    n[b]++; k[b] += right
  }
  END {
    # Pool adjacent violators (isotonic, non-decreasing), never across the threshold.
    m = 0
    for (b = 1; b <= nb; b++) {
      if (n[b] == 0) continue
      m++; bk[m] = k[b]; bn[m] = n[b]; first[m] = b; last[m] = b
      while (m > 1 && bk[m] / bn[m] < bk[m - 1] / bn[m - 1] && edge[first[m]] + 0 != threshold + 0) {
        bk[m - 1] += bk[m]; bn[m - 1] += bn[m]; last[m - 1] = last[m]; m--
      }
    }
    for (j = 1; j <= m; j++) for (b = first[j]; b <= last[j]; b++) { value[b] = wilson(bk[j], bn[j]); pooled[b] = j }
    # An empty band takes the band below it; no band exceeds one above it.
    for (b = 1; b <= nb; b++) if (!(b in value)) value[b] = b > 1 ? value[b - 1] : 0
    for (b = nb - 1; b >= 1; b--) if (value[b] > value[b + 1]) value[b] = value[b + 1]
    for (b = 1; b <= nb; b++) {
      j = pooled[b]
      printf "    {%s, %.3f}, // %d of %d right%s\n", edge[b], int(value[b] * 1000) / 1000, k[b], n[b], \
        (j && first[j] != last[j]) ? sprintf(" (pooled: %d of %d)", bk[j], bn[j]) : ""
      if (edge[b] + 0 == threshold + 0) atthreshold = int(value[b] * 1000) / 1000
      if (edge[b] + 0 < threshold + 0 && int(value[b] * 1000) / 1000 > below) below = int(value[b] * 1000) / 1000
    }
    printf "constexpr double CONTRADICTED = %.3f; // %d of %d right\n", int(wilson(ck, cn) * 1000) / 1000, ck, cn
    printf "constexpr double ANOTHER_PROGRAM = %.3f; // %d of %d right\n", int(wilson(pk, pn) * 1000) / 1000, pk, pn
    printf "constexpr double DEFAULT_MIN_CONFIDENCE = %.3f;\n", atthreshold
    if (below >= atthreshold) {
      printf "a band below the threshold reaches its confidence (%.3f): the default would loosen\n", below > "/dev/stderr"
      exit 1
    }
  }' "$@")
echo "$table"
[ -n "$write" ] || exit 0
source="$repo/signature/ConfidenceCalibration.cpp"
header="$repo/signature/ConfidenceCalibration.h"
awk -v table="$table" '
  BEGIN { n = split(table, line, "\n") }
  /^constexpr CConfidenceBand PLACE_BANDS\[\] = \{/ {
    print; for (i = 1; i <= n; i++) if (line[i] ~ /^    \{/) print line[i]; skip = 1; next
  }
  skip && /^\};/ { skip = 0 }
  skip { next }
  /^constexpr double (CONTRADICTED|ANOTHER_PROGRAM) =/ {
    split($0, word, " ")
    for (i = 1; i <= n; i++) if (index(line[i], "constexpr double " word[3] " =") == 1) print line[i]
    next
  }
  { print }' "$source" >"$source.new" && mv "$source.new" "$source"
default=$(sed -n 's/^constexpr double DEFAULT_MIN_CONFIDENCE = \(.*\);$/\1/p' <<<"$table")
sed -i "s/^constexpr double DEFAULT_MIN_CONFIDENCE = .*;$/constexpr double DEFAULT_MIN_CONFIDENCE = $default;/" "$header"
command -v clang-format >/dev/null && clang-format -i "$source" "$header"
echo "written; the default confidence is $default (cli/RepairCommand.cpp's help, README.md, docs quote it)" >&2
