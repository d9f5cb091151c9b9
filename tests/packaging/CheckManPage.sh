#!/bin/sh
# Renders one manual page with mandoc and with groff (as man-db does) and fails on
# any warning or error from either.
set -u
page=$1
status=0

if ! out=$(mandoc -Tlint -Wwarning "$page" 2>&1) || [ -n "$out" ]; then
    printf 'mandoc:\n%s\n' "$out"
    status=1
fi
if ! out=$(groff -man -ww -z -Tutf8 "$page" 2>&1) || [ -n "$out" ]; then
    printf 'groff:\n%s\n' "$out"
    status=1
fi
exit $status
