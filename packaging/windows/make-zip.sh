#!/usr/bin/env bash
# Writes the Windows edition's zip: the programs at its top, the example files in examples\,
# README.txt, LICENSE.txt and THIRD-PARTY.txt with CRLF line ends. The zip is written whole or
# not at all (a temporary file renamed at the end).
#
#   make-zip.sh ZIP README LICENSE NOTICES EXAMPLE... -- PROGRAM.exe...
set -euo pipefail
zip_file=$1 readme=$2 licence=$3 notices=$4
shift 4
examples=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    examples+=("$1")
    shift
done
[ "${1-}" = -- ] || { echo "make-zip.sh: no -- before the programs" >&2; exit 2; }
shift
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

crlf() { # source destination
    sed -e 's/\r$//' -e 's/$/\r/' "$1" >"$2"
}
cp "$@" "$stage/"
mkdir "$stage/examples"
cp "${examples[@]}" "$stage/examples/"
crlf "$readme" "$stage/README.txt"
crlf "$licence" "$stage/LICENSE.txt"
crlf "$notices" "$stage/THIRD-PARTY.txt"
# Fixed times and order: the same inputs give the same zip.
files=$(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
(cd "$stage" && touch -d @0 $files && LC_ALL=C zip -q -X -D "$stage/out.zip" $files)
mv "$stage/out.zip" "$zip_file.tmp"
mv "$zip_file.tmp" "$zip_file"
