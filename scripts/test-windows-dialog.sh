#!/usr/bin/env bash
# Drives wib2.exe under wine on a virtual X display, with real key presses as a user
# would: started with two paths, Search, then Save As through the common dialog to a
# path typed into it; then a long search cancelled by Escape, and one ended by closing
# the window. The saved file must hold exactly the bytes that the Linux
# wib2-cli prints for the same files, and the settings file beside the program the
# two paths. Every wait is bounded; a private wine prefix and display are removed
# afterwards.
#   test-windows-dialog.sh WIB2_EXE LINUX_WIB2_CLI [SCREENSHOT.png]
set -euo pipefail

exe=$(realpath "$1")
cli=$(realpath "$2")
screenshot=${3:+$(realpath -m "$3")}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

. "$source_dir/scripts/dialog-test-support.sh"
start_display 1024x768

# UTF-8 file names, whatever the caller's locale. Wine takes its user interface
# language from the C locale: English, so the program speaks English (the about box's
# caption shows it).
unset LANGUAGE
export LANG=C.UTF-8 LC_ALL=C.UTF-8
about_title="About wib2"
start_wine

# A portable copy in a folder of its own, and files in a folder of a Japanese name.
mkdir -p "$work/app" "$work/日本語" "$work/out"
cp "$exe" "$work/app/wib2.exe"
cp "$source_dir/examples/pe-info.wib" "$work/日本語/定義.wib"
cp "$exe" "$work/日本語/対象.exe"
definition=$(windows_path "$work/日本語/定義.wib")
target=$(windows_path "$work/日本語/対象.exe")
"$cli" "$work/日本語/定義.wib" "$work/日本語/対象.exe" >"$work/expected.txt"
[ -s "$work/expected.txt" ] || fail "wib2-cli gave no result"

(cd "$work/out" && exec timeout 300 "$wine" "$work/app/wib2.exe" "$definition" "$target") \
  >>"$work/wine.log" 2>&1 &
app_pid=$!
until_ok 60 "the dialog" window_named wib2
dialog=$found
sleep 1
# A click on the dialog's empty background, left of Search, gives it the keyboard;
# the focus stays in the definition box.
xdotool mousemove --window "$dialog" 20 150 click 1
sleep 0.5

# Enter runs Search, the default button; the focus is in the definition box.
xdotool key Return
sleep 2
if [ -n "$screenshot" ]; then
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$screenshot"
  echo "screenshot: $screenshot"
fi

# Alt+A is Save As; the common Save dialog opens over the dialog.
xdotool key alt+a
until_ok 30 "the Save dialog" other_window "$dialog"
save_dialog=$found
sleep 1
saved="$work/out/saved.txt"
# The file name field has the focus, its text selected: typing replaces it.
xdotool type --delay 30 "$(windows_path "$saved")"
xdotool key Return
until_ok 30 "the saved file" exists "$saved"
until_ok 30 "the Save dialog to close" gone "$save_dialog"
cmp "$work/expected.txt" "$saved" || fail "the saved file differs from the wib2-cli result"

# The settings file beside the program remembers both paths, in CP932.
printf '[wib]\r\nPATH_DEFINE=%s\r\nPATH_TARGET=%s\r\n' "$definition" "$target" |
  iconv -f UTF-8 -t CP932 >"$work/expected.ini"
cmp "$work/expected.ini" "$work/app/wib2.ini" || fail "the settings file is not as expected"

# A definition path that names nothing: Alt+D selects the definition box, the typed
# path replaces its text, Enter searches, and a message box says so; the settings
# file keeps the paths of the search that opened its files.
xdotool key alt+d
xdotool type --delay 30 'Z:\no\such.wib'
xdotool key Return
until_ok 30 "the message box" other_window "$dialog"
message_box=$found
xdotool key Return
until_ok 30 "the message box to close" gone "$message_box"
cmp "$work/expected.ini" "$work/app/wib2.ini" || fail "a failed search changed the settings file"

# The window menu (Alt+Space) ends with the about item: Up goes round from the first
# item to it. (Its mnemonic A would pick wine's own "About Wine" item first.)
xdotool key alt+space
sleep 1
xdotool key Up Return
# The about box's caption is the one text of the dialogs that the display names: it
# says which language the program took from wine's user interface language.
about_caption() { window_named "$about_title"; }
until_ok 30 "the about box ($about_title)" about_caption
about=$found
if [ -n "$screenshot" ]; then
  eval "$(xdotool getwindowgeometry --shell "$about")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "${screenshot%.png}-about.png"
fi
xdotool key Return
until_ok 30 "the about box to close" gone "$about"

# A long search, over a large sparse target, runs off the window's thread: Escape
# cancels it and leaves the dialog open, and once it has stopped, Escape closes the
# dialog, and with it the program, long before the search could have ended.
large=$(windows_path "$work/large.bin")
truncate -s 8G "$work/large.bin"
xdotool key alt+d
xdotool type --delay 30 "$definition"
xdotool key alt+t
xdotool type --delay 30 "$large"
xdotool key Return
sleep 1
xdotool key Escape
sleep 2
exited "$app_pid" && fail "Escape during a search closed the dialog"
other_window "$dialog" && fail "a cancelled search showed a message"
xdotool key Escape
until_ok 10 "the program to end" exited "$app_pid"
app_pid=""

# Closing the window during a search cancels it and ends the program.
(cd "$work/out" && exec timeout 300 "$wine" "$work/app/wib2.exe" "$definition" "$large") \
  >>"$work/wine.log" 2>&1 &
app_pid=$!
until_ok 60 "the dialog" window_named wib2
dialog=$found
sleep 1
xdotool mousemove --window "$dialog" 20 150 click 1
sleep 0.5
xdotool key Return
sleep 1
other_window "$dialog" && fail "the search on the large target did not run"
xdotool key alt+F4
until_ok 10 "the program to end after a close during a search" exited "$app_pid"
app_pid=""
# The first resize moves the controls: the result box grows with the window and Save
# As keeps to its bottom-right corner, so the part of the grown window below the
# template's height holds more than the background's one colour.
(cd "$work/out" && exec timeout 300 "$wine" "$work/app/wib2.exe") >>"$work/wine.log" 2>&1 &
app_pid=$!
until_ok 60 "the dialog" window_named wib2
dialog=$found
sleep 1
eval "$(xdotool getwindowgeometry --shell "$dialog")"
template_height=$HEIGHT
xdotool windowsize "$dialog" $((WIDTH + 200)) $((HEIGHT + 200))
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# (Inside the window's frame.)
import -window root -crop "$((WIDTH - 20))x$((HEIGHT - template_height - 20))+$((X + 10))+$((Y + template_height + 5))" \
  +repage "$work/grown.png"
colours=$(convert "$work/grown.png" -format %k info:)
[ "$colours" -gt 1 ] || fail "the first resize moved no control"
xdotool mousemove --window "$dialog" 20 150 click 1
sleep 0.5
xdotool key Escape
until_ok 10 "the program to end" exited "$app_pid"
app_pid=""

# An option it does not know is a usage error, said in a message box (there is no
# console), not a path: once the box is closed the program ends with status 64.
(cd "$work/out" && exec timeout 300 "$wine" "$work/app/wib2.exe" --bogus) \
  >>"$work/wine.log" 2>&1 &
app_pid=$!
until_ok 60 "the usage error's message box" window_named wib2
eval "$(xdotool getwindowgeometry --shell "$found")"
[ "$HEIGHT" -lt 300 ] || fail "wib2.exe --bogus opened a window of ${WIDTH}x${HEIGHT}, not a message box"
sleep 1
# A click on the box gives it the keyboard; Enter presses its OK.
xdotool mousemove --window "$found" 10 10 click 1
sleep 0.5
xdotool key Return
until_ok 10 "the program to end after its usage error" exited "$app_pid"
usage_status=0
wait "$app_pid" || usage_status=$?
app_pid=""
[ "$usage_status" -eq 64 ] || fail "wib2.exe --bogus ended with status $usage_status, not 64"
echo "PASS: wib2.exe searched, saved $(stat -c %s "$saved") bytes equal to wib2-cli's," \
  "remembered both paths, reported a missing one, showed its about box ($about_title)," \
  "cancelled a search on Escape and ended during one, moved its controls on the first" \
  "resize, refused an unknown option"
