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
2|design.csv:1: error: no column position, center, spacing or end (expected one of position (the element's rear surface from the rear boom end), center (its axis from the rear end), spacing (its axis from the element before) or end (its end distance))|--freq 144 --boom 20 --way bonded|name,length,element\nA,1000,4\n
2|design.csv:1:5: error: columns center and end are both given (expected one of position (the element's rear surface from the rear boom end), center (its axis from the rear end), spacing (its axis from the element before) or end (its end distance))|--freq 144 --boom 20 --way bonded --boom-length 1200|name,length,element,center,end\nA,1000,4,30,30\n
2|design.csv:1:4: error: column position needs the boom length to find the front end (expected --boom-length, or a column end with each element's end distance)|--freq 144 --boom 20 --way bonded|name,length,element,position\nA,1000,4,100\n
2|design.csv:1:4: error: column spacing needs the boom length to find the front end (expected --boom-length, or a column end with each element's end distance)|--freq 144 --boom 20 --way bonded|name,length,element,spacing\nA,1000,4,100\n
2|design.csv:1: error: no column length (expected the free-space length of every element)|--freq 144 --boom 20 --way bonded|name,lenght,element,end\nA,1000,4,30\n
2|design.csv:1:3: error: column "LENGTH" is given twice (expected it once; first in column 2)|--freq 144 --boom 20 --way bonded|name,length,LENGTH,element,end\nA,1000,1,4,30\n
2|design.csv:1:5: error: column "Notes" is given twice (expected it once; first in column 4)|--freq 144 --boom 20 --way bonded|name,length,element,notes,Notes,end\nA,1000,4,a,b,30\n
2|design.csv:1:4: error: column "dia" names the element diameter again (expected one column for it; first "element" in column 3)|--freq 144 --boom 20 --way bonded|name,length,element,dia,end\nA,1000,4,4,30\n
2|design.csv:1:5: error: column "cut_length" has the name of a field kalm writes (expected another name for a column of your own)|--freq 144 --boom 20 --way bonded|name,length,element,end,cut_length\nA,1000,4,30,1\n
2|design.csv:2:1: error: element diameter "DE" is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits)); the column element is read as the element diameter: for the elements' names, call the column name|--freq 144 --boom 20 --way bonded --element 4|element,length,end\nDE,1000,30\n
2|design.csv:2:5: error: split "maybe" is neither yes nor no (expected yes for an element cut as two halves, or no)|--freq 144 --boom 20 --way bonded|name,length,element,end,split\nA,1000,4,30,maybe\n
2|design.csv:2:5: error: center gap "10" is given for an element that is not split (expected an empty cell, or split yes)|--freq 144 --boom 20 --way bonded|name,length,element,end,center_gap\nA,1000,4,30,10\n
2|design.csv:2:6: error: the center gap 1100 mm leaves no half of the cut length 1007.9267 mm (expected a gap below the cut length)|--freq 144 --boom 20 --way bonded|name,length,element,end,split,center_gap\nA,1000,4,30,yes,1100\n
2|design.csv:3:4: error: spacing "700" puts the element's axis 1300 mm from the rear end, beyond the boom length 1200 mm (expected spacings that keep every element on the boom)|--freq 144 --boom 20 --way bonded --boom-length 1200|name,length,element,spacing\nA,1000,4,600\nB,1000,4,700\n
2|design.csv:2:4: error: center "1" puts the 4 mm element at or over an end of the boom, where it has no end distance (expected a center above 2 and below 1198 mm)|--freq 144 --boom 20 --way bonded --boom-length 1200|name,length,element,center\nA,1000,4,1\n
2|design.csv:3:3: error: byte 0xCF is not UTF-8 (expected UTF-8 text; for a file in another encoding give --encoding NAME, for example --encoding cp1251)|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000,4,30\nB,\xcf\xf0,4,30\n
2|design.csv:2:3: error: byte 0xC0 is not UTF-8 (expected UTF-8 text; for a file in another encoding give --encoding NAME, for example --encoding cp1251)|--freq 144 --boom 20 --way bonded|name,length,element,end\nA\xd0\x96\xc0\x80,1000,4,30\n
2|design.csv:2:3: error: the element diameter is empty and no --element gives it (expected a number)|--freq 144 --boom 20 --way bonded|name,length,element,end\nA,1000,,30\n
2|design.csv:2:4: error: position "1300" lies beyond the boom length 1200 mm (expected a position from 0 to 1200 mm)|--freq 144 --boom 20 --way bonded --boom-length 1200|name,length,element,position\nA,1000,4,1300\n
2|design.csv:2:4: error: position "1197" puts the 4 mm element at or over an end of the boom, where it has no end distance (expected a position above 0 and below 1196 mm)|--freq 144 --boom 20 --way bonded --boom-length 1200|name,length,element,position\nA,1000,4,1197\n
2|design.csv:2:5: error: gap "1" is given for a bonded element (expected an empty cell: only an element near the boom has a gap)|--freq 144 --boom 20|name,length,element,end,gap,way\nA,1000,4,30,1,bonded\n
2|design.csv:2:5: error: the gap is empty and no --gap gives it (expected a number)|--freq 144 --boom 20 --way near|name,length,element,end,gap\nA,1000,4,30,\n
2|design.csv: error: the file is empty (expected a header row naming the columns)|--freq 144 --boom 20 --way bonded|
2|kalm: error: --gap is refused with --way insulated: only an element near the boom has a gap (expected no --gap)|--freq 144 --boom 20 --way insulated --gap 1|name,length,element,end\nA,1000,4,30\n
2|kalm: error: --boom-length "12o0": the boom length is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|--freq 144 --boom 20 --way bonded --boom-length 12o0|name,length,element,position\nA,1000,4,100\n
2|kalm: error: --encoding nosuch: the encoding "nosuch" is not known here (expected a name such as cp1251, koi8-r or iso-8859-5)|--freq 144 --boom 20 --way bonded --encoding nosuch|name,length,element,end\nA,1000,4,30\n
2|kalm: error: --fraction 32 is refused with --units mm: fractions are of an inch (expected --units in, or no --fraction)|--freq 144 --boom 20 --way bonded --fraction 32|name,length,element,end\nA,1000,4,30\n
2|design.csv:3:2: error: byte 0x81 is not cp932 (expected a file in the encoding --encoding names)|--freq 144 --boom 20 --way bonded --encoding cp932|name,length,element,end\nA,1000,4,30\n\x82\xa0\x81 ,1000,4,30\n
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
