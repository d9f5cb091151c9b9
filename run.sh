#!/usr/bin/env bash
# Installs what is missing, builds wib2-cli (Release) when needed and runs it.
# With no arguments: the ELF header of the built wib2-cli itself, through
# examples/elf-info.wib. With arguments: they are passed to wib2-cli.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

"$here/scripts/install-deps.sh" >&2
if [ ! -f "$here/build/build.ninja" ]; then
  cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$here/build" --target wib2-cli >&2

cli="$here/build/cli/wib2-cli"
if [ $# -eq 0 ]; then
  exec "$cli" "$here/examples/elf-info.wib" "$cli"
fi
exec "$cli" "$@"
