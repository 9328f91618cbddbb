#!/usr/bin/env bash
# kalm cutlist on a modelling program's design file: each format's cut list equals that of the
# CSV design with the end distances worked out by hand, the examples' cut lists as the READMEs
# show them, tapered elements' sections, the options that stand in for the file, and the
# refusals, each with nothing on stdout.
#   design_files.sh KALM SOURCE_DIR
set -uo pipefail
kalm=$(realpath "${1:?usage: design_files.sh KALM SOURCE_DIR}")
source_dir=$(realpath "${2:?usage: design_files.sh KALM SOURCE_DIR}")
examples=$source_dir/examples
fixtures=$source_dir/tests/fixtures/design_files
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# The same cut list, but for the columns only a design file fills (the position from the axis,
# the sections), number by number within float noise; a rounded text within its last digit,
# since inches converted in another order may round a tie the other way.
same_cut_list() {
    python3 - "$1" "$2" <<'PY'
import csv, sys
a = list(csv.DictReader(open(sys.argv[1])))
b = list(csv.DictReader(open(sys.argv[2])))
assert len(a) == len(b) and a, (len(a), len(b))
for x, y in zip(a, b):
    for field in x:
        if field in ("position", "sections", "tip_cut_length"):
            continue
        try:
            noise = 1.001e-3 if field.endswith("_text") else 1e-5 * max(1, abs(float(y[field])))
            same = abs(float(x[field]) - float(y[field])) <= noise
        except ValueError:
            same = x[field] == y[field]
        assert same, (x["name"], field, x[field], y[field])
PY
}

# design | its options | the CSV design by hand (name,length,element,end; printf format) | the
# CSV design's options
cases=$(cat <<'TABLE'
examples/yagi-144-5el.nec|--way bonded|REF,1025,6,57\nDE,987,6,367\nD1,945,6,597\nD2,935,6,517\nD3,923,6,57\n|--freq 144.3 --boom 25 --way bonded
examples/yagi-432-4el.maa|--way bonded --boom 15 --overhang 40|REF,347,4,38\nDE,332,8,146\nD1,315,4,198\nD2,311,4,38\n|--freq 432.1 --boom 15 --way bonded
examples/yagi-50-3el.yag|--way insulated --boom 2 --overhang 3 --units in|REF,228,0.75,2.625\nDE,218,0.75,44.625\nD1,212,0.75,2.625\n|--freq 50.1 --boom 2 --way insulated --units in
tests/fixtures/design_files/split_driven.nec|--way bonded|REF,1040,6,27\nDE,980,6,227\nD1,940,4,28\n|--freq 144.3 --boom 20 --way bonded
tests/fixtures/design_files/plates.yag|--way bonded --boom 2 --overhang 2 --units in|REF,118.28,0.5,1.75\nDE,113.28,0.5,31.75\nD1,110.28,0.5,51.75\nD2,107.28,0.5,1.75\n|--freq 50.1 --boom 2 --way bonded --units in
tests/fixtures/design_files/taper.maa|--way near --gap 2 --boom 20 --overhang 60,80|REF,1040,6,57\nDE,1000,12,254\nD1,940,4,78\n|--freq 144.3 --boom 20 --way near --gap 2
TABLE
)
while IFS='|' read -r design options rows csv_options; do
    read -ra argv <<<"$options"
    read -ra csv_argv <<<"$csv_options"
    "$kalm" cutlist "$source_dir/$design" "${argv[@]}" --format csv >design.out 2>/dev/null \
        || { fail "$design: status $?"; continue; }
    # shellcheck disable=SC2059 # the table's rows are printf formats
    printf "name,length,element,end\n$rows" >by_hand.csv
    "$kalm" cutlist by_hand.csv "${csv_argv[@]}" --format csv >by_hand.out 2>/dev/null \
        || { fail "$design: the CSV by hand: status $?"; continue; }
    same_cut_list design.out by_hand.out || fail "$design: not the cut list of the CSV by hand"
done <<<"$cases"

# The examples' cut lists, and the READMEs and the manual page show each with its command.
while IFS='|' read -r design options; do
    read -ra argv <<<"$options"
    expected=$examples/${design%.*}.expected.txt
    "$kalm" cutlist "$examples/$design" "${argv[@]}" >out.txt 2>/dev/null || fail "$design: status $?"
    cmp -s out.txt "$expected" || { diff out.txt "$expected"; fail "$design: the expected cut list"; }
    for readme in README.md README.ru.md; do
        python3 - "$source_dir/$readme" "$expected" "kalm cutlist examples/$design $options" <<'PY' \
            || fail "$readme: the cut list of $design"
import sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
command = "    $ " + sys.argv[3]
start = lines.index(command)
block = []
for line in lines[start + 1:]:
    if not line.startswith("    "):
        break
    block.append(line[4:])
expected = open(sys.argv[2], encoding="utf-8").read().rstrip("\n").split("\n")
assert block == expected, "\n".join(block)
PY
    done
    python3 - "$source_dir/man/kalm.1" "$expected" "kalm cutlist /usr/share/doc/kalm/examples/$design $options" <<'PY' \
        || fail "man/kalm.1: the cut list of $design"
import sys
def plain(line):
    return line.replace("\\-", "-").replace("\\e", "\\")
lines = [plain(line) for line in open(sys.argv[1], encoding="utf-8").read().split("\n")]
start = lines.index("$ " + sys.argv[3])
block = lines[start + 1:lines.index(".EE", start)]
expected = open(sys.argv[2], encoding="utf-8").read().rstrip("\n").split("\n")
assert block == expected, "\n".join(block)
PY
done <<'TABLE'
yagi-144-5el.nec|--way bonded
yagi-432-4el.maa|--way bonded --boom 15 --overhang 40
yagi-50-3el.yag|--way insulated --boom 2 --overhang 3 --units in
TABLE

# Tapered elements: each half's sections from the boom outwards, half the lengthening on each tip.
"$kalm" cutlist "$examples/yagi-50-3el.yag" --way insulated --boom 2 --overhang 3 --units in \
    --format csv >tapered.csv 2>/dev/null
"$kalm" cutlist "$examples/yagi-50-3el.yag" --way insulated --boom 2 --overhang 3 --units in \
    --format json >tapered.json 2>/dev/null
python3 - tapered.csv tapered.json <<'PY' || fail "the tapered elements' sections"
import csv, json, sys
rows = list(csv.DictReader(open(sys.argv[1])))
def close(a, b):
    return abs(a - b) < 1e-5 * max(1, abs(b))
tips = (66, 61, 58)
for r, tip in zip(rows, tips):
    assert all(close(float(x), y) for x, y in zip(r["sections"].split("|"), (24, 24, tip))), r["sections"]
    assert abs(float(r["tip_cut_length"]) - (tip + float(r["lengthening"]) / 2)) < 1e-5, r
    assert abs(2 * (48 + float(r["tip_cut_length"])) - float(r["cut_length"])) < 1e-4, r
document = json.load(open(sys.argv[2]))
driven = document["elements"][1]
expected = [(24, 0.75), (24, 0.625), (61, 0.5)]
assert len(driven["sections"]) == 3, driven["sections"]
for section, (length, diameter) in zip(driven["sections"], expected):
    assert close(section["length"], length) and close(section["diameter"], diameter), section
assert driven["tip_cut_length"] == float(rows[1]["tip_cut_length"])
PY
"$kalm" cutlist "$examples/yagi-144-5el.nec" --way bonded --format csv 2>/dev/null >plain.csv
python3 -c "import csv,sys; assert all(r['sections'] == r['tip_cut_length'] == '' for r in csv.DictReader(open(sys.argv[1])))" plain.csv \
    || fail "an element of one tube has sections"

# The options win over the file; the format by --from or the extension in any case.
nec=$examples/yagi-144-5el.nec
field() { python3 -c "import csv,sys; print(' '.join(r[sys.argv[2]] for r in csv.DictReader(open(sys.argv[1]))))" "$@"; }
"$kalm" cutlist "$nec" --way bonded --freq 145 --boom 30 --overhang 100,20 --format csv >over.csv 2>/dev/null \
    || fail "options over the file: status $?"
[ "$(field over.csv frequency_mhz)" = "145 145 145 145 145" ] || fail "--freq over the FR card: $(field over.csv frequency_mhz)"
[ "$(field over.csv boom_diameter)" = "30 30 30 30 30" ] || fail "--boom over the boom wire: $(field over.csv boom_diameter)"
[ "$(field over.csv end_distance)" = "97 407 637 477 17" ] || fail "--overhang over the boom wire: $(field over.csv end_distance)"
cp "$nec" YAGI.NEC
"$kalm" cutlist YAGI.NEC --way bonded | cmp -s - "$examples/yagi-144-5el.expected.txt" || fail "the extension in capitals"
"$kalm" cutlist - --from nec --way bonded <"$nec" | cmp -s - "$examples/yagi-144-5el.expected.txt" || fail "--from nec on stdin"
cp "$nec" deck.txt
"$kalm" cutlist deck.txt --from NEC --way bonded | cmp -s - "$examples/yagi-144-5el.expected.txt" || fail "--from over the extension"

# A deck without FR card: NEC's 299.8 MHz, said on stderr.
grep -v '^FR' "$nec" >no_fr.nec
"$kalm" cutlist no_fr.nec --way bonded --format csv >no_fr.csv 2>err.txt || fail "no FR card: status $?"
grep -q "^no_fr.nec: note: .*299.8 MHz" err.txt || fail "no FR card: no note: $(cat err.txt)"
[ "$(field no_fr.csv frequency_mhz)" = "299.8 299.8 299.8 299.8 299.8" ] || fail "no FR card: $(field no_fr.csv frequency_mhz)"
# --freq stands in for the missing card: no note of a default then.
"$kalm" cutlist no_fr.nec --way bonded --freq 144.3 --format csv >/dev/null 2>err.txt || fail "no FR card, --freq: status $?"
! grep -q "299.8" err.txt || fail "no FR card, --freq: the default is still noted: $(cat err.txt)"

# The picture of --plot takes a design file too, the boom as long as the file places it.
if "$kalm" cutlist --help | grep -q -- --plot; then
    "$kalm" cutlist "$nec" --way bonded --plot antenna.svg >/dev/null 2>err.txt || fail "--plot: status $?: $(cat err.txt)"
    grep -q "<svg" antenna.svg || fail "--plot: no picture"
fi

# status | the whole of stderr (printf format) | file name | options | the file (printf format)
refusals=$(cat <<'TABLE'
2|design.maa: error: the design has no boom wire, so the boom's ends are unknown: give --overhang R[,F], how far the boom reaches beyond the rear and the front element's axis|design.maa|--way bonded --boom 20|Two\n*\n144\n*\n2\n0, -0.5, 0, 0, 0.5, 0, 0.003, 0\n0.3, -0.48, 0, 0.3, 0.48, 0, 0.003, 0\n*\n1, 1\nw2c, 0.0, 1.0\n*\n0, 1\n*\n800, 80, 2.0, 2\n*\n0, 2.0, 0, 50.0, 120, 60, 0.0\n
2|design.nec: error: --boom-length cannot place a design file's elements on the boom (expected --overhang R[,F], how far the boom reaches beyond the rear and the front element's axis)|design.nec|--way bonded --boom-length 900|GW 1 9 0 -0.5 0 0 0.5 0 0.003\nGW 2 9 0.3 -0.48 0 0.3 0.48 0 0.003\nGW 3 9 -0.1 0 0 0.4 0 0 0.01\nEX 0 2 5 0 1\nFR 0 1 0 0 144\nEN\n
2|design.nec:3: error: the boom wire ends at or inside element D1, which leaves it without an end distance; give --overhang R[,F], how far the boom reaches beyond the rear and the front element's axis|design.nec|--way bonded|GW 1 9 0 -0.5 0 0 0.5 0 0.003\nGW 2 9 0.3 -0.48 0 0.3 0.48 0 0.003\nGW 3 9 -0.1 0 0 0.3 0 0 0.01\nEX 0 1 5 0 1\nFR 0 1 0 0 144\nEN\n
2|design.nec: note: the FR card on line 5 is a sweep of 11 frequencies from 140 MHz, none of them the design's\ndesign.nec: error: the file sweeps a range of frequencies, none of them the design's (expected --freq MHZ, the design frequency)|design.nec|--way bonded|GW 1 9 0 -0.5 0 0 0.5 0 0.003\nGW 2 9 0.3 -0.48 0 0.3 0.48 0 0.003\nGW 3 9 -0.1 0 0 0.4 0 0 0.01\nEX 0 1 5 0 1\nFR 0 11 0 0 140 1\nEN\n
2|design.yag: error: a design file does not say how its elements are mounted (expected --way near, insulated or bonded)|design.yag|--boom 2 --overhang 300|Two\n50.1 MHz\n2 elements, inches\n0.5\n0 60\n40 57\n
2|design.yag: error: the design gives no boom diameter (expected --boom)|design.yag|--way bonded --overhang 300|Two\n50.1 MHz\n2 elements, inches\n0.5\n0 60\n40 57\n
2|design.yag: error: a design file does not give the gap of elements near the boom (expected --gap)|design.yag|--way near --boom 2 --overhang 300|Two\n50.1 MHz\n2 elements, inches\n0.5\n0 60\n40 57\n
2|kalm: error: --overhang is for a modelling program's design (--from nec, maa or yag on stdin; a CSV design gives positions or end distances, or --boom-length)|design.csv|--way bonded --freq 144 --boom 20 --overhang 30|name,length,element,end\nA,1000,4,30\n
2|design.maa:4: error: element DE: its length, diameter or place is too large (expected lengths below 3.4E+38 mm)|design.maa|--way bonded --boom 20 --overhang 50|Span beyond a float\r\n144.3\r\n1, 1, 0\r\n1e50, -0.52, 0.0, 0.0, 0.52, 0.0, 0.003, 0\r\nw1c, 0.0, 1.0\r\n
2|kalm: error: --overhang "x": the overhang is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|design.yag|--way bonded --boom 2 --overhang 3,x|Two\n50.1 MHz\n2 elements, inches\n0.5\n0 60\n40 57\n
TABLE
)
while IFS='|' read -r status message name options content; do
    # shellcheck disable=SC2059 # the table's file contents are printf formats
    printf "$content" >"$name"
    read -ra argv <<<"$options"
    "$kalm" cutlist "$name" "${argv[@]}" >out.txt 2>err.txt
    actual=$?
    # shellcheck disable=SC2059 # so are its messages, for the lines of a note before them
    if [ "$actual" -ne "$status" ] || [ "$(cat err.txt)" != "$(printf "$message")" ] || [ -s out.txt ]; then
        echo "FAILED: kalm cutlist $name $options, with $name: $content"
        echo "  expected status $status, no output and on stderr: $message"
        echo "  got status $actual; stderr:"
        sed 's/^/    /' err.txt
        failures=$((failures + 1))
    fi
done <<<"$refusals"

[ $failures -eq 0 ] && echo "kalm cutlist on design files: every case passed"
[ $failures -eq 0 ]
