#!/usr/bin/env bash
# The zip unpacked as a user unpacks it: README.txt's cut list command, run as it is written
# (kalm.exe in the zip's folder, the example by its path with a backslash), writes the cut list
# that README.txt says the example's .expected.txt holds.
#
#   zip_readme_command.sh ZIP WINE_RUN WINE_PREFIX
set -euo pipefail
zip_file=$(realpath "$1") wine_run=$2 prefix=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unzip -q "$zip_file"

command=$(tr -d '\r' <README.txt | grep -m 1 -E '^  kalm cutlist examples\\[^ ]+\.csv( |$)' \
    | grep -v -- ' -o ') || { echo "FAIL: README.txt shows no kalm cutlist on an example" >&2; exit 1; }
read -r -a words <<<"$command"
expected=$(sed -E 's/\.csv$/.expected.txt/; s|\\|/|' <<<"${words[2]}")
[ -f "$expected" ] || { echo "FAIL: the zip has no $expected beside ${words[2]}" >&2; exit 1; }
"$wine_run" "$prefix" ./kalm.exe "${words[@]:1}" >cut.txt
if ! cmp -s cut.txt "$expected"; then
    echo "FAIL: «$command» writes" >&2
    cat cut.txt >&2
    exit 1
fi
echo "ok: $command"
