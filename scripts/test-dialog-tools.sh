#!/usr/bin/env bash
# Drives the dialog's tools on a virtual X display with real key presses, as a user
# would, in either view: the Qt dialog (qt) or wib2.exe under wine (win32). On a
# definition made for the old fixture build, with one broken entry, and the new build as
# the target: Check's table, copied to the clipboard, says which entry is not found;
# Repair from the old build saves a definition that must hold the bytes wib2-cli repair
# writes; Make appends an entry, which wib2-cli then finds where it was made. Every wait
# is bounded; the display (and wine prefix) are private and removed afterwards.
#   test-dialog-tools.sh qt|win32 PROGRAM LINUX_WIB2_CLI FIXTURE_DIR [SCREENSHOT_DIR]
set -euo pipefail

view=$1
program=$(realpath "$2")
cli=$(realpath "$3")
fixtures=$(realpath "$4")
shots=${5:+$(realpath -m "$5")}

test_name=$view
. "$(cd "$(dirname "$0")" && pwd)/dialog-test-support.sh"
clipboard_has() { xclip -selection clipboard -o 2>/dev/null | tr -d '\r' | grep -qF "$1"; }
# The path as the program takes it: a Windows path through wine's drive Z:.
program_path() {
  if [ "$view" = win32 ]; then windows_path "$1"; else printf '%s' "$1"; fi
}
shoot() {
  [ -n "$shots" ] || return 0
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/$2"
  echo "screenshot: $shots/$2"
}
# Gives a window the keyboard: a click on it, where nothing but its background is.
focus() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.5
}

start_display 1280x960
unset LANGUAGE
export LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_CONFIG_HOME="$work/config"
[ -z "$shots" ] || mkdir -p "$shots"

if [ "$view" = win32 ]; then start_wine; fi

# The files: a definition made by wib2-cli for functions of the old build, some of
# which the new build changed, and the new build as the target.
old="$work/old.exe"
new="$work/new.exe"
cp "$fixtures/sigprog_v1.exe" "$old"
cp "$fixtures/sigprog_v2.exe" "$new"
definition="$work/offsets.wib"
: >"$definition"
for function in checksum scale mix describe; do
  va=$(awk -v f="$function" '$2 == "T" && $3 == f { print $1 }' "$fixtures/sigprog_v1.exe.nm")
  "$cli" make --name "$function" "$old" "va:0x$va" >>"$definition" 2>/dev/null || true
done
printf '[FORMAT]\r\nchecksum=(checksum:X)\r\n.\r\n' >>"$definition"
"$cli" --check "$definition" "$old" >/dev/null 2>&1 || fail "the definition fails on the old build"
broken=$({ "$cli" --check "$definition" "$new" 2>/dev/null || true; } | awk -F'\t' '$3 == "not found" { print $1 }')
[ -n "$broken" ] || fail "the new build broke none of the entries"
cp "$definition" "$work/original.wib"

start_program() {
  if [ "$view" = win32 ]; then
    (cd "$work" && exec timeout 600 "$wine" "$program" "$(program_path "$definition")" \
      "$(program_path "$new")") >>"$work/app.log" 2>&1 &
  else
    (cd "$work" && exec timeout 600 "$program" "$definition" "$new") >>"$work/app.log" 2>&1 &
  fi
  app_pid=$!
  until_ok 60 "the dialog" window_named wib2
  dialog=$found
  sleep 1
  focus "$dialog" 20 150
}
start_program

# Check, from Tools (Alt+L, C): the table, copied (Alt+O), lists the entries the new
# build broke as not found, before those found.
xdotool key alt+l
sleep 1
xdotool key c
until_ok 30 "the check window" window_named "Check patterns"
check=$found
sleep 2
shoot "$check" check.png
xdotool key alt+o
until_ok 20 "the table on the clipboard" clipboard_has $'Name\tType\tStatus'
table=$(xclip -selection clipboard -o | tr -d '\r')
found_row=$(grep -n $'\tfound once' <<<"$table" | head -1 | cut -d: -f1)
for entry in $broken; do
  grep -q "^$entry"$'\tPATTERN\tnot found' <<<"$table" || fail "the check has $entry found"
  [ "$(grep -n "^$entry"$'\t' <<<"$table" | cut -d: -f1)" -lt "${found_row:-999}" ] ||
    fail "$entry, not found, comes after an entry found"
done
for function in checksum scale mix describe; do
  clipboard_has "$function" || fail "the check has no row for $function"
done

# Repair from the check window (Alt+R): the old build typed into its box, Repair
# (Alt+A), then Save (Alt+V) through the Save dialog.
xdotool key alt+r
until_ok 30 "the repair window" window_named "Repair from an older build"
repair=$found
sleep 1
xdotool type --delay 20 "$(program_path "$old")"
xdotool key alt+a
sleep 4
shoot "$repair" repair.png
xdotool key alt+v
until_ok 30 "the Save dialog" other_window "$dialog" "$check" "$repair"
save_dialog=$found
sleep 1
saved="$work/repaired.wib"
if [ "$view" = qt ]; then xdotool key ctrl+a; fi
xdotool type --delay 20 "$(program_path "$saved")"
xdotool key Return
until_ok 30 "the repaired definition" exists "$saved"
until_ok 30 "the Save dialog to close" gone "$save_dialog"
"$cli" repair -q -o "$work/cli-repaired.wib" "$definition" "$old" "$new" >/dev/null 2>&1 || true
cmp "$work/cli-repaired.wib" "$saved" || fail "the saved definition differs from wib2-cli repair's"

# Escape closes the repair window, then the check window.
xdotool key Escape
until_ok 20 "the repair window to close" gone "$repair"
xdotool key Escape
until_ok 20 "the check window to close" gone "$check"
cmp "$work/original.wib" "$definition" || fail "a tool changed the definition"

# Make (Alt+L, M): an address of the new build and a name; Make (Alt+K), then Append
# (Alt+P) and Yes to the question.
va=$(awk '$2 == "T" && $3 == "weigh" { print $1 }' "$fixtures/sigprog_v2.exe.nm")
focus "$dialog" 20 150
xdotool key alt+l
sleep 1
xdotool key m
until_ok 30 "the make window" window_named "Make an entry"
make=$found
sleep 1
xdotool type --delay 20 "va:0x$va"
xdotool key Tab
xdotool type --delay 20 "Weigh"
xdotool key alt+k
sleep 3
shoot "$make" make.png
xdotool key alt+p
until_ok 30 "the question" other_window "$dialog" "$make"
question=$found
xdotool key alt+y
until_ok 30 "the question to close" gone "$question"
sleep 1
grep -q '^\[Weigh\]' "$definition" || fail "the entry was not appended"
# The definition ends with what wib2-cli make prints for the same address and name.
"$cli" make --name Weigh "$new" "va:0x$va" >"$work/made.wib" 2>/dev/null
tail -c "$(stat -c %s "$work/made.wib")" "$definition" | cmp - "$work/made.wib" ||
  fail "the appended entry is not the one wib2-cli makes"
{ "$cli" --check "$definition" "$new" 2>/dev/null || true; } | grep -q $'^Weigh\t0x[0-9A-F]*\tok' ||
  fail "wib2-cli --check does not find the appended entry"
xdotool key Escape
until_ok 20 "the make window to close" gone "$make"
xdotool key Escape
until_ok 20 "the program to end" exited "$app_pid"
app_pid=""
echo "PASS ($view): Check listed the entries the new build broke first, Repair saved" \
  "wib2-cli repair's bytes, Make appended the entry wib2-cli makes"
