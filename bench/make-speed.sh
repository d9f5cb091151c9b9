#!/usr/bin/env bash
# make's speed and memory side by side with another build of wib2-cli (the build before),
# one pattern per run, interleaved repetitions, pinned to 1, 2 and 4 cores (taskset); each
# row is the median over every address and repetition, and the ratio of the medians.
# Usage: bench/make-speed.sh BEFORE_CLI AFTER_CLI TARGET [ADDRESS_COUNT [REPETITIONS]]
#   The addresses are the targets of rel32 calls inside the target's code (function
#   starts), picked with a fixed seed; the goal is 50 ms and 64 MB per pattern.
set -euo pipefail
before=$1 after=$2 target=$3 count=${4:-10} repetitions=${5:-5}
[ -x /usr/bin/time ] || { echo "make-speed.sh: needs /usr/bin/time (Debian package time)" >&2; exit 1; }
addresses=$(python3 - "$target" "$count" <<'PY'
import random, struct, sys
path, count = sys.argv[1], int(sys.argv[2])
data = open(path, 'rb').read()
spans = []  # (file offset, size) of code
if data[:2] == b'MZ':
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    n = struct.unpack_from('<H', data, pe + 6)[0]
    table = pe + 24 + struct.unpack_from('<H', data, pe + 20)[0]
    for i in range(n):
        _, _, size, offset = struct.unpack_from('<IIII', data, table + 40 * i + 8)
        if struct.unpack_from('<I', data, table + 40 * i + 36)[0] & 0x20000000:
            spans.append((offset, size))
elif data[:4] == b'\x7fELF' and data[4] == 2:
    phoff = struct.unpack_from('<Q', data, 0x20)[0]
    size, n = struct.unpack_from('<HH', data, 0x36)
    for i in range(n):
        kind, flags, offset, _, _, filesz = struct.unpack_from('<IIQQQQ', data, phoff + i * size)
        if kind == 1 and flags & 1:
            spans.append((offset, filesz))
starts = set()
for offset, size in spans:
    for p in range(offset, offset + size - 5):
        if data[p] == 0xE8:
            t = p + 5 + struct.unpack_from('<i', data, p + 1)[0]
            if offset <= t < offset + size:
                starts.add(t)
random.seed(12345)
print(' '.join('0x%X' % a for a in random.sample(sorted(starts), min(count, len(starts)))))
PY
)
memory=$(mktemp)
trap 'rm -f "$memory"' EXIT
run() { # cpus cli address: prints "microseconds kilobytes"
    local start end
    start=$(date +%s%N)
    taskset -c "$1" /usr/bin/time -o "$memory" -f '%M' "$2" make -q "$target" "$3" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000 )) $(tail -1 "$memory")"
}
printf '%-6s %12s %12s %7s %12s %12s\n' cores "before ms" "after ms" ratio "before MB" "after MB"
for cores in 1 2 4; do
    cpus=0-$((cores - 1))
    rows=()
    for address in $addresses; do
        run "$cpus" "$after" "$address" >/dev/null # warm the page cache
        for ((r = 0; r < repetitions; ++r)); do
            rows+=("b $(run "$cpus" "$before" "$address")" "a $(run "$cpus" "$after" "$address")")
        done
    done
    printf '%s\n' "${rows[@]}" | CORES=$cores python3 -c '
import os, statistics, sys
rows = [l.split() for l in sys.stdin]
def med(kind, k): return statistics.median(float(r[k]) for r in rows if r[0] == kind)
b, a = med("b", 1) / 1000, med("a", 1) / 1000
print("%-6s %12.1f %12.1f %6.2fx %12.1f %12.1f" % (os.environ["CORES"], b, a, a / b, med("b", 2) / 1024, med("a", 2) / 1024))
'
done
