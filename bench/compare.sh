#!/usr/bin/env bash
# Builds wib2 for release, makes a 256 MiB corpus from this machine's shared libraries,
# runs the benchmarks side by side (interleaved repetitions, medians) on as many cores as
# asked for (taskset) and prints every row with its ratio and whether it meets its goal.
# Usage: bench/compare.sh [cores [repetitions]]   (default: every core, 5 repetitions)
#
#   WIB2_BENCH_CPUS   the processors to pin to, as taskset -c takes them (default: the
#                     last CORES of the machine's)
#   WIB2_BENCH_BUILD  build directory      (default: build-bench in the repository)
#   WIB2_BENCH_WORK   corpus and inputs    (default: $TMPDIR/wib2-bench)
#   WIB2_BENCH_FIRST_RELEASE  a wib2-cli of the first release, for rows beside it
#                     (optional; build it from its commit in a worktree of its own)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${WIB2_BENCH_BUILD:-$ROOT/build-bench}
WORK=${WIB2_BENCH_WORK:-${TMPDIR:-/tmp}/wib2-bench}
CORES=${1:-$(nproc)}
REPETITIONS=${2:-5}
ALL_CPUS=$(nproc --all)
if ! [[ $CORES =~ ^[1-9][0-9]*$ ]] || [ "$CORES" -gt "$ALL_CPUS" ]; then
    echo "usage: bench/compare.sh [cores (1 to $ALL_CPUS) [repetitions]]" >&2
    exit 64
fi
CPUS=${WIB2_BENCH_CPUS:-$((ALL_CPUS - CORES))-$((ALL_CPUS - 1))}
PIN=(taskset -c "$CPUS")
CORPUS_SIZE=$((256 * 1024 * 1024))

say() { printf '== %s\n' "$*" >&2; }

# Tools, from Debian's packages when they are missing (as root only).
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v python3 >/dev/null || need+=(python3)
command -v taskset >/dev/null || need+=(util-linux)
command -v yara >/dev/null || need+=(yara)
[ -x /usr/bin/time ] || need+=(time)
[ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
# Hyperscan only for its comparison row (Debian builds it for amd64 alone): optional.
if [ ! -e /usr/include/hs/hs.h ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libhyperscan-dev >/dev/null 2>&1 ||
        say "no libhyperscan-dev here: the Hyperscan row is left out"
fi
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        say "installing ${need[*]}"
        apt-get update -qq >/dev/null
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null ||
            say "could not install all of ${need[*]}"
    else
        say "missing: ${need[*]} (yara is optional)"
    fi
fi

say "building (Release) in $BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWIB2_BUILD_GUI=OFF \
    -DWIB2_BUILD_TESTS=OFF -DWIB2_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --parallel 6 --target wib2-cli wib2-bench wib2-bench-inputs >/dev/null
CLI=$BUILD/cli/wib2-cli

# The corpus: the largest shared libraries of 1 to 64 MiB (so that no single one
# dominates), largest first, concatenated and cut at 256 MiB.
mkdir -p "$WORK"
CORPUS=$WORK/corpus.bin
if [ ! -f "$CORPUS" ] || [ "$(stat -c %s "$CORPUS")" != "$CORPUS_SIZE" ]; then
    say "making the corpus $CORPUS"
    mapfile -t libraries < <(find /usr/lib /usr/lib64 /lib /usr/local/lib -xdev -type f \
        -readable -name '*.so*' -size +1M -size -64M -printf '%s %p\n' 2>/dev/null |
        sort -k1,1nr -k2,2 | awk '{ print $2 }' | awk '!seen[$0]++')
    if [ ${#libraries[@]} -eq 0 ]; then
        say "no shared libraries found"
        exit 1
    fi
    # Repeated when the machine has fewer than 256 MiB of them; the loop ends when head
    # has had enough and closes the pipe.
    (while cat "${libraries[@]}"; do :; done) 2>/dev/null | head -c "$CORPUS_SIZE" >"$CORPUS" ||
        true
    if [ "$(stat -c %s "$CORPUS")" != "$CORPUS_SIZE" ]; then
        say "could not make a corpus of $CORPUS_SIZE bytes"
        exit 1
    fi
fi
MD5=$(md5sum "$CORPUS" | cut -d' ' -f1)

say "making the queries, definitions and yara rules"
"$BUILD/bench/wib2-bench-inputs" "$CORPUS" "$WORK" "$MD5"
rm -f "$WORK/rules.yarc"
if command -v yarac >/dev/null; then
    yarac -w "$WORK/rules.yar" "$WORK/rules.yarc"
fi

# A sparse 4 GiB file that begins with the corpus's first MiB, for a pattern found
# there: the rest is never needed.
SPARSE=$WORK/sparse4g.bin
if [ ! -f "$SPARSE" ]; then
    truncate -s 4G "$SPARSE"
    dd if="$CORPUS" of="$SPARSE" bs=1M count=1 conv=notrunc status=none
fi

say "checking that the 1024-entry definition gives the expected text"
"$CLI" "$WORK/def1024.wib" "$CORPUS" >"$WORK/def1024.out"
if ! cmp -s "$WORK/def1024.out" "$WORK/def1024.expected"; then
    say "wib2-cli output differs from $WORK/def1024.expected"
    exit 1
fi

FIRST=${WIB2_BENCH_FIRST_RELEASE:-}
first=()
if [ -n "$FIRST" ]; then
    first=(--first-release="$FIRST")
fi

say "running the benchmarks ($REPETITIONS interleaved repetitions) on processors $CPUS"
"${PIN[@]}" "$BUILD/bench/wib2-bench" --inputs="$WORK" --corpus="$CORPUS" --cli="$CLI" "${first[@]}" \
    --benchmark_repetitions="$REPETITIONS" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_out="$WORK/results.json" \
    --benchmark_out_format=json >"$WORK/console.txt"

# Peak resident memory of whole runs, measured by GNU time around the program itself (a
# benchmark process that spawns it would be counted with it).
peak() { { "${PIN[@]}" /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -n 1; }
{
    echo "absent $(peak "$CLI" "$WORK/absent1.wib" "$CORPUS")"
    echo "def1024 $(peak "$CLI" "$WORK/def1024.wib" "$CORPUS")"
    echo "firstmib $(peak "$CLI" "$WORK/firstmib.wib" "$SPARSE")"
    echo "check220 $(peak "$CLI" --check "$WORK/check220.wib" "$CORPUS")"
    echo "found200 $(peak "$CLI" "$WORK/found200.wib" "$CORPUS")"
    echo "found200md5 $(peak "$CLI" "$WORK/found200md5.wib" "$CORPUS")"
    echo "entries1000 $(peak "$CLI" "$WORK/entries1000.wib" "$CORPUS")"
    echo "small $(peak "$CLI" "$WORK/small.wib" "$WORK/small.bin")"
} >"$WORK/peaks.txt"

python3 - "$WORK/results.json" "$WORK/peaks.txt" "$CORES" "$CPUS" <<'EOF'
import json, sys

runs = json.load(open(sys.argv[1]))
peaks = {}
for line in open(sys.argv[2]):
    name, _, kib = line.partition(" ")
    peaks[name] = int(kib) / 1024 if kib.strip().isdigit() else None
ctx = runs["context"]
median = {}
for b in runs["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name = b["run_name"]
    for tail in ("/iterations:", "/min_time:", "/real_time", "/manual_time"):
        name = name.split(tail)[0]
    median[name] = b

def ms(name):
    b = median.get(name)
    if b is None or b.get("error_occurred"):
        return None
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale

def counter(name, key):
    b = median.get(name)
    return None if b is None else b.get(key)

def gbps(name):
    v = counter(name, "bytes_per_second")
    return None if v is None else v / 1e9

rows = []
def row(what, value, unit, target="", ok=None):
    rows.append((what, value, unit, target, ok))

def fmt(v, digits=2):
    return "n/a" if v is None else f"{v:.{digits}f}"

naive = gbps("scan/naive/windows")
for kernel in ("avx2", "sse2", "scalar"):
    window, every = gbps(f"scan/{kernel}/windows"), gbps(f"scan/{kernel}/all220")
    if every is None:
        continue
    slowest = counter(f"scan/{kernel}/all220", "slowest_GBps")
    best = kernel == "avx2" or (kernel == "sse2" and gbps("scan/avx2/all220") is None)
    row(f"scan, {kernel}: GB/s over the 220 queries", every, "GB/s", ">= 20" if best else "",
        every >= 20 if best else None)
    row(f"scan, {kernel}: slowest query of 16 MiB or more", slowest, "GB/s")
    if naive and window:
        row(f"scan, {kernel} / straightforward, 220 queries in 2 MiB windows", window / naive, "x",
            ">= 20" if best else "", window / naive >= 20 if best else None)
row("scan, straightforward (220 queries in 2 MiB windows)", naive, "GB/s")

together, apart, yara = ms("patterns220/one-pass"), ms("patterns220/one-by-one"), ms("patterns220/yara")
row("220 patterns in one pass", together, "ms")
row("220 patterns one by one", apart, "ms")
row("yara, the same 220 patterns as rules", yara, "ms")
if yara:
    row("220 patterns in one pass / yara", together / yara, "x", "<= 0.5", together / yara <= 0.5)
    row("220 patterns one by one / yara", apart / yara, "x")

for count in (25, 100, 400):
    row(f"definition's patterns, first {count}: one pass", ms(f"defpatterns/one-pass/{count}"), "ms")
    row(f"definition's patterns, first {count}: one pass, one thread",
        ms(f"defpatterns/one-pass-one-thread/{count}"), "ms")
    row(f"definition's patterns, first {count}: one by one", ms(f"defpatterns/one-by-one/{count}"), "ms")
a, b = ms("defpatterns/one-pass/25"), ms("defpatterns/one-pass/400")
if a and b:
    row("one pass: 400 patterns / 25 patterns", b / a, "x")

cli, floor = ms("whole/wib2-cli-def1024"), ms("whole/floor-cat+md5sum")
row("wib2-cli, 1024 entries with #md5", cli, "ms")
row("floor: cat + md5sum of the corpus", floor, "ms")
row("pattern phase of the 1024-entry definition", ms("phase/find-patterns-def1024"), "ms")
row("byte histogram sample", ms("histogram/sample"), "ms", "", None)
row("byte histogram sample of one FindPattern call (16 KiB)", ms("histogram/sample-16k") and ms("histogram/sample-16k") * 1e3, "us")
row("one FindPattern call, pattern found at byte 1,100", ms("find/found-at-1100") and ms("find/found-at-1100") * 1e3, "us")

md5, lib, tool = ms("md5/wib2"), ms("md5/openssl-lib"), ms("md5/openssl-cli")
row("MD5, wib2", gbps("md5/wib2") and gbps("md5/wib2") * 1e3, "MB/s")
if md5 and lib:
    row("MD5, wib2 speed / openssl (library, same process)", lib / md5, "x", ">= 0.9", lib / md5 >= 0.9)
if md5 and tool:
    row("MD5, wib2 speed / openssl md5 (command)", tool / md5, "x", ">= 0.9", tool / md5 >= 0.9)

row("load: read into new heap memory", ms("load/read-heap"), "ms")
row("load: read into new huge-page memory", ms("load/read-hugepages"), "ms")

def ratio(what, top, bottom, target=None, limit=None, of=ms):
    a, b = of(top), of(bottom)
    r = a / b if a and b else None
    row(what, r, "x", target or "", None if r is None or limit is None else r <= limit)
    return r

def cpu(name):
    return counter(name, "cpu_ms")

cores = int(sys.argv[3])
# The goals that hold at some core counts only: otherwise the row is shown, unjudged.
def goal(limit, holds=True):
    return (f"<= {limit:g}", limit) if holds else ("", None)

# The rows of everyday use, beside the first release, yara and the floors.
row("hyperscan: compile the 220 patterns, stream every match", ms("patterns220/hyperscan"), "ms")
for name, label in (("found200", "200 found patterns"), ("found200md5", "200 found patterns with #md5"),
                    ("check220", "--check, 220 patterns"), ("absent-one", "one absent pattern"),
                    ("small-1k", "a 1 KiB target")):
    now, before = ms(f"e2e/{name}/wib2-cli"), ms(f"e2e/{name}/first-release")
    row(f"end to end: {label}, wib2-cli", now, "ms")
    row(f"end to end: {label}, first release", before, "ms")
    if now and before:
        target, limit = goal(0.8) if name == "found200" else goal(1)
        row(f"end to end: {label}, wib2-cli / first release", now / before, "x", target,
            now / before <= limit)
ratio("end to end: 200 found patterns / yara", "e2e/found200/wib2-cli", "patterns220/yara",
      *goal(0.12))
row("end to end: 200 found patterns, hyperscan single-match (compiled before)",
    ms("e2e/found200/hyperscan-single-match"), "ms")
ratio("end to end: 200 found patterns / hyperscan single-match", "e2e/found200/wib2-cli",
      "e2e/found200/hyperscan-single-match", *goal(0.8, cores >= 2))
md5goal = goal(1.05) if cores == 1 else goal(1.0)
ratio("end to end: 200 found patterns with #md5 / (cat; md5sum)", "e2e/found200md5/wib2-cli",
      "whole/floor-cat+md5sum", *md5goal)
ratio("1024 entries with #md5, wib2-cli / (cat; md5sum)", "whole/wib2-cli-def1024",
      "whole/floor-cat+md5sum", *md5goal)
now, before = ms("whole/wib2-cli-def1024"), ms("whole/first-release-def1024")
if now and before:
    row("1024 entries with #md5, wib2-cli / first release", now / before, "x", "<= 1", now / before <= 1)
for count in ("10", "100", "1000"):
    row(f"end to end: {count} entries over 256 MiB, wib2-cli", ms(f"e2e/entries{count}/wib2-cli"), "ms")
    ratio(f"end to end: {count} entries / cat", f"e2e/entries{count}/wib2-cli", "e2e/absent-one/cat",
          *goal(3, cores == 1 and count == "1000"))
row("cold cache: 200 found patterns, wib2-cli", ms("e2e/cold-found200/wib2-cli"), "ms")
row("cold cache: one absent pattern, wib2-cli", ms("e2e/cold-absent-one/wib2-cli"), "ms")
row("cold cache: cat", ms("e2e/cold/cat"), "ms")
ratio("cold cache: 200 found patterns, wib2-cli / cat", "e2e/cold-found200/wib2-cli", "e2e/cold/cat")
ratio("cold cache: one absent pattern, wib2-cli / cat", "e2e/cold-absent-one/wib2-cli", "e2e/cold/cat",
      "<= 1.2", 1.2)
row("end to end: one absent pattern over 256 MiB, wib2-cli", ms("e2e/absent-one/wib2-cli"), "ms")
row("end to end: cat of the corpus", ms("e2e/absent-one/cat"), "ms")
ratio("end to end: one absent pattern, wib2-cli / cat", "e2e/absent-one/wib2-cli",
      "e2e/absent-one/cat", *goal(1.1))
row("end to end: one absent pattern, CPU time of wib2-cli", cpu("e2e/absent-one/wib2-cli"), "ms")
row("end to end: CPU time of cat", cpu("e2e/absent-one/cat"), "ms")
ratio("end to end: one absent pattern, CPU time wib2-cli / cat", "e2e/absent-one/wib2-cli",
      "e2e/absent-one/cat", *goal(1.3), of=cpu)
row("end to end: --check with the 220 patterns", ms("e2e/check220/wib2-cli"), "ms")
ratio("end to end: --check 220 patterns / yara", "e2e/check220/wib2-cli", "patterns220/yara",
      *goal(0.2))
row("end to end: pattern in the first MiB of a sparse 4 GiB file", ms("e2e/first-mib-of-4gib/wib2-cli"), "ms")
ratio("end to end: a 1 KiB target, wib2-cli / cat", "e2e/small-1k/wib2-cli", "e2e/small-1k/cat",
      *goal(1.1))
for name, label in (("firstmib", "pattern in the first MiB of 4 GiB"),
                    ("absent", "one absent pattern over 256 MiB"),
                    ("check220", "--check with the 220 patterns"),
                    ("found200", "200 found patterns"),
                    ("found200md5", "200 found patterns with #md5"),
                    ("entries1000", "1,000 entries"),
                    ("def1024", "1024 entries with #md5"),
                    ("small", "a 1 KiB target")):
    p = peaks.get(name)
    row(f"peak resident memory: {label}", p, "MiB", "<= 64", None if p is None else p <= 64)
for name, label in (("e2e/batch2000/wib2-cli", "--json --targets-from"),
                    ("e2e/batch2000/shell-loop", "a shell loop of single runs")):
    t = ms(name)
    row(f"end to end: 2,000 files of 1-200 KiB, {label}", t and 2000 / (t / 1000), "files/s")

for name, label in (("graph/chain1024", "1024 entries, reverse chain"),
                    ("graph/earlier1024", "1024 entries, each needing all earlier")):
    t = ms(name)
    row(f"graph, names, values, format: {label}", t, "ms", "< 100", None if t is None else t < 100)

# The in-memory scanner alone, one thread: cycles per byte at the processor's clock.
mhz = ctx.get("mhz_per_cpu")
mix = []
for name in sorted(n for n in median if n.startswith("cpb/")):
    rate = counter(name, "bytes_per_second")
    cpb = mhz * 1e6 / rate if rate and mhz else None
    if cpb:
        mix.append(cpb)
    row(f"scanner alone, cycles per byte: {name[4:]}", cpb, "c/B", "<= 1",
        None if cpb is None else cpb <= 1)
if mix:
    mean = 1.0
    for v in mix:
        mean *= v
    mean **= 1 / len(mix)
    row("scanner alone, cycles per byte: geometric mean of the mix", mean, "c/B", "< 0.2", mean < 0.2)

print(f"machine: {ctx.get('num_cpus')} CPUs at {ctx.get('mhz_per_cpu')} MHz, pinned to {cores} "
      f"(processors {sys.argv[4]}), "
      f"load {', '.join(f'{x:.2f}' for x in ctx.get('load_avg', []))}; "
      f"medians of {runs['benchmarks'][0].get('repetitions', '?')} interleaved repetitions")
width = max(len(r[0]) for r in rows)
print(f"{'measure':<{width}}  {'median':>10}  {'unit':<5} {'target':<7} ok")
for what, value, unit, target, ok in rows:
    mark = "" if ok is None else ("yes" if ok else "NO")
    print(f"{what:<{width}}  {fmt(value, 3 if unit == 'c/B' else 2):>10}  {unit:<5} {target:<7} {mark}")
EOF
