#!/usr/bin/env bash
# Checks the direction of the dependencies between the folders: every #include "..."
# of a library names its own folder or one of those it may use, internal headers are
# included only by their own library (and by tests, benchmarks and fuzzers), and test
# helpers only by tests, benchmarks and fuzzers. Prints each offending line.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder: the folders its files may include from.
declare -A MAY_USE=(
  [platform]="platform"
  [messages]="messages platform"
  [definition]="definition messages platform"
  [expr]="expr platform"
  [digest]="digest platform"
  [scan]="scan platform"
  [image]="image platform"
  [emit]="emit messages platform"
  [signature]="signature engine definition expr scan digest image messages platform"
  [engine]="engine definition expr scan digest image messages platform"
  [cli]="cli engine definition expr scan digest emit messages platform image signature"
  [ui/common]="ui/common"
  [ui/presenter]="ui/presenter ui/common engine signature definition expr scan digest emit image messages platform"
  [ui/qt]="ui/qt ui/presenter ui/common engine definition expr scan digest messages platform"
  [ui/win32]="ui/win32 ui/presenter ui/common engine definition expr scan digest messages platform"
)

status=0
for folder in "${!MAY_USE[@]}"; do
  [ -d "$folder" ] || continue
  allowed="${MAY_USE[$folder]}"
  while IFS= read -r hit; do
    file=${hit%%:*}
    included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$hit")
    top=${included%%/*}
    # The dialog's parts are folders of ui/, each a layer of its own.
    [ "$top" = ui ] && top=$(cut -d/ -f1-2 <<<"$included")
    ok=0
    for a in $allowed; do [ "$top" = "$a" ] && ok=1; done
    # Internal headers belong to their own library.
    case "$included" in
      */internal/*|platform/posix/*|platform/win32/*) [ "$top" = "$folder" ] || ok=0 ;;
    esac
    if [ "$ok" -ne 1 ]; then
      echo "$hit"
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' "$folder" || true)
done
exit $status
