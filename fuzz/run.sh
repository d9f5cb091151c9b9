#!/usr/bin/env bash
# Runs every fuzz harness of a libFuzzer build for a bounded time.
#   fuzz/run.sh BUILD_DIR SECONDS [HARNESS...]
# New inputs go to BUILD_DIR/fuzz-corpus/<harness>, findings to BUILD_DIR/fuzz-findings;
# the committed seed corpus in fuzz/corpus/<harness> is only read.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?build folder}"
seconds="${2:?seconds per harness}"
shift 2
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(definition expression pattern printf output search image repair make)

# The harnesses write their files into TMPDIR; memory is quicker than a disk for that.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

mkdir -p "$build/fuzz-findings"
status=0
for name in "${harnesses[@]}"; do
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  dict=()
  [ -f "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")
  echo "== fuzz_$name: ${seconds}s"
  if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$name-" \
      "${dict[@]}" "$work" "$here/corpus/$name" 2>"$build/fuzz-findings/$name.log"; then
    tail -n 60 "$build/fuzz-findings/$name.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' \
      "$build/fuzz-findings/$name.log" || true
  fi
done
exit $status
