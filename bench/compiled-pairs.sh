#!/usr/bin/env bash
# Repair across one C project compiled two ways: Zydis (the decoder, encoder and
# formatter, from Debian's source package that scripts/fetch-zydis-source.sh fetches)
# built as a shared library with -O2, with -O2 -fno-inline and with -O3. Inlining moves
# and reshapes code far more than a point release: bench/repair-report.sh takes the -O2
# build's definition to each other build and judges each entry by its symbols.
#
#   bench/compiled-pairs.sh REPAIR_CLI [COUNT]
# Both pairs belong to the tuning half of the corpus (bench/point-releases.sh); WIB2_BENCH_HALF
# overrides the label.
set -euo pipefail
cli=$(realpath "${1:?wib2-cli to repair with}")
count=${2:-200}
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/fetch-zydis-source.sh" >/dev/null
tarball=$(ls "$repo"/.cache/zydis-source/zydis_*.orig.tar.gz | sort -V | tail -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xzf "$tarball" -C "$work"
root=$(ls -d "$work"/*/ | head -n 1)

build() { # name, then compiler flags
  local name=$1
  shift
  local objects=()
  for source in "$root"/src/*.c; do
    local object="$work/$name-$(basename "$source" .c).o"
    gcc -std=c99 -fPIC -g0 "$@" -DZYDIS_STATIC_BUILD -DZYCORE_STATIC_BUILD \
      -I"$root/include" -I"$root/src" -c "$source" -o "$object"
    objects+=("$object")
  done
  gcc -shared -o "$work/libZydis-$name.so" "${objects[@]}"
}

build O2 -O2
build O2-no-inline -O2 -fno-inline
build O3 -O3
for other in O2-no-inline O3; do
  echo "== libZydis -O2 -> $other"
  WIB2_BENCH_LABEL="${WIB2_BENCH_HALF:-T} libZydis:O2->$other" \
    "$repo/bench/repair-report.sh" "$cli" "$work/libZydis-O2.so" "$work/libZydis-$other.so" "$count"
done
