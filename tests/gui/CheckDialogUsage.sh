#!/bin/sh
# The dialog program's command line: an option it does not know and more than two
# paths are usage errors (the reason and a hint to --help, exit status 64), never
# paths; the help speaks the user's language, all of it.
#   CheckDialogUsage.sh WIB2
set -u
wib2=$1
status=0
fail() {
    echo "FAIL: $*"
    status=1
}
export QT_QPA_PLATFORM=offscreen
scratch=$(mktemp)
trap 'rm -f "$scratch"' EXIT
# Bounded: a run that took an option for a path would open the dialog and wait.
english() { env LANGUAGE= LC_ALL=C timeout 30 "$@"; }
japanese() { env LANGUAGE= LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8 timeout 30 "$@"; }

check_error() { # WHAT EXPECTED_FIRST_LINE ARGS...
    what=$1 first=$2
    shift 2
    english "$wib2" "$@" 2>"$scratch" >/dev/null
    code=$?
    # (Qt's own remarks about the environment aside.)
    err=$(grep -v '^QStandardPaths: ' "$scratch")
    [ "$code" -eq 64 ] || fail "$what: exit status $code, not 64"
    [ "$(printf '%s\n' "$err" | sed -n 1p)" = "$first" ] || fail "$what: '$err'"
    [ "$(printf '%s\n' "$err" | sed -n 2p)" = "Try 'wib2 --help' for more information." ] ||
        fail "$what: no hint to the help: '$err'"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 2 ] || fail "$what: more than the reason and the hint"
}
check_error "an unknown option" "wib2: unknown option --bogus" --bogus
check_error "an unknown short option" "wib2: unknown option -Z" a.wib -Z
check_error "three paths" \
    "wib2: wib2 takes at most two paths, the definition and the target (3 were given)" a b c

japanese "$wib2" --bogus >/dev/null 2>&1
[ $? -eq 64 ] || fail "a Japanese user's usage error is not one"
help=$(japanese "$wib2" --help)
case $help in
"使い方: wib2 "*) ;;
*) fail "the Japanese help: $help" ;;
esac
if english "$wib2" --help | LC_ALL=C grep -q '[^ -~]'; then
    fail "the English help holds text that is not English"
fi
[ $status -eq 0 ] && echo "the dialog's command line: ok"
exit $status
