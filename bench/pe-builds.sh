#!/usr/bin/env bash
# Repair across two builds of this project's own wib2-cli.exe (PE32+, MinGW-w64), made
# from two commits of this repository: bench/repair-report.sh makes the definition on
# the old build and judges each entry by the new build's symbol table.
#
#   bench/pe-builds.sh REPAIR_CLI OLD_COMMIT NEW_COMMIT [COUNT]
#
# The default old commit is the first that builds for Windows. WIB2_BENCH_BUILDS names a
# folder that keeps each commit's wib2-cli.exe between runs.
# The pair belongs to the tuning half of the corpus (bench/point-releases.sh); WIB2_BENCH_HALF
# overrides the label.
set -euo pipefail
cli=$(realpath "${1:?wib2-cli to repair with}")
old_commit=${2:-7ea5b1c}
new_commit=${3:-HEAD}
count=${4:-200}
repo=$(cd "$(dirname "$0")/.." && pwd)
keep=${WIB2_BENCH_BUILDS:-${TMPDIR:-/tmp}/wib2-pe-builds}
mkdir -p "$keep"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() { # commit -> the path of its wib2-cli.exe
  local commit
  commit=$(git -C "$repo" rev-parse --short "$1")
  local out="$keep/$commit.exe"
  if [ ! -f "$out" ]; then
    mkdir -p "$work/$commit"
    git -C "$repo" archive "$commit" | tar -x -C "$work/$commit"
    # Zydis's source, fetched once for this repository, serves every commit.
    [ -d "$repo/.cache" ] && cp -r "$repo/.cache" "$work/$commit/.cache"
    cmake -S "$work/$commit" -B "$work/$commit/build" -G Ninja \
      --toolchain "$work/$commit/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
      -DWIB2_BUILD_GUI=OFF -DWIB2_BUILD_TESTS=OFF -DWIB2_BUILD_BENCH=OFF >/dev/null
    cmake --build "$work/$commit/build" --target wib2-cli -j "${WIB2_BENCH_JOBS:-6}" >/dev/null
    cp "$work/$commit/build/cli/wib2-cli.exe" "$out"
  fi
  echo "$out"
}

old=$(build "$old_commit")
new=$(build "$new_commit")
echo "== wib2-cli.exe $old_commit -> $new_commit"
WIB2_BENCH_LABEL="${WIB2_BENCH_HALF:-T} wib2-cli.exe:$old_commit->$new_commit" \
  "$repo/bench/repair-report.sh" "$cli" "$old" "$new" "$count"
