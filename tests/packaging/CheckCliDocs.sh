#!/bin/sh
# Every option that the help of wib2-cli, of its make and of its repair list must be
# described in the manual page and offered by the bash completion.
set -u
cli=$1
page=$2
completion=$3

options=$({ "$cli" --help; "$cli" make --help; "$cli" repair --help; } | grep -oE -- '(^|[ ,|])-(-[a-z0-9][a-z0-9-]*[a-z0-9]|[a-z0-9])' | tr -d ' ,|' | sort -u)
[ -n "$options" ] || { echo "no options found in the help text"; exit 1; }
# The page as a reader sees it, bold and underlining removed.
text=$(mandoc -Tascii "$page" | sed 's/.\x08//g')

status=0
for option in $options; do
    if ! printf '%s\n' "$text" | grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)"; then
        echo "$option is not in $page"
        status=1
    fi
    if ! grep -qE -- "(^|[ '])$option([ ']|\$)" "$completion"; then
        echo "$option is not offered by $completion"
        status=1
    fi
done
exit $status
