#!/usr/bin/env bash
# The Windows program under Wine against the Linux program, in pipe mode: the generated key
# scripts of one edition, each transcript and exit status byte for byte.
#
#   differential.sh EDITION COUNT LINUX_PROGRAM WINDOWS_LAUNCHER
set -euo pipefail
edition=$1 count=$2 linux=$3 windows=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C # the Linux program then writes UTF-8, as the Windows one always does

python3 "$here/../differential/generate_scripts.py" --seed 15 --count "$count" \
    --edition "$edition" --out "$work/keys"

# Each script: its transcript and, on the last line of a file of its own, the exit status.
run_all() { # side program
    mkdir -p "$work/$1"
    find "$work/keys" -name '*.keys' -printf '%f\n' | sort |
        xargs -P "$(nproc)" -I{} bash -c \
            'status=0; "$0" <"$1/keys/{}" >"$1/$2/{}.out" 2>"$1/$2/{}.err" || status=$?
             echo "$status" >"$1/$2/{}.status"' "$2" "$work" "$1"
}
run_all linux "$linux"
run_all windows "$windows"

# Once in several thousand starts under load, Wine fails to start a program at all: no output,
# status 1, nothing on stderr (with KALM_WINEDEBUG=err+all Wine says why: "failed to map the
# shared user data: c0000018", its address space taken at start). Such a run is repeated once,
# and counted.
restarted=0
run_one() { # side program name
    local status=0
    "$2" <"$work/keys/$3" >"$work/$1/$3.out" 2>"$work/$1/$3.err" || status=$?
    echo "$status" >"$work/$1/$3.status"
}
for keys in "$work"/keys/*.keys; do
    name=$(basename "$keys")
    if [ ! -s "$work/windows/$name.out" ] && [ ! -s "$work/windows/$name.err" ] &&
        [ "$(cat "$work/windows/$name.status")" != 0 ] && [ -s "$work/linux/$name.out" ]; then
        run_one windows "$windows" "$name"
        restarted=$((restarted + 1))
    fi
done

differing=0
for keys in "$work"/keys/*.keys; do
    name=$(basename "$keys")
    for part in out err status; do
        if ! cmp -s "$work/linux/$name.$part" "$work/windows/$name.$part"; then
            differing=$((differing + 1))
            if [ "$differing" -le 3 ]; then
                echo "FAIL: $name: the $part differs (Linux <, Windows >)" >&2
                diff "$work/linux/$name.$part" "$work/windows/$name.$part" | head -20 >&2 || true
                echo "Windows side: status $(cat "$work/windows/$name.status"), stderr:" >&2
                head -c 2000 "$work/windows/$name.err" >&2
            fi
            break
        fi
    done
done
total=$(find "$work/keys" -name '*.keys' | wc -l)
[ "$total" -eq "$count" ] || { echo "FAIL: $total scripts generated, $count asked" >&2; exit 1; }
echo "$edition: $((total - differing)) of $total transcripts identical" \
    "($restarted run again after Wine failed to start the program)"
[ "$differing" -eq 0 ]
