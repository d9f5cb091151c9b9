#!/bin/sh
# The desktop file must validate without a word, take files on its command line and
# declare the MIME type that the package defines; the type's file must build a MIME
# database without a word, as the package's installation does.
set -u
desktop=$1
mime=$2
status=0

if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
    printf 'desktop-file-validate:\n%s\n' "$out"
    status=1
fi
grep -qE '^Exec=wib2 %[fF]$' "$desktop" || { echo "Exec does not pass files to wib2"; status=1; }
type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime")
[ "$type" = text/x-wib ] || { echo "$mime defines '$type', not text/x-wib"; status=1; }
grep -qE "^MimeType=([^;]*;)*$type;" "$desktop" || { echo "MimeType does not name $type"; status=1; }

database=$(mktemp -d)
trap 'rm -rf "$database"' EXIT
mkdir -p "$database/mime/packages"
cp "$mime" "$database/mime/packages/"
if ! out=$(XDG_DATA_DIRS=$database update-mime-database "$database/mime" 2>&1) || [ -n "$out" ]; then
    printf 'update-mime-database:\n%s\n' "$out"
    status=1
fi
[ -f "$database/mime/text/x-wib.xml" ] || { echo "update-mime-database made no text/x-wib"; status=1; }
exit $status
