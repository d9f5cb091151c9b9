#!/usr/bin/env bash
# Repair across point releases of real libraries: every version of each package below
# that this machine's apt sources offer is fetched (apt-get download, no install) and
# unpacked, and bench/repair-report.sh repairs COUNT exported functions from each version
# to the next one, and from the first to the last.
#
#   bench/point-releases.sh REPAIR_CLI [COUNT]
#
# WIB2_BENCH_RELEASES names the folder that keeps the packages (default: a folder in
# $TMPDIR). Packages with a single version here are skipped.
set -euo pipefail
cli=$(realpath "${1:?wib2-cli to repair with}")
count=${2:-200}
here=$(cd "$(dirname "$0")" && pwd)
store=${WIB2_BENCH_RELEASES:-${TMPDIR:-/tmp}/wib2-point-releases}
mkdir -p "$store"

# package, then the library inside it
libraries=(
  "libssl3 usr/lib/x86_64-linux-gnu/libcrypto.so.3"
  "libssl3 usr/lib/x86_64-linux-gnu/libssl.so.3"
  "libpq5 usr/lib/x86_64-linux-gnu/libpq.so.5"
  "libsystemd-shared usr/lib/x86_64-linux-gnu/systemd/libsystemd-shared-252.so"
  "libxml2 usr/lib/x86_64-linux-gnu/libxml2.so.2"
  "libpython3.11 usr/lib/x86_64-linux-gnu/libpython3.11.so.1.0"
)

unpack() { # package version -> the folder it is unpacked in
  local folder="$store/$1_$2"
  if [ ! -d "$folder" ]; then
    (cd "$store" && apt-get download -qq "$1=$2" >/dev/null 2>&1) || return 1
    local deb
    deb=$(ls "$store"/"$1"_*.deb | while read -r f; do
      [ "$(dpkg-deb -f "$f" Version)" = "$2" ] && echo "$f"
    done | head -n 1)
    [ -n "$deb" ] || return 1
    dpkg-deb -x "$deb" "$folder.part" && mv "$folder.part" "$folder"
  fi
  echo "$folder"
}

for entry in "${libraries[@]}"; do
  read -r package path <<<"$entry"
  mapfile -t versions < <(apt-cache madison "$package" | awk -F'|' '{gsub(/ /, "", $2); print $2}' |
    sort -u | sort -V)
  if [ ${#versions[@]} -lt 2 ]; then
    echo "== $package: one version here, skipped"
    continue
  fi
  files=()
  for version in "${versions[@]}"; do
    folder=$(unpack "$package" "$version") || { echo "== $package $version: not fetched"; continue; }
    [ -f "$folder/$path" ] && files+=("$version $folder/$path")
  done
  pairs=()
  for ((i = 1; i < ${#files[@]}; i++)); do pairs+=("$((i - 1)) $i"); done
  [ ${#files[@]} -gt 2 ] && pairs+=("0 $((${#files[@]} - 1))")
  for pair in "${pairs[@]}"; do
    read -r a b <<<"$pair"
    read -r old_version old <<<"${files[$a]}"
    read -r new_version new <<<"${files[$b]}"
    echo "== $(basename "$path") $old_version -> $new_version"
    "$here/repair-report.sh" "$cli" "$old" "$new" "$count"
  done
done
