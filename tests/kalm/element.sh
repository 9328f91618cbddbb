#!/usr/bin/env bash
# kalm element: each case's exit status and one line it must write (stdout, or stderr for an
# error).
#   element.sh KALM
set -uo pipefail
kalm=${1:?usage: element.sh KALM}
failures=0

# status | the line expected (whole line) | arguments after "kalm element"
# A word option takes its words only (the way in any case), never the number its value has
# inside; every bad number is told, not only the first.
cases=$(cat <<'TABLE'
0|lengthening              2.15 mm (0.66 %)|--way insulated --freq 432 --element 4 --boom 15 --end 30
0|lengthening              2.15 mm (0.66 %)|--way insulated --freq 432 --element 4 --boom 15 --end 30 --edition kalmir
0|boom diameter              15 mm  interval: 4.94 to 59.26 mm|--way insulated --freq 432 --element 4 --boom 15 --end 30
0|end distance used          30 mm|--way insulated --freq 432 --element 4 --boom 15 --end 30
0|end distance used         140 mm (capped)|--way bonded --freq 144 --element 8 --boom 20 --end 200
0|end distance used         100 mm (capped)|--way bonded --freq 144 --element 8 --boom 20 --end 200 --edition kalmir
0|warning: the boom diameter 20 mm lies outside its interval (49.38 to 245.83 mm); a great error is possible|--way near --freq 144 --element 40 --boom 20 --end 5 --gap 1
1|warning: the boom diameter 20 mm lies outside its interval (49.38 to 245.83 mm); a great error is possible|--way near --freq 144 --element 40 --boom 20 --end 5 --gap 1 --strict
0|"lengthening_text": "2.15",|--way insulated --freq 432 --element 4 --boom 15 --end 30 --format json
0|"lengthening": 2.1463075,|--way insulated --freq 432 --element 4 --boom 15 --end 30 --format json
0|"units": "in",|--way insulated --freq 432 --element 0.15748 --boom 0.5905512 --end 1.1811024 --units in --format json
2|kalm: error: --freq "4x": the frequency is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|--way insulated --freq 4x --element 4 --boom 15 --end 30
2|kalm: error: --element "4,5": the element diameter is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|--way insulated --freq 432 --element 4,5 --boom 15 --end 30
2|kalm: error: --end "1234567890123456789": the end distance is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|--way insulated --freq 432 --element 4 --boom 15 --end 1234567890123456789
2|kalm: error: --boom "1e39": the boom diameter is too large (expected a number below 3.4E+38)|--way insulated --freq 432 --element 4 --boom 1e39 --end 30
2|kalm: error: --boom "-15": the boom diameter must be above 0 (expected a number above 0)|--way insulated --freq 432 --element 4 --boom -15 --end 30
2|kalm: error: --freq "0": the frequency must be above 0 (expected a number above 0)|--way insulated --freq 0 --element 4 --boom 15 --end 30
2|kalm: error: --gap "-1": the gap must be 0 or more (expected a number of 0 or more)|--way near --freq 432 --element 4 --boom 15 --end 30 --gap -1
2|kalm: error: --gap is required for --way near (expected the space between element and boom, 0 or more)|--way near --freq 432 --element 4 --boom 15 --end 30
2|kalm: error: --gap is refused for --way bonded: only an element near the boom has a gap (expected no --gap)|--way bonded --freq 432 --element 4 --boom 15 --end 30 --gap 1
2|kalm: error: --way: ugly not in {near,insulated,bonded}|--way ugly --freq 432 --element 4 --boom 15 --end 30
2|kalm: error: --end is required|--way bonded --freq 432 --element 4 --boom 15
0|lengthening              2.15 mm (0.66 %)|--way INSULATED --freq 432 --element 4 --boom 15 --end 30
2|kalm: error: --gap is refused for --way bonded: only an element near the boom has a gap (expected no --gap)|--way Bonded --freq 432 --element 4 --boom 15 --end 30 --gap 1
2|kalm: error: --way: 1 not in {near,insulated,bonded}|--way 1 --freq 432 --element 4 --boom 15 --end 30
2|kalm: error: --edition: KALMIR not in {kalmen,kalmir}|--way bonded --freq 432 --element 4 --boom 15 --end 30 --edition KALMIR
2|kalm: error: --edition: 1 not in {kalmen,kalmir}|--way bonded --freq 432 --element 4 --boom 15 --end 30 --edition 1
2|kalm: error: --format: 2 not in {text,json,csv}|--way bonded --freq 432 --element 4 --boom 15 --end 30 --format 2
2|kalm: error: --units: 0 not in {mm,in}|--way bonded --freq 432 --element 4 --boom 15 --end 30 --units 0
2|kalm: error: --freq "4x": the frequency is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|--way near --freq 4x --element 4 --boom -15 --end 30
2|kalm: error: --boom "-15": the boom diameter must be above 0 (expected a number above 0)|--way near --freq 4x --element 4 --boom -15 --end 30
2|kalm: error: --gap is required for --way near (expected the space between element and boom, 0 or more)|--way near --freq 4x --element 4 --boom -15 --end 30
TABLE
)

while IFS='|' read -r status line arguments; do
    read -ra argv <<<"$arguments"
    out=$("$kalm" element "${argv[@]}" 2>&1)
    actual=$?
    # JSON members are compared without their indentation.
    if [ "$actual" -ne "$status" ] || ! sed "s/^ *//" <<<"$out" | grep -qxF -- "$line"; then
        echo "FAILED: kalm element $arguments"
        echo "  expected status $status and the line: $line"
        echo "  got status $actual and:"
        sed 's/^/    /' <<<"$out"
        failures=$((failures + 1))
    fi
done <<<"$cases"

# An argument's control characters do not reach the terminal.
out=$("$kalm" element --way $'\e[2J' --freq 432 --element 4 --boom 15 --end 30 2>&1)
[ "$(head -n 1 <<<"$out")" = 'kalm: error: --way: ?[2J not in {near,insulated,bonded}' ] \
    || { echo "FAILED: a control character in an argument: $out"; failures=$((failures + 1)); }

# The text of the element's numbers: inches in, the same element as in mm.
mm=$("$kalm" element --way insulated --freq 432 --element 4 --boom 15 --end 30 --format csv)
inch=$("$kalm" element --way insulated --freq 432 --element 0.15748031 --boom 0.5905512 \
    --end 1.1811024 --units in --format csv)
field() { # field CSV NAME
    awk -F, -v name="$2" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == name) c = i }
                          NR == 2 { print $c }' <<<"$1"
}
[ "$(field "$mm" lengthening_text)" = 2.15 ] || { echo "FAILED: mm lengthening_text"; failures=$((failures + 1)); }
[ "$(field "$inch" lengthening_text)" = 0.085 ] \
    || { echo "FAILED: inch lengthening_text $(field "$inch" lengthening_text)"; failures=$((failures + 1)); }

[ $failures -eq 0 ] && echo "kalm element: every case passed"
[ $failures -eq 0 ]
