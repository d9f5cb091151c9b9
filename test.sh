#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the suite, a short
# run of every fuzz harness, and the suite again under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DWIB2_BUILD_GUI=ON
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2

# The dialog's tools in the Qt view, driven with real key presses on a virtual display
# (Xvfb, xdotool): Check, Repair from the old fixture build and Make, each compared with
# wib2-cli. WIB2_TOOLS_SCREENSHOTS=DIR also takes a picture of each window.
timeout 600 scripts/test-dialog-tools.sh qt build/ui/qt/wib2 build/cli/wib2-cli \
  build/tests/fixtures ${WIB2_TOOLS_SCREENSHOTS:+"$WIB2_TOOLS_SCREENSHOTS/qt"}

# The Windows build: wib2-cli.exe (with make and repair, on Zydis built from Debian's
# source package), the core, CLI and signature tests, the MSI and the portable zip,
# cross-built with mingw-w64 and run under wine, with no display and a wine prefix of its
# own in build-windows/.
windows_start=$SECONDS
cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DWIB2_BUILD_GUI=OFF -DWIB2_BUILD_BENCH=OFF
cmake --build build-windows
# Under load, wine now and then fails to start a test program at all (it ends within
# milliseconds, before the test's first line): a failed program runs once more, and a
# test that fails on its own fails both times.
ctest --test-dir build-windows --output-on-failure -j2 --repeat until-pass:2
# Each test program is one CTest test there, so name the cases it skipped, with why.
echo "Skipped under wine:"
awk '/: Skipped$/ { getline why } /^\[  SKIPPED \] .* \(/ { print "  " $4 ": " why }' \
  build-windows/Testing/Temporary/LastTest.log
# The MSI installed silently in a fresh wine prefix, its programs against the Linux build's.
scripts/windows-package-test.sh build build-windows
echo "The Windows steps took $((SECONDS - windows_start)) s"

# --- The Windows dialog, wib2.exe (built above with the Windows build) ---
# Under wine on a virtual display (Xvfb), driven with real key presses (xdotool): Search,
# then Save As through the common dialog; the saved file must hold the Linux wib2-cli's
# bytes. WIB2_WINDOWS_SCREENSHOT=FILE also renews the screenshot (docs/screenshot-windows.png).
timeout 900 scripts/test-windows-dialog.sh build-windows/ui/win32/wib2.exe build/cli/wib2-cli \
  ${WIB2_WINDOWS_SCREENSHOT:+"$WIB2_WINDOWS_SCREENSHOT"}
# The same tools in wib2.exe under wine.
timeout 900 scripts/test-dialog-tools.sh win32 build-windows/ui/win32/wib2.exe build/cli/wib2-cli \
  build/tests/fixtures ${WIB2_TOOLS_SCREENSHOTS:+"$WIB2_TOOLS_SCREENSHOTS/windows"}
# --- end of the Windows dialog ---

# A short run of every fuzz harness, built with clang's libFuzzer; the longer run is
# described in docs/robustness.md.
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DWIB2_BUILD_GUI=OFF -DWIB2_BUILD_TESTS=OFF -DWIB2_BUILD_FUZZ=ON
cmake --build build-fuzz
fuzz/run.sh build-fuzz "${WIB2_FUZZ_SECONDS:-15}"

# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer (the GUI
# aside). -O1 keeps it quick.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DWIB2_BUILD_GUI=OFF -DWIB2_SANITIZE=ON
cmake --build build-asan
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
  ctest --test-dir build-asan --output-on-failure -j2
