#!/usr/bin/env bash
# Writes the Windows edition's zip: the programs at its top, README.txt and LICENSE.txt with
# CRLF line ends. The zip is written whole or not at all (a temporary file renamed at the end).
#
#   make-zip.sh ZIP README LICENSE NOTICES PROGRAM.exe...
set -euo pipefail
zip_file=$1 readme=$2 licence=$3 notices=$4
shift 4
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

crlf() { # source destination
    sed -e 's/\r$//' -e 's/$/\r/' "$1" >"$2"
}
cp "$@" "$stage/"
crlf "$readme" "$stage/README.txt"
crlf "$licence" "$stage/LICENSE.txt"
crlf "$notices" "$stage/THIRD-PARTY.txt"
# Fixed times and order: the same inputs give the same zip.
touch -d @0 "$stage"/*
(cd "$stage" && LC_ALL=C zip -q -X -D "$stage/out.zip" $(LC_ALL=C ls | grep -v '^out.zip$'))
mv "$stage/out.zip" "$zip_file.tmp"
mv "$zip_file.tmp" "$zip_file"
