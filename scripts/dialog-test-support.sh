# The pieces the dialog tests share, sourced by them: a private folder ($work) and X
# display, bounded waits, the windows of the display, and wine's prefix. Before
# sourcing, a test may set $test_name (for its failure lines).

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

work=$(mktemp -d "${TMPDIR:-/tmp}/wib2-dialog-test.XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -d "$work/prefix" ] && WINEPREFIX="$work/prefix" timeout 30 "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# On failure, what the display showed goes to $WIB2_DIALOG_TEST_FAILSHOT, when set.
fail() {
  echo "FAIL${test_name:+ ($test_name)}: $*" >&2
  if [ -n "${WIB2_DIALOG_TEST_FAILSHOT:-}" ] && [ -n "${DISPLAY:-}" ]; then
    timeout 20 import -window root "$WIB2_DIALOG_TEST_FAILSHOT" || true
  fi
  exit 1
}

# until SECONDS WHAT COMMAND...: runs COMMAND every half second until it succeeds.
until_ok() {
  local seconds=$1 what=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "timed out after ${seconds}s waiting for $what"
    sleep 0.5
  done
}

# The visible top-level windows of the display, one id a line.
windows() { xdotool search --onlyvisible --name '.' 2>/dev/null || true; }
# Sets $found to the first visible window named exactly $1.
window_named() { found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [ -n "$found" ]; }
# Sets $found to a visible window that is none of those given (a box opened over them).
other_window() {
  found=""
  local w k known
  for w in $(windows); do
    known=0
    for k in "$@"; do [ "$w" = "$k" ] && known=1; done
    [ "$known" = 0 ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" != "Default IME" ] && found=$w
  done
  [ -n "$found" ]
}
gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1 || ! windows | grep -qx "$1"; }
exists() { [ -s "$1" ]; }
exited() { ! kill -0 "$1" 2>/dev/null; }
# A Windows path for wine, through its drive Z:, which is the root of the file system.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# start_display WIDTHxHEIGHT: Xvfb picks a free number and writes it to the descriptor
# given.
start_display() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  until_ok 20 "Xvfb" exists "$work/display"
  export DISPLAY=":$(head -1 "$work/display")"
}

# A wine prefix of the test's own, quiet, with the Japanese Gothic of the system for MS UI
# Gothic and no window manager: wine draws the frames itself.
start_wine() {
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  local started=$SECONDS
  timeout 300 "$wine" wineboot -i >"$work/wine.log" 2>&1 || fail "wineboot did not finish"
  timeout 60 "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' \
    /d IPAPGothic /f >>"$work/wine.log" 2>&1
  timeout 60 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >>"$work/wine.log" 2>&1
  # The caption buttons' symbols, from Debian's fonts-wine, where this wine does not look.
  local font
  for font in /usr/share/wine/fonts/marlett.ttf; do
    [ -f "$font" ] && cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  echo "wine prefix ready in $((SECONDS - started))s"
}
