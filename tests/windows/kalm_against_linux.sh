#!/usr/bin/env bash
# kalm.exe under Wine against the Linux kalm: the same standard output, standard error and
# exit status for the example Yagi's cut list (both editions, every output form, -o) and for
# single elements (inside and outside their intervals, a fault, usage errors).
#
#   kalm_against_linux.sh LINUX_KALM WINDOWS_LAUNCHER SOURCE_DIR
set -uo pipefail
linux=$(realpath "$1") windows=$(realpath "$2")
examples=$3/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$examples/yagi-144-12el.csv" yagi.csv # a relative path: the same text on both sides

cases=()
yagi="cutlist yagi.csv --freq 144.3 --boom 20 --boom-length 5500 --way bonded"
for edition in kalmen kalmir; do
    for format in table csv json; do
        cases+=("$yagi --edition $edition --format $format")
    done
done
cases+=("$yagi --units in" "$yagi --strict --boom 3")
cases+=("element --way insulated --freq 432 --element 4 --boom 15 --end 30"
        "element --way near --freq 144 --element 6 --boom 20 --end 100 --gap 5 --format json"
        "element --way bonded --freq 1 --element 0.1 --boom 2000 --end 10000 --strict"
        "element --way bonded --freq 1e-40 --element 4 --boom 15 --end 30"
        "element --way sideways --freq 432 --element 4 --boom 15 --end 30"
        "element --freq 432,5 --element 4 --boom 15 --end 30 --way near --gap 1"
        "cutlist missing.csv --freq 144 --boom 20 --way near")

run() { # side program name arguments...
    local side=$1 program=$2 name=$3
    shift 3
    local status=0
    "$program" "$@" >"$side-$name.out" 2>"$side-$name.err" || status=$?
    echo "$status" >"$side-$name.status"
}
failures=0
for i in "${!cases[@]}"; do
    read -r -a arguments <<<"${cases[$i]}"
    run linux "$linux" "$i" "${arguments[@]}"
    run windows "$windows" "$i" "${arguments[@]}"
    for part in out err status; do
        if ! cmp -s "linux-$i.$part" "windows-$i.$part"; then
            echo "FAIL: kalm ${cases[$i]}: the $part differs (Linux <, Windows >)"
            diff "linux-$i.$part" "windows-$i.$part" | head -10
            failures=$((failures + 1))
        fi
    done
done

# -o: the file is the cut list that stdout gets, and an existing file is replaced whole.
echo old >cut.txt
"$windows" $yagi -o cut.txt || { echo "FAIL: -o: status $?"; failures=$((failures + 1)); }
"$linux" $yagi >expected.txt
cmp -s cut.txt expected.txt || { echo "FAIL: -o wrote another file"; failures=$((failures + 1)); }
leftovers=$(ls -A | grep -c '^\.cut\.txt' || true)
[ "$leftovers" -eq 0 ] || { echo "FAIL: -o left a temporary file"; failures=$((failures + 1)); }

echo "kalm: ${#cases[@]} cases and -o compared, $failures differences"
[ "$failures" -eq 0 ]
