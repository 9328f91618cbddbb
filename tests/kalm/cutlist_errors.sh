#!/usr/bin/env bash
# kalm cutlist on malformed design files and options: the exit status and the one message on
# stderr, in the compiler form, naming the place, what was found and what was expected.
#   cutlist_errors.sh KALM
set -uo pipefail
kalm=$(realpath "${1:?usage: cutlist_errors.sh KALM}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

# status | the whole of stderr | options after the file | the design file (printf format)
cases=$(cat <<'TABLE'
2|design.csv:3:3: error: element diameter "4,5x" is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000,4.5,30\nB,1000,"4,5x",30\n
2|design.csv:3:3: error: element diameter "4,5x" is not a number (expected a number such as 4.5, 4,5 or 1.2E-3 (at most 18 digits))|--freq 144 --boom 20 --way bonded|name;length;element;end\nA;1000;4,5;30\nB;1000;4,5x;30\n
2|design.csv:2:3: error: element diameter "4,5" is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000,"4,5",30\n
2|design.csv:2:2: error: free-space length "1000 mm" is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000 mm,4,30\n
2|design.csv:2:2: error: free-space length "1234567890123456789" is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1234567890123456789,4,30\n
2|design.csv:2:3: error: element diameter "1e39" is too large (expected a number below 3.4E+38 mm)|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000,1e39,30\n
2|design.csv:2:3: error: element diameter "-4" must be above 0 (expected a number above 0)|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000,-4,30\n
2|design.csv:2:4: error: end distance "0" must be above 0 (expected a number above 0)|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000,4,0\n
2|design.csv:2:6: error: gap "-1" must be 0 or more (expected a number of 0 or more)|--freq 144 --boom 20|name,length,element,end,way,gap\nA,1000,4,30,near,-1\n
2|design.csv:2:5: error: way "sideways" is not a mounting way (expected near, insulated or bonded)|--freq 144 --boom 20|name,length,element,end,way\nA,1000,4,30,sideways\n
2|design.csv:2:3: error: unterminated quoted field: the file ends inside it (expected a closing quote)|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000,"4.5,30\nB,1000,4,30\n
2|design.csv:2:3: error: misplaced quote (expected a field wholly in quotes, with a quote inside it written twice, or a field without quotes)|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000,"4.5"x,30\n
2|design.csv:2:5: error: wrong number of fields: 5 (expected 4, as in the header)|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000,4,30,7\n
2|design.csv:2:4: error: wrong number of fields: 3 (expected 4, as in the header)|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000,4\n
2|design.csv:1: error: no column element and no --element (expected the column, or the option for every element)|--freq 144 --boom 20 --way bonded|name,length,end\nA,1000,30\n
2|design.csv:1: error: no column freq and no --freq (expected the column, or the option for every element)|--boom 20 --way bonded|name,length,element,end\nA,1000,4,30\n
2|design.csv:1: error: no column length (expected the free-space length of every element)|--freq 144 --boom 20 --way bonded|name,element,end\nA,4,30\n
2|design.csv:1: error: no column position or end (expected one of them: the position along the boom or the end distance)|--freq 144 --boom 20 --way bonded|name,length,element\nA,1000,4\n
2|design.csv:1:4: error: unknown column "lenght" (expected name, length, element, boom, freq, position, end, way or gap)|--freq 144 --boom 20 --way bonded|name,length,element,lenght,end\nA,1000,4,1,30\n
2|design.csv:1:3: error: column "length" is given twice (expected it once; first in column 2)|--freq 144 --boom 20 --way bonded|name,length,LENGTH,element,end\nA,1000,1,4,30\n
2|design.csv:2:3: error: the element diameter is empty and no --element gives it (expected a number)|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000,,30\n
2|design.csv:2:4: error: position "1300" lies beyond the boom length 1200 mm (expected a position from 0 to 1200 mm)|--freq 144 --boom 20 --way bonded --boom-length 1200|name,length,element,position\nA,1000,4,1300\n
2|design.csv:2:4: error: position "1200" is at an end of the boom, where the end distance is 0 (expected a position inside the boom)|--freq 144 --boom 20 --way bonded --boom-length 1200|name,length,element,position\nA,1000,4,1200\n
2|design.csv:2:5: error: gap "1" is given for a bonded element (expected an empty cell: only an element near the boom has a gap)|--freq 144 --boom 20|name,length,element,end,gap,way\nA,1000,4,30,1,bonded\n
2|design.csv:2:5: error: the gap is empty and no --gap gives it (expected a number)|--freq 144 --boom 20 --way near|name,length,element,end,gap\nA,1000,4,30,\n
2|design.csv: error: the file is empty (expected a header row naming the columns)|--freq 144 --boom 20 --way bonded|
2|kalm: error: --gap is refused with --way insulated: only an element near the boom has a gap (expected no --gap)|--freq 144 --boom 20 --way insulated --gap 1|name,length,element,end\nA,1000,4,30\n
2|kalm: error: --boom-length "12o0": the boom length is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|--freq 144 --boom 20 --way bonded --boom-length 12o0|name,length,element,position\nA,1000,4,100\n
3|design.csv:2: error: arithmetic overflow in the wavelength (error 6 at 100)|--boom 20 --way bonded|name,length,element,end,freq\nA,1000,4,30,1e-38\n
TABLE
)

while IFS='|' read -r status message options content; do
    # shellcheck disable=SC2059 # the table's file contents are printf formats
    printf "$content" >design.csv
    read -ra argv <<<"$options"
    "$kalm" cutlist design.csv "${argv[@]}" >out.txt 2>err.txt
    actual=$?
    if [ "$actual" -ne "$status" ] || [ "$(cat err.txt)" != "$message" ] || [ -s out.txt ]; then
        echo "FAILED: kalm cutlist design.csv $options, with design.csv: $content"
        echo "  expected status $status, no output and on stderr: $message"
        echo "  got status $actual; stderr:"
        sed 's/^/    /' err.txt
        [ -s out.txt ] && { echo "  and output:"; sed 's/^/    /' out.txt; }
        failures=$((failures + 1))
    fi
done <<<"$cases"

# Every problem of a file is told, each once, in file order.
printf 'name,length,element,end\nA,x,4,30\nB,1000,4,30\nC,1000,0,30\n' >design.csv
"$kalm" cutlist design.csv --freq 144 --boom 20 --way bonded >/dev/null 2>err.txt
expected='design.csv:2:2: error: free-space length "x" is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))
design.csv:4:3: error: element diameter "0" must be above 0 (expected a number above 0)'
[ "$(cat err.txt)" = "$expected" ] || { echo "FAILED: two problems"; cat err.txt; failures=$((failures + 1)); }

# Every bad option is told, in the order of the options' checks, before the design is read.
printf 'name,length,element,end\nA,1000,4,30\n' >design.csv
"$kalm" cutlist design.csv --freq 0 --boom x --way Bonded --gap 1 >out.txt 2>err.txt
expected='kalm: error: --freq "0": the frequency must be above 0 (expected a number above 0)
kalm: error: --boom "x": the boom diameter is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))
kalm: error: --gap is refused with --way bonded: only an element near the boom has a gap (expected no --gap)'
[ "$(cat err.txt)" = "$expected" ] && [ ! -s out.txt ] \
    || { echo "FAILED: three bad options"; cat err.txt; failures=$((failures + 1)); }

# The word options take their words, not the numbers of the values they stand for.
for option in "--format 1" "--units 1" "--edition 0" "--way 2"; do
    read -ra argv <<<"$option"
    "$kalm" cutlist design.csv --freq 144 --boom 20 "${argv[@]}" >out.txt 2>err.txt
    status=$?
    [ $status -eq 2 ] && grep -q "^kalm: error: ${argv[0]}: ${argv[1]} not in {" err.txt \
        || { echo "FAILED: $option: status $status"; cat err.txt; failures=$((failures + 1)); }
done

[ $failures -eq 0 ] && echo "kalm cutlist: every error case passed"
[ $failures -eq 0 ]
