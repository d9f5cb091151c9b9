#!/usr/bin/env bash
# Time and peak memory of make and repair on uniform bytes, where every pattern matches
# almost everywhere: each run must end well under a second per MiB with a message, and
# within a small multiple of the file's size.
#
#   bench/uniform-bytes.sh WIB2_CLI
set -euo pipefail
cli=$(realpath "${1:?wib2-cli to measure}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

head -c $((1 << 20)) /dev/zero >zeros1m.bin
head -c $((200 << 20)) /dev/zero >zeros200m.bin
for size in 1024 4096; do
  head -c $size /dev/zero | tr '\0' '\220' >nop$size.bin
done
python3 - <<'PY'
import struct
# One PATTERN entry of 500 bytes 90 (the longest that fits a definition's line).
open("nop.wib", "wb").write(
    ("[P]\r\nTYPE=PATTERN\r\nVALUE=" + "90" * 500 + "\r\n[FORMAT]\r\n(P:X)\r\n.\r\n").encode())
# An ELF64 x86-64 file whose one executable segment is 1 MiB of zeros at 0x1000.
code = 1 << 20
header = struct.pack("<16sHHIQQQIHHHHHH", b"\x7fELF\x02\x01\x01" + b"\0" * 9, 2, 62, 1,
                     0x401000, 64, 0, 0, 64, 56, 1, 64, 0, 0)
segment = struct.pack("<IIQQQQQQ", 1, 5, 0x1000, 0x401000, 0x401000, code, code, 0x1000)
data = header + segment
open("zeros-elf.bin", "wb").write(data + b"\0" * (0x1000 - len(data) + code))
open("zeros16.wib", "wb").write(
    ("[Z]\r\nTYPE=PATTERN\r\nSTART=0x2000\r\nVALUE=" + " ".join(["00"] * 16) +
     "\r\n[FORMAT]\r\n(Z:X)\r\n.\r\n").encode())
PY

run() {
  echo "== wib2-cli $*"
  /usr/bin/time -f "%e s, peak %M KiB" "$cli" "$@" 2>&1 | cut -c1-160 | grep -v '^values\|^[PZ]	0x' || true
}
run make --arch x64 --max-length 4096 zeros1m.bin 0x1000
run make --data zeros200m.bin 0x1000
run repair nop.wib nop1024.bin nop1024.bin
run repair nop.wib nop4096.bin nop4096.bin
run repair zeros16.wib zeros-elf.bin zeros-elf.bin
