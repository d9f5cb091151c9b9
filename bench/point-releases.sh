#!/usr/bin/env bash
# Repair across point releases of real libraries: every version of each package below
# that this machine's apt sources offer is fetched (apt-get download, no install) and
# unpacked, and bench/repair-report.sh repairs COUNT exported functions from each version
# to the next one, and from the first to the last.
#
#   bench/point-releases.sh REPAIR_CLI [COUNT [HALF]]
#
# HALF is "tuning", "held-out" or "all" (the default). The halves were fixed before any
# rule or threshold of repair was tuned against this corpus, and stay as they are: tune
# on the tuning half only, and report the held-out half beside it.
#
# WIB2_BENCH_RELEASES names the folder that keeps the packages (default: a folder in
# $TMPDIR). WIB2_BENCH_ENTRIES names a file that each entry is appended to (see
# bench/repair-report.sh), with the pair's half and name in front. Packages with a
# single version here are skipped.
set -euo pipefail
cli=$(realpath "${1:?wib2-cli to repair with}")
count=${2:-200}
half=${3:-all}
here=$(cd "$(dirname "$0")" && pwd)
store=${WIB2_BENCH_RELEASES:-${TMPDIR:-/tmp}/wib2-point-releases}
mkdir -p "$store"

# half (T: tuning, H: held-out), package, then the library inside it (default: the
# largest shared library in the package). Alternate rows, in this order, make the halves.
libraries=(
  "T libssl3 usr/lib/x86_64-linux-gnu/libcrypto.so.3"
  "H libssl3 usr/lib/x86_64-linux-gnu/libssl.so.3"
  "T libpq5"
  "H libsystemd-shared"
  "T libxml2"
  "H libpython3.11"
  "T libcurl4"
  "H libexpat1"
  "T libglib2.0-0 usr/lib/x86_64-linux-gnu/libglib-2.0.so.0"
  "H liblzma5"
  "T libpng16-16"
  "H libtiff6"
  "T libxslt1.1 usr/lib/x86_64-linux-gnu/libxslt.so.1"
  "H libarchive13"
  "T libc-ares2"
  "H libcups2"
  "T libdbus-1-3"
  "H libevent-2.1-7"
  "T libjbig2dec0"
  "H libmariadb3"
  "T libnss3 usr/lib/x86_64-linux-gnu/libnss3.so"
  "H libpcre2-8-0"
  "T libpoppler126"
  "H libheif1"
  "T libde265-0"
  "H libaom3"
  "T libbrotli1 usr/lib/x86_64-linux-gnu/libbrotlienc.so.1"
  "H libgs10"
  "T libldb2"
  "H libmount1"
  "T libblkid1"
  "H libfdisk1"
  "T libgpgme11"
  "H libjq1"
  "T libnfs13"
  "H libmosquitto1"
  "T libperl5.36"
  "H libgit2-1.5"
  "T librsvg2-2"
  "H libraw20"
  "T libzstd1"
  "H libssh-4"
  "T libsmbclient"
  "H libunbound8"
  "T libssh2-1"
  "H libmagickcore-6.q16-6"
  "T libgstreamer-plugins-base1.0-0 usr/lib/x86_64-linux-gnu/libgstvideo-1.0.so.0"
  "H libjavascriptcoregtk-4.1-0"
  "T libnode108"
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

largest_library() { # folder -> the path of its largest shared library, inside it
  find "$1" -type f -name '*.so*' -printf '%s %P\n' | sort -rn | head -n 1 | cut -d' ' -f2-
}

for entry in "${libraries[@]}"; do
  read -r side package path <<<"$entry"
  case "$half" in
  tuning) [ "$side" = T ] || continue ;;
  held-out) [ "$side" = H ] || continue ;;
  esac
  mapfile -t versions < <(apt-cache madison "$package" | awk -F'|' '{gsub(/ /, "", $2); print $2}' |
    sort -u | sort -V)
  if [ ${#versions[@]} -lt 2 ]; then
    echo "== $package: one version here, skipped"
    continue
  fi
  files=()
  for version in "${versions[@]}"; do
    folder=$(unpack "$package" "$version") || { echo "== $package $version: not fetched"; continue; }
    [ -n "$path" ] || path=$(largest_library "$folder")
    [ -f "$folder/$path" ] && files+=("$version $folder/$path")
  done
  pairs=()
  for ((i = 1; i < ${#files[@]}; i++)); do pairs+=("$((i - 1)) $i"); done
  [ ${#files[@]} -gt 2 ] && pairs+=("0 $((${#files[@]} - 1))")
  for pair in "${pairs[@]}"; do
    read -r a b <<<"$pair"
    read -r old_version old <<<"${files[$a]}"
    read -r new_version new <<<"${files[$b]}"
    label="$(basename "$path") $old_version -> $new_version"
    echo "== $label"
    WIB2_BENCH_LABEL="$side $(basename "$path"):$old_version->$new_version" \
      "$here/repair-report.sh" "$cli" "$old" "$new" "$count"
  done
done
