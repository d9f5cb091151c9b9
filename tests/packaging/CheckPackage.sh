#!/usr/bin/env bash
# Builds the Debian package of a finished build, unpacks it with dpkg -x into a
# scratch folder and runs the installed wib2-cli from there.
#   CheckPackage.sh CPACK BUILD_DIR SCRATCH_DIR VERSION
set -euo pipefail
cpack=$1
build=$2
scratch=$3
version=$4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    fail "cpack -G DEB failed"
fi
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
dpkg-deb --info "$deb"

[ "$(dpkg-deb -f "$deb" Package)" = wib2 ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is not $version"
# dpkg-shlibdeps names the libraries the binaries were linked with.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done

root=$scratch/root
dpkg -x "$deb" "$root"
for file in \
    usr/bin/wib2-cli \
    usr/bin/wib2 \
    usr/share/applications/wib2.desktop \
    usr/share/icons/hicolor/16x16/apps/wib2.png \
    usr/share/icons/hicolor/32x32/apps/wib2.png \
    usr/share/icons/hicolor/48x48/apps/wib2.png \
    usr/share/icons/hicolor/256x256/apps/wib2.png \
    usr/share/man/man1/wib2-cli.1.gz \
    usr/share/man/man1/wib2.1.gz \
    usr/share/man/man5/wib.5.gz \
    usr/share/bash-completion/completions/wib2-cli \
    usr/share/mime/packages/wib2.xml \
    usr/share/doc/wib2/examples/elf-info.wib \
    usr/share/doc/wib2/copyright \
    usr/share/doc/wib2/changelog.gz \
    usr/share/doc/wib2/definition-language.md; do
    [ -f "$root/$file" ] || fail "$file is not in the package"
done
for page in "$root"/usr/share/man/man*/*.gz; do
    gzip -t "$page" || fail "$page is not a gzip file"
done
# The copyright file in Debian's machine-readable format, with the licence; the
# changelog's latest entry is this version.
copyright=$root/usr/share/doc/wib2/copyright
head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "the copyright file is not in the machine-readable format"
grep -q '^Copyright: 2026 the wib2 authors$' "$copyright" || fail "the copyright file names no authors"
grep -q '^License: Expat$' "$copyright" || fail "the copyright file gives no licence"
# Zydis's decoder is compiled in where the build had its source: its notice goes along.
if ! readelf -d "$root/usr/bin/wib2-cli" | grep -q 'libZydis'; then
    grep -q '^Files: zydis/\*$' "$copyright" || fail "Zydis is compiled in, but not in the copyright file"
fi
latest=$(gzip -dc "$root/usr/share/doc/wib2/changelog.gz" | head -1)
[[ $latest == "wib2 ($version) "* ]] || fail "the changelog's latest entry is '$latest', not $version"
[ -x "$root/usr/bin/wib2-cli" ] && [ -x "$root/usr/bin/wib2" ] || fail "binaries not executable"
if ldd "$root/usr/bin/wib2" | grep -q 'not found'; then
    ldd "$root/usr/bin/wib2"
    fail "wib2 needs a library that is not there"
fi

# The installed program, run from the scratch root.
cli=$root/usr/bin/wib2-cli
got=$("$cli" --version) || fail "wib2-cli --version failed"
[ "$got" = "wib2 Version 2.0b ($version)" ] || fail "wib2-cli --version printed '$got'"

target=/bin/ls
result=$("$cli" --utf8 "$root/usr/share/doc/wib2/examples/elf-info.wib" "$target" | tr -d '\r') ||
    fail "the search with the installed example failed"
printf '%s\n' "$result"
grep -qx 'Class=ELF\(32\|64\)' <<<"$result" || fail "no ELF class in the result"
md5=$(md5sum "$target" | cut -d' ' -f1)
grep -qx "MD5=$md5" <<<"$result" || fail "the result does not give the MD5 of $target ($md5)"
echo "package ok: $deb"
