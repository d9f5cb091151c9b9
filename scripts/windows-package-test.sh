#!/usr/bin/env bash
# Installs the Windows installer of a cross build under wine, silently, in a wine prefix
# of its own, and checks the installed copy against the Linux build: wib2-cli.exe gives
# the same bytes for a search, for make on a real PE (one of wine's own DLLs) and for
# repair; the .wib file type, the Start menu entry and the uninstall entry are there;
# uninstalling through that entry leaves no program files behind, not even a settings
# file written there. The portable zip holds the same programs. The documents are text
# with CR LF line ends, with the licence and the notices of what is linked statically;
# the icon has its four sizes. A release that differs only in the fourth part of its
# version replaces the one before, which then refuses to install over it.
#   windows-package-test.sh LINUX_BUILD WINDOWS_BUILD
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 LINUX_BUILD WINDOWS_BUILD" >&2; exit 64; }
linux_build=$(cd "$1" && pwd)
windows_build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
wine_run="$here/cmake/wine-run.sh"

linux_cli="$linux_build/cli/wib2-cli"
msi=$(ls "$windows_build"/wib2-*-x64.msi)
zip=$(ls "$windows_build"/wib2-*-x64-portable.zip)
fixtures="$windows_build/tests/fixtures"

work="$windows_build/package-test"
rm -rf "$work"
mkdir -p "$work/files"
export WINEPREFIX="$work/prefix"
cleanup() { "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null || true; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
wine_cmd() { "$wine_run" "$WINEPREFIX" "$@"; }
# Whether two commands, run in the files folder with the same relative paths, give the
# same standard output, exit status and, when WRITTEN names it, written file.
same_run() {
  local what=$1 written=${WRITTEN:-}
  shift
  local linux_status=0 windows_status=0
  rm -f "$work/linux.written" "$work/windows.written"
  (cd "$work/files" && "$linux_cli" "$@" >"$work/linux.out") || linux_status=$?
  [ -n "$written" ] && mv "$work/files/$written" "$work/linux.written"
  (cd "$work/files" && "$wine_run" "$WINEPREFIX" "$installed_cli" "$@" >"$work/windows.out") ||
    windows_status=$?
  [ -n "$written" ] && mv "$work/files/$written" "$work/windows.written"
  if [ "$linux_status" -ne "$windows_status" ]; then
    fail "$what: exit status $windows_status on Windows, $linux_status on Linux"
  elif ! cmp -s "$work/linux.out" "$work/windows.out"; then
    fail "$what: the output differs from the Linux build's"
  elif [ -n "$written" ] && ! cmp -s "$work/linux.written" "$work/windows.written"; then
    fail "$what: the written file differs from the Linux build's"
  elif [ ! -s "$work/linux.out" ] && [ ! -s "$work/linux.written" ]; then
    fail "$what: no output"
  else
    pass "$what (exit status $linux_status, $(cat "$work/linux.out" "$work/linux.written" 2>/dev/null | wc -c) bytes)"
  fi
}

SECONDS=0
echo "Installing $(basename "$msi") silently in $WINEPREFIX"
cp "$msi" "$work/wib2.msi"
(cd "$work" && wine_cmd msiexec /i wib2.msi /qn) || fail "msiexec /i /qn failed"
program_files="$WINEPREFIX/drive_c/Program Files/wib2"
installed_cli="$program_files/wib2-cli.exe"
for file in wib2-cli.exe README.txt LICENSE.txt LICENSE-Zydis.txt LICENSE-Zycore.txt \
            LICENSE-mingw-w64.txt LICENSE-gcc-runtime.txt wib2.ico wib2.ini; do
  [ -f "$program_files/$file" ] || fail "not installed: $file"
done
for document in "$program_files"/*.txt; do
  [ -s "$document" ] || { fail "$(basename "$document") is empty"; continue; }
  # Every line ends in CR LF, as Notepad and other Windows editors expect.
  if [ "$(LC_ALL=C grep -c $'\r$' "$document")" -ne "$(wc -l <"$document")" ] ||
    [ "$(tail -c 1 "$document" | od -An -tx1 | tr -d ' ')" != 0a ]; then
    fail "$(basename "$document") has lines that do not end in CR LF"
  fi
done
grep -q 'Copyright (c) 2026 the wib2 authors' "$program_files/LICENSE.txt" || fail "LICENSE.txt"
grep -q 'winpthreads' "$program_files/LICENSE-mingw-w64.txt" || fail "no winpthreads notice"
sizes=$(python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read()
print(" ".join(str(d[6 + 16 * i] or 256) for i in range(struct.unpack("<H", d[4:6])[0])))' "$program_files/wib2.ico")
[ "$sizes" = "16 32 48 256" ] || fail "the icon holds the sizes $sizes, not 16 32 48 256"
with_dialog=0
[ -f "$program_files/wib2.exe" ] && with_dialog=1
echo "installed in ${SECONDS}s: $(cd "$program_files" && ls | tr '\n' ' ')"
[ -f "$installed_cli" ] || { echo "FAIL: nothing to test" >&2; exit 1; }

# A real PE32+ file with a symbol table: one of wine's own DLLs.
dll=""
for candidate in /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/kernel32.dll \
                 "$WINEPREFIX/drive_c/windows/system32/kernel32.dll"; do
  if [ -f "$candidate" ] && [ "$(head -c 2 "$candidate")" = MZ ]; then
    dll=$candidate
    break
  fi
done
[ -n "$dll" ] || fail "no PE32+ DLL of wine's found"
cp "$dll" "$work/files/kernel32.dll"
cp "$here/examples/pe-info.wib" "$here/examples/find-code.wib" "$work/files/"
cp "$fixtures/sigprog_v1.exe" "$fixtures/sigprog_v2.exe" "$work/files/"

same_run "search with pe-info.wib" pe-info.wib kernel32.dll
same_run "search --json" --json pe-info.wib kernel32.dll sigprog_v1.exe
WRITTEN=result.txt same_run "search -o" -o result.txt pe-info.wib sigprog_v2.exe

# make at the entry point and at a few exported functions of the DLL.
entry=$("$linux_cli" "$work/files/pe-info.wib" "$work/files/kernel32.dll" |
  sed -n 's/^AddressOfEntryPoint=\(0x[0-9A-F]*\).*/\1/p')
same_run "make at the entry point" make --format all kernel32.dll "rva:$entry"
nm=$(command -v x86_64-w64-mingw32-nm || command -v nm)
made=0
for symbol in GetTickCount CreateFileA lstrcpyA; do
  va=$("$nm" --defined-only "$work/files/kernel32.dll" | awk -v s="$symbol" '$3 == s && !found { print $1; found = 1 }')
  [ -n "$va" ] || continue
  same_run "make at $symbol" make --name "$symbol" --wildcards loose kernel32.dll "va:0x$va"
  made=$((made + 1))
done
[ "$made" -gt 0 ] || fail "none of the chosen functions in $dll's symbol table"
same_run "make --follow" make --follow --format c kernel32.dll "rva:$entry"

# repair: a definition made by the Linux build for the old fixture build, repaired for
# the new one by both.
definition="$work/files/old.wib"
: >"$definition"
for symbol in checksum scale mix describe count_words; do
  va=$(awk -v s="$symbol" '$3 == s && !found { print $1; found = 1 }' "$fixtures/sigprog_v1.exe.nm")
  "$linux_cli" make --name "$symbol" "$work/files/sigprog_v1.exe" "va:0x$va" >>"$definition"
done
printf '[FORMAT]\r\nchecksum=(checksum:X)\r\ncount_words=(count_words:X)\r\n.\r\n' >>"$definition"
WRITTEN=new.wib same_run "repair" repair -o new.wib old.wib sigprog_v1.exe sigprog_v2.exe
same_run "repair --json" repair --json old.wib sigprog_v1.exe sigprog_v2.exe

# The portable zip holds the same files as the installed folder, byte for byte.
(cd "$work" && python3 -m zipfile -e "$zip" portable)
# (The installer's empty settings file is its own: a portable copy makes its own.)
if diff -r -x wib2.ini "$program_files" "$work"/portable/* >/dev/null &&
  [ ! -e "$work"/portable/*/wib2.ini ]; then
  pass "the portable zip holds the installed files: $(cd "$program_files" && ls | wc -l) files"
else
  fail "the portable zip differs from the installed folder"
fi

# The .wib file type, with its icon, and opening in wib2.exe when it is installed.
query() { wine_cmd reg query "$@" 2>/dev/null | tr -d '\r' || true; }
query 'HKLM\Software\Classes\.wib' | grep -q 'REG_SZ *wib2\.definition$' ||
  fail ".wib is not registered"
query 'HKLM\Software\Classes\wib2.definition\DefaultIcon' |
  grep -qF '"C:\Program Files\wib2\wib2.ico",0' || fail "the .wib type has no icon"
if [ "$with_dialog" -eq 1 ]; then
  query 'HKLM\Software\Classes\wib2.definition\shell\open\command' |
    grep -qF '"C:\Program Files\wib2\wib2.exe" "%1"' || fail ".wib does not open in wib2.exe"
fi
# wine's msiexec puts a per-machine product's shortcuts under the user's Start menu.
shortcuts=$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/wib2/*.lnk' | wc -l)
[ "$shortcuts" -eq $((1 + with_dialog)) ] || fail "$shortcuts Start menu entries"
uninstall=$(query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | awk '
  /^HKEY_/ { key = $0 } / DisplayName +REG_SZ +wib2$/ { found = key }
  { value[key] = value[key] "\n" $0 }
  END { n = split(value[found], lines, "\n")
        for (i = 1; i <= n; i++) if (lines[i] ~ /UninstallString/) print lines[i] }')
product=$(echo "$uninstall" | grep -o '{[0-9A-F-]*}' || true)
if [ -z "$product" ]; then
  fail "no uninstall entry"
else
  pass "registry: .wib type, its icon, $shortcuts Start menu entries, uninstall entry $product"
  # The paths a copy with the right to write there remembered beside the programs.
  printf '[wib]\r\nPATH_DEFINE=C:\\d.wib\r\nPATH_TARGET=C:\\t.exe\r\n' >"$program_files/wib2.ini"
  wine_cmd msiexec /x "$product" /qn || fail "msiexec /x $product /qn failed"
  if [ -e "$program_files" ]; then
    fail "left after uninstalling: $(find "$program_files" | tr '\n' ' ')"
  fi
  [ -z "$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/wib2*')" ] ||
    fail "the Start menu entries are left"
  query 'HKLM\Software\Classes\.wib' | grep -q wib2 && fail ".wib is still registered"
  [ "$failures" -eq 0 ] && pass "uninstalled: no program files left"
fi

# Upgrades: the next release, differing only in the fourth part of its version, built
# from the same staged files, replaces this one (one uninstall entry, of its version),
# and this one then refuses to install over it.
version=$(basename "$msi" | sed 's/^wib2-\(.*\)-x64\.msi$/\1/')
next=$(echo "$version" | awk -F. -v OFS=. '{ $4 = $4 + 1; print }')
msi_version() { cmake -DVERSION="$1" -P "$here/packaging/windows/MsiVersion.cmake"; }
packaging="$windows_build/packaging/windows"
next_code=$(python3 -c 'import uuid; print(str(uuid.uuid4()).upper())')
(cd "$packaging" && wixl -a x64 -D Version="$(msi_version "$next")" -D ProductCode="$next_code" \
  -D StageDir="wib2-$version" -D SettingsFile=msi/wib2.ini \
  -D WithDialog=$([ "$with_dialog" -eq 1 ] && echo yes || echo no) -o "$work/next.msi" wib2.wxs) ||
  fail "wixl could not build the $next installer"
entries() {
  query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | awk '
    /^HKEY_/ { key = $0 } / DisplayName +REG_SZ +wib2$/ { names[key] = 1 }
    / DisplayVersion +REG_SZ / { versions[key] = $NF }
    END { for (key in names) print versions[key] }' | sort | tr '\n' ' ' | sed 's/ $//'
}
if [ -f "$work/next.msi" ]; then
  (cd "$work" && wine_cmd msiexec /i wib2.msi /qn) || fail "reinstalling $version failed"
  (cd "$work" && wine_cmd msiexec /i next.msi /qn) || fail "installing $next over $version failed"
  [ "$(entries)" = "$(msi_version "$next")" ] ||
    fail "after installing $next over $version the uninstall entries are: $(entries)"
  (cd "$work" && wine_cmd msiexec /i wib2.msi /qn) && fail "$version installed over $next"
  [ "$(entries)" = "$(msi_version "$next")" ] ||
    fail "after trying $version over $next the uninstall entries are: $(entries)"
  (cd "$work" && wine_cmd msiexec /x "{$next_code}" /qn) || fail "uninstalling $next failed"
  [ -z "$(entries)" ] && [ ! -e "$program_files" ] || fail "left after uninstalling $next"
  [ "$failures" -eq 0 ] && pass "$next replaced $version, which then refused to install over it"
fi

echo "Windows package test: ${SECONDS}s, $failures failure(s)"
[ "$failures" -eq 0 ]
