#!/usr/bin/env bash
# kalm cutlist on the example Yagi: the expected cut lists byte for byte (both editions), the
# same design with decimal commas and in inches, stdin, --strict, and the output file written
# whole or not at all.
#   cutlist.sh KALM SOURCE_DIR
set -uo pipefail
kalm=$(realpath "${1:?usage: cutlist.sh KALM SOURCE_DIR}")
examples=$(realpath "${2:?usage: cutlist.sh KALM SOURCE_DIR}")/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
yagi=$examples/yagi-144-12el.csv
options=(--freq 144.3 --boom 20 --boom-length 5500 --way bonded)

# The example's cut lists.
"$kalm" cutlist "$yagi" "${options[@]}" >kalmen.txt || fail "kalmen cut list: status $?"
cmp kalmen.txt "$examples/yagi-144-12el.expected.txt" || { diff kalmen.txt "$examples/yagi-144-12el.expected.txt"; fail "kalmen cut list"; }
"$kalm" cutlist "$yagi" "${options[@]}" --edition kalmir >kalmir.txt || fail "kalmir cut list: status $?"
cmp kalmir.txt "$examples/yagi-144-12el.kalmir.expected.txt" || { diff kalmir.txt "$examples/yagi-144-12el.kalmir.expected.txt"; fail "kalmir cut list"; }

# The same design as a spreadsheet of a decimal-comma country writes it: semicolons, "6,0",
# CR LF, a quoted name, a column of its own; the frequency and the boom as columns instead of
# options. It comes back the same way: semicolons, decimal commas, the cells as typed and the
# column of its own last; JSON with points.
"$kalm" cutlist "$yagi" "${options[@]}" --format csv >points.csv 2>/dev/null
awk -F, 'NR == 1 { print "Name;Length;Diameter;Position;Freq;Boom;Notes\r"; next }
         { printf "\"%s\";%s,0;6,0;%s;144,3;20;\"row %d; checked\"\r\n", $1, $2, $4, NR }' "$yagi" >commas.csv
"$kalm" cutlist commas.csv --boom-length 5500 --way bonded --format csv >commas.out 2>/dev/null \
    || fail "decimal commas: status $?"
"$kalm" cutlist commas.csv --boom-length 5500 --way bonded --format json >commas.json 2>/dev/null \
    || fail "decimal commas as JSON: status $?"
"$kalm" cutlist commas.csv --boom-length 5500 --way bonded --format csv --delimiter tab \
    --decimal point 2>/dev/null | head -n 2 | tail -n 1 >tab.out
python3 - points.csv commas.out commas.json tab.out <<'PY' || fail "decimal commas give another cut list"
import csv, json, sys
points = list(csv.DictReader(open(sys.argv[1])))
commas = list(csv.DictReader(open(sys.argv[2], newline=""), delimiter=";"))
assert list(commas[0])[-1] == "Notes", list(commas[0])
assert len(points) == len(commas) == 12
for i, (p, c) in enumerate(zip(points, commas)):
    assert c["Notes"] == "row %d; checked" % (i + 2), c["Notes"]
    assert c["element_diameter"] == "6,0" and c["frequency_mhz"] == "144,3", c
    assert c["length"] == p["length"] + ",0", (c["length"], p["length"])
    for field, value in p.items():
        if value in ("", "true", "false") or not value[0].isdigit() and value[0] != "-":
            assert c[field] == value, (field, c[field], value)
        else:
            assert float(c[field].replace(",", ".")) == float(value), (field, c[field], value)
document = json.load(open(sys.argv[3]))
first = document["elements"][0]
assert first["element_diameter"] == 6.0 and first["frequency_mhz"] == 144.3, first
assert first["Notes"] == "row 2; checked" and list(first)[-1] == "Notes", first
tab = open(sys.argv[4]).read().rstrip("\n").split("\t")
assert tab[0] == "REF" and "6.0" in tab and tab[-1] == "row 2; checked", tab
PY

# Code page 1251, as Russian Windows saves a spreadsheet: refused as it is, read with
# --encoding.
printf 'name,length,element,end\n\xd0\xe5\xf4,1026,6,30\n' >cp1251.csv
"$kalm" cutlist cp1251.csv --freq 144.3 --boom 20 --way bonded >/dev/null 2>err.txt
[ $? -eq 2 ] && grep -qx 'cp1251.csv:2:1: error: byte 0xD0 is not UTF-8 (expected UTF-8 text; for a file in another encoding give --encoding NAME, for example --encoding cp1251)' err.txt \
    || fail "a code page 1251 file without --encoding: $(cat err.txt)"
"$kalm" cutlist cp1251.csv --freq 144.3 --boom 20 --way bonded --encoding cp1251 --format csv 2>/dev/null \
    | grep -q '^Реф,bonded,144.3,1026,6,20,,30,' || fail "a code page 1251 file with --encoding"

# Halves: --split names the split elements.
"$kalm" cutlist "$yagi" "${options[@]}" --split DE,D1 --format csv 2>/dev/null >split.csv
python3 - split.csv <<'PY' || fail "--split"
import csv, sys
rows = {row["name"]: row for row in csv.DictReader(open(sys.argv[1]))}
assert rows["DE"]["split"] == "true" and rows["REF"]["split"] == "false"
assert abs(float(rows["DE"]["half_cut_length"]) * 2 - float(rows["DE"]["cut_length"])) < 1e-3, rows["DE"]
assert rows["REF"]["half_cut_length"] == "" and rows["D1"]["half_cut_length_text"] == "471.80"
PY

# Inches: the design converted to inches gives the same cut list, converted once at the edges.
awk -F, 'NR == 1 { print; next } { printf "%s,%.6f,%.6f,%.6f\n", $1, $2 / 25.4, $3 / 25.4, $4 / 25.4 }' \
    "$yagi" >inches.csv
"$kalm" cutlist inches.csv --freq 144.3 --boom 0.787402 --boom-length 216.535433 --way bonded \
    --units in --format csv >inches.out 2>/dev/null || fail "inches: status $?"
python3 - points.csv inches.out <<'PY' || fail "inches and mm disagree"
import csv, sys
mm = list(csv.DictReader(open(sys.argv[1])))
inch = list(csv.DictReader(open(sys.argv[2])))
assert len(mm) == len(inch) == 12, (len(mm), len(inch))
for a, b in zip(mm, inch):
    for field in ("length", "element_diameter", "boom_diameter", "end_distance", "lengthening",
                  "cut_length", "end_distance_used", "element_diameter_min", "end_distance_min"):
        assert abs(float(a[field]) - float(b[field]) * 25.4) < 2e-3, (a["name"], field, a[field], b[field])
    assert a["lengthening_percent_text"] == b["lengthening_percent_text"], a["name"]
    assert len(b["cut_length_text"].split(".")[1]) == 3, b["cut_length_text"]
PY
head -n 1 <("$kalm" cutlist inches.csv --freq 144.3 --boom 0.787402 --boom-length 216.535433 \
    --way bonded --units in) \
    | grep -qx "kalmen, lengths in inches: 144.3 MHz, boom 0.787 in, 216.535 in long, bonded" \
    || fail "the inch table's heading"
# And as a rule reads them, beside the decimals.
"$kalm" cutlist inches.csv --freq 144.3 --boom 0.787402 --boom-length 216.535433 --way bonded \
    --units in --fraction 32 | grep -q '^REF .* 40 21/32"  ' || fail "--fraction 32"


# From stdin, named so in messages.
"$kalm" cutlist - "${options[@]}" <"$yagi" | cmp - "$examples/yagi-144-12el.expected.txt" \
    || fail "from stdin"
message=$(printf 'name,length,element,end\nA,1000,4,x\n' \
    | "$kalm" cutlist - --freq 144 --boom 20 --way bonded 2>&1 >/dev/null)
grep -q '^<stdin>:2:4: error: end distance "x"' <<<"$message" || fail "stdin's name: $message"

# --strict: status 1 once an element lies outside an interval, the cut list written all the same.
printf 'name,length,element,end\nA,1000,40,30\n' >outside.csv
"$kalm" cutlist outside.csv --freq 144 --boom 20 --way bonded >strict.txt
[ $? -eq 0 ] || fail "without --strict an element outside still gives status 0"
"$kalm" cutlist outside.csv --freq 144 --boom 20 --way bonded --strict >strict.txt
[ $? -eq 1 ] || fail "--strict: status 1 expected"
grep -qx "1 element, 1 with an input outside its interval" strict.txt || fail "the summary line"
grep -q "^A .*boom diameter$" strict.txt || fail "the element's warning"

# -o: a failing input leaves an existing output file as it was, and no temporary file.
mkdir out
echo "the cut list of yesterday" >out/cut.txt
chmod 640 out/cut.txt
printf 'name,length,element,end\nA,1000,4,30\nB,1000,4,x\n' >bad.csv
"$kalm" cutlist bad.csv --freq 144 --boom 20 --way bonded -o out/cut.txt 2>/dev/null
[ $? -eq 2 ] || fail "-o with a bad input: status 2 expected"
[ "$(cat out/cut.txt)" = "the cut list of yesterday" ] || fail "-o: the old file was changed"
[ "$(ls -A out)" = cut.txt ] || fail "-o: files left beside the output: $(ls -A out)"
"$kalm" cutlist "$yagi" "${options[@]}" -o out/cut.txt >stdout.txt || fail "-o: status $?"
cmp out/cut.txt "$examples/yagi-144-12el.expected.txt" || fail "-o: the file is not the cut list"
[ ! -s stdout.txt ] || fail "-o: output on stdout too"
[ "$(stat -c %a out/cut.txt)" = 640 ] || fail "-o: the replaced file's mode is $(stat -c %a out/cut.txt)"
[ "$(ls -A out)" = cut.txt ] || fail "-o: files left beside the output: $(ls -A out)"
"$kalm" cutlist "$yagi" "${options[@]}" -o no/such/folder/cut.txt 2>err.txt
[ $? -eq 2 ] && grep -q '^kalm: error: -o no/such/folder/cut.txt: cannot create a temporary file beside it: No such file or directory$' err.txt \
    || fail "-o into a missing folder: $(cat err.txt)"
cp "$yagi" own.csv
"$kalm" cutlist own.csv "${options[@]}" -o ./own.csv 2>err.txt
[ $? -eq 2 ] && cmp -s own.csv "$yagi" \
    && grep -qx 'kalm: error: -o ./own.csv: is the design file itself (expected another file for the cut list)' err.txt \
    || fail "-o onto the design file: $(cat err.txt)"
# -o onto a file that cannot be replaced (a device, a pipe) writes into it, also whole or not
# at all, and leaves it what it was.
[ -z "$("$kalm" cutlist bad.csv --freq 144 --boom 20 --way bonded -o /dev/stdout 2>/dev/null)" ] \
    || fail "-o /dev/stdout with a bad input wrote a partial cut list"
"$kalm" cutlist "$yagi" "${options[@]}" -o /dev/stdout | cmp -s - "$examples/yagi-144-12el.expected.txt" \
    || fail "-o /dev/stdout"
[ -c /dev/null ] || fail "/dev/null is no longer a device"
# Without -o nothing reaches stdout unless the whole input is good.
[ -z "$("$kalm" cutlist bad.csv --freq 144 --boom 20 --way bonded 2>/dev/null)" ] \
    || fail "a bad input wrote a partial cut list to stdout"

# JSON: one document with the counts.
"$kalm" cutlist "$yagi" "${options[@]}" --format json >yagi.json || fail "json: status $?"
python3 - yagi.json <<'PY' || fail "the JSON document"
import json, sys
document = json.load(open(sys.argv[1]))
assert document["edition"] == "kalmen" and document["units"] == "mm"
assert document["element_count"] == 12 and document["outside_count"] == 0
reflector = document["elements"][0]
assert reflector["name"] == "REF" and reflector["lengthening_text"] == "6.95", reflector
assert reflector["cut_length_text"] == "1032.95" and reflector["end_distance_used"] == 30
assert document["elements"][1]["end_distance_capped"] is True
PY

# The README shows the command and its cut list as they are.
python3 - "$examples/../README.md" "$examples/yagi-144-12el.expected.txt" <<'PY' || fail "README's cut list"
import sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
start = next(i for i, line in enumerate(lines) if line.startswith("<!-- kalm-cutlist:"))
command = lines[start + 1]
assert command == "    $ kalm cutlist examples/yagi-144-12el.csv --freq 144.3 --boom 20 --boom-length 5500 --way bonded", command
block = []
for line in lines[start + 2:]:
    if not line.startswith("    "):
        break
    block.append(line[4:])
expected = open(sys.argv[2], encoding="utf-8").read().rstrip("\n").split("\n")
assert block == expected, "\n".join(block)
PY

[ $failures -eq 0 ] && echo "kalm cutlist: every case passed"
[ $failures -eq 0 ]
