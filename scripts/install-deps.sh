#!/usr/bin/env bash
# Installs, with apt-get, whatever of the build and test tools this machine lacks.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config binutils
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-ipafont-gothic
  clang libclang-rt-14-dev
  mandoc groff-base bash-completion desktop-file-utils shared-mime-info
  dpkg-dev file
  libzydis-dev libzycore-dev gcc-mingw-w64-x86-64
  g++-mingw-w64-x86-64-posix wine64 wixl python3 python3-yaml
  xvfb xdotool xclip imagemagick fonts-wine
  yara time
)
# What bench/compare.sh compares with: Hyperscan, which Debian builds for amd64 alone.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  packages+=(libhyperscan-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Zydis's source (Debian's package), from which the Linux and Windows builds compile its
# decoder.
"$(dirname "$0")/fetch-zydis-source.sh"
