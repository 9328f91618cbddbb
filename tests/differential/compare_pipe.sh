#!/usr/bin/env bash
# The WebAssembly build in pipe mode against the native programs: the same generated key
# scripts into both, the transcripts compared byte for byte. Any differing row fails, with
# the first few differences shown.
#
#   compare_pipe.sh NATIVE_PROGRAMS_DIR KALM_PIPE_JS COUNT [SEED]
set -euo pipefail
export LC_ALL=C # no locale: the native programs take and write UTF-8
native=$1
runner=$2
count=$3
seed=${4:-20261222}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in node python3; do
    command -v "$tool" >/dev/null || { echo "compare_pipe.sh: $tool not found" >&2; exit 1; }
done
for program in "$native/kalmen" "$native/kalmir" "$runner"; do
    [ -e "$program" ] || { echo "compare_pipe.sh: $program is not built" >&2; exit 1; }
done

differing=0
for edition in kalmen kalmir; do
    mkdir -p "$work/keys-$edition" "$work/native-$edition" "$work/web-$edition"
    python3 "$here/generate_scripts.py" --seed "$seed" --count "$count" --edition "$edition" \
        --out "$work/keys-$edition"
    for keys in "$work/keys-$edition"/*.keys; do
        name=$(basename "$keys" .keys)
        "$native/$edition" <"$keys" >"$work/native-$edition/$name.txt" 2>/dev/null
    done
    printf '%s\n' "$work/keys-$edition"/*.keys |
        node "$runner" --edition "$edition" --batch "$work/web-$edition"
    for transcript in "$work/native-$edition"/*.txt; do
        name=$(basename "$transcript")
        if ! cmp -s "$transcript" "$work/web-$edition/$name"; then
            differing=$((differing + 1))
            if [ "$differing" -le 5 ]; then
                echo "--- $edition ${name%.txt}: native < > web" >&2
                diff "$transcript" "$work/web-$edition/$name" | head -10 >&2 || true
            fi
        fi
    done
    echo "$edition: $count scripts compared"
done
if [ "$differing" -gt 0 ]; then
    echo "FAIL: $differing transcripts differ" >&2
    exit 1
fi
echo "0 transcripts differ"
