#!/usr/bin/env bash
# The tables of the repair corpus from the entries that bench/point-releases.sh and
# bench/repair-report.sh append to WIB2_BENCH_ENTRIES (one line an entry: half and pair,
# function, status, method, confidence, whether its new place is right, whether its best
# candidate is right, whether its pattern starts before its value, the refusal's code, the
# score the confidence is calibrated from):
#
#   bench/corpus-tables.sh ENTRIES.tsv
#
# Per pair: entries, right, wrong, refused; the entries an update broke (whose old
# pattern no longer gives the place: every entry not kept) and how many of those were
# repaired right. Per half the same summed, and the confidence of every best candidate
# against the share of them that is right (the place itself where repair gave one), and of
# the places repair gave (kept or repaired): one row per confidence the calibration gives
# (signature/ConfidenceCalibration.cpp), each band of its table.
set -euo pipefail
entries=${1:?entries file}
awk -F'\t' '
  {
    split($1, head, " "); half = head[1]; pair = substr($1, length(half) + 2)
    if (!(pair in seen)) { seen[pair] = 1; pairs[++np] = pair; halfof[pair] = half }
    n[pair]++; N[half]++
    if ($6 == "1") { ok[pair]++; OK[half]++ }
    if ($6 == "0") { bad[pair]++; BAD[half]++ }
    if ($3 == "not repaired") { ref[pair]++; REF[half]++ }
    if ($3 != "kept") {
      broke[pair]++; BROKE[half]++
      if ($6 == "1") { fixed[pair]++; FIXED[half]++ }
    }
    if ($3 != "not repaired" || $7 == "1" || $5 + 0 > 0) {
      b = sprintf("%.3f", $5 + 0); bands[b] = 1
      band[half, b]++; if ($3 == "not repaired" ? $7 == "1" : $6 == "1") bandok[half, b]++
      if ($3 != "not repaired") { given[half, b]++; if ($6 == "1") givenok[half, b]++ }
    }
  }
  function pct(a, b) { return b ? sprintf("%.1f %%", 100 * a / b) : "-" }
  END {
    print "| half | pair | entries | right | wrong | refused | broken by the update | of those repaired right |"
    print "|---|---|---|---|---|---|---|---|"
    for (i = 1; i <= np; i++) {
      p = pairs[i]
      printf "| %s | %s | %d | %d (%s) | %d | %d | %d | %d (%s) |\n", halfof[p] == "T" ? "tuning" : "held-out", p, n[p], ok[p], pct(ok[p], n[p]), bad[p], ref[p], broke[p], fixed[p], pct(fixed[p], broke[p])
    }
    print ""
    print "| half | entries | right | wrong | refused | broken by the update | of those repaired right |"
    print "|---|---|---|---|---|---|---|"
    for (h in N)
      printf "| %s | %d | %d (%s) | %d | %d | %d | %d (%s) |\n", h == "T" ? "tuning" : "held-out", N[h], OK[h], pct(OK[h], N[h]), BAD[h], REF[h], BROKE[h], FIXED[h], pct(FIXED[h], BROKE[h])
    print ""
    nb = 0
    for (b in bands) order[++nb] = b
    for (i = 2; i <= nb; i++) for (j = i; j > 1 && order[j] + 0 < order[j - 1] + 0; j--) { t = order[j]; order[j] = order[j - 1]; order[j - 1] = t }
    print "| confidence | tuning: best candidates | right | places given | right | held-out: best candidates | right | places given | right |"
    print "|---|---|---|---|---|---|---|---|---|"
    for (i = 1; i <= nb; i++) {
      b = order[i]
      printf "| %s | %d | %s | %d | %s | %d | %s | %d | %s |\n", b, band["T", b], pct(bandok["T", b], band["T", b]), given["T", b], pct(givenok["T", b], given["T", b]), band["H", b], pct(bandok["H", b], band["H", b]), given["H", b], pct(givenok["H", b], given["H", b])
    }
  }' "$entries"
