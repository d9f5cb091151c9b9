#!/usr/bin/env bash
# Makes patterns for random function starts of a large binary with wib2-bench-signature
# and checks every one of them through wib2-cli --check: each must be found exactly once
# and give its function's offset.
#
#   bench/signature-report.sh BUILD_DIR [BINARY [OTHER_BUILD]]
#
# BUILD_DIR is configured with -DWIB2_BUILD_BENCH=ON.
set -euo pipefail
build=${1:?build folder}
binary=${2:-/usr/lib/llvm-14/lib/libclang-cpp.so.14}
other=${3:-}
cmake --build "$build" --target wib2-bench-signature wib2-cli >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=(--binary="$binary" --definition="$work/made.wib")
[ -n "$other" ] && args+=(--other="$other")
"$build/bench/wib2-bench-signature" "${args[@]}"

status=0
"$build/cli/wib2-cli" --check "$work/made.wib" "$binary" >"$work/check.txt" || status=$?
entries=$(grep -c $'\t' "$work/check.txt" || true)
ok=$(grep -cP '\tok(\t|$)' "$work/check.txt" || true)
echo "pattern entries checked: $entries, found exactly once: $ok, wib2-cli exit status: $status"
if cmp -s <(tail -n +$((entries + 1)) "$work/check.txt") "$work/made.wib.expected"; then
  echo "every value is its function's offset"
else
  echo "values differ from the function offsets:" >&2
  diff <(tail -n +$((entries + 1)) "$work/check.txt") "$work/made.wib.expected" | head >&2
  exit 1
fi
