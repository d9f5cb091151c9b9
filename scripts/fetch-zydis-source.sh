#!/usr/bin/env bash
# Fetches the source of Debian's zydis package (its orig tarball) into a cache folder,
# for the builds that compile Zydis's decoder from it: the Windows cross build (Debian
# has no MinGW build of Zydis) and the Linux build (so that no shared library is loaded
# at the start of every search). apt-get reads a private configuration here, whose only entry is
# the system's own Debian archive entry as a deb-src entry, so the system's sources and
# package lists stay as they are.
#   fetch-zydis-source.sh [CACHE_DIR]    (default: .cache/zydis-source in the repository)
set -euo pipefail
cache=${1:-"$(cd "$(dirname "$0")/.." && pwd)/.cache/zydis-source"}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

if compgen -G "$cache/zydis_*.orig.tar.gz" >/dev/null; then
  exit 0
fi

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || { echo "fetch-zydis-source: no VERSION_CODENAME in /etc/os-release" >&2; exit 1; }

aptdir="$cache/apt"
rm -rf "$aptdir"
mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
sources="$aptdir/sources.list.d/system-deb-src.sources"

# The system's entries for its own release, deb822 stanzas and one-line entries alike,
# turned into deb-src entries.
shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
  awk -v codename="$codename" '
    BEGIN { RS = ""; FS = "\n" }
    {
      types = ""; suites = ""; out = ""
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^#/) continue
        if ($i ~ /^Types:/) { types = $i; continue }
        if ($i ~ /^Suites:/) suites = $i
        out = out $i "\n"
      }
      if (types ~ /[ \t]deb([ \t]|$)/ && (" " suites " ") ~ ("[ \t]" codename "[ \t]"))
        printf "Types: deb-src\n%s\n", out
    }' "$f" >>"$sources"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  # deb [options] URI SUITE COMPONENT...
  awk -v codename="$codename" '
    $1 == "deb" {
      i = 2
      if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
      if ($(i + 1) == codename) { $1 = "deb-src"; print }
    }' "$f" >>"$aptdir/sources.list.d/system-deb-src.list"
done
if [ ! -s "$sources" ] && [ ! -s "$aptdir/sources.list.d/system-deb-src.list" ]; then
  echo "fetch-zydis-source: no deb entry for $codename in /etc/apt" >&2
  exit 1
fi

apt_options=(
  -o Dir::Etc::SourceList=/dev/null
  -o Dir::Etc::SourceParts="$aptdir/sources.list.d"
  -o Dir::State::Lists="$aptdir/lists"
  -o Dir::Cache="$aptdir/cache"
)
# As root apt would hand the download to its sandbox user, who cannot write here.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o APT::Sandbox::User=root)

echo "Fetching the source of Debian's zydis package into $cache"
apt-get -qq "${apt_options[@]}" update
(cd "$cache" && apt-get -qq "${apt_options[@]}" source --download-only zydis)
rm -rf "$aptdir"
compgen -G "$cache/zydis_*.orig.tar.gz" >/dev/null
