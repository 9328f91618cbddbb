#!/usr/bin/env bash
# kalm cutlist on inputs made to make it work without end: each ends at once with a short
# message at its place and a documented status (2 an input error, 3 arithmetic faults only).
#   bounded_input.sh KALM
set -uo pipefail
kalm=$(realpath "${1:?usage: bounded_input.sh KALM}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
options="--freq 144 --boom 20 --way bonded"
header='name,length,element,end'
rows() { # rows COUNT ROW: COUNT copies of ROW after the header
    echo "$header"
    for ((i = 0; i < $1; i++)); do echo "$2"; done
}
kalm() { timeout 20 "$kalm" "$@"; }
long() { head -c "$1" /dev/zero | tr '\0' "$2"; }
export -f long

# name @ the command (stderr to err.txt) @ its status @ what must hold of err.txt
cases=$(cat <<'TABLE'
/dev/zero@kalm cutlist /dev/zero $options@2@[ "$(cat err.txt)" = '/dev/zero:1:1: error: a line longer than 1 MiB (expected lines of text: is it a design file?)' ]
a binary file@head -c 3000000 /dev/urandom >d.bin; kalm cutlist d.bin $options@2@[ "$(wc -l <err.txt)" -le 21 ] && [ "$(wc -c <err.txt)" -lt 10000 ]
a header of 100000 columns@{ long 100000 x | sed 's/x/x,/g'; echo; } >d.csv; kalm cutlist d.csv $options@2@[ "$(wc -l <err.txt)" -eq 21 ] && [ "$(tail -1 err.txt)" = 'd.csv: error: too many errors (20); the rest of the file was not read' ]
a quoted field of 3 MB over many lines@{ echo "$header"; printf 'A,1000,4,"'; long 3000000 7 | fold -w 1000; echo '"'; } >d.csv; kalm cutlist d.csv $options@2@grep -qx 'd.csv:[0-9]*:4: error: a field longer than 1 MiB (expected at most 1 MiB in a field: is it a design file?)' err.txt
a cell of 200 kB quoted short@{ echo "$header"; echo "A,1000,4,$(long 200000 y)"; } >d.csv; kalm cutlist d.csv $options@2@[ "$(cat err.txt)" = 'd.csv:2:4: error: end distance "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy..." is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))' ]
25 arithmetic faults@rows 25 A,1000,4,30,1e-38 | sed '1s/$/,freq/' >d.csv; kalm cutlist d.csv --boom 20 --way bonded@3@[ "$(grep -c 'arithmetic overflow' err.txt)" -eq 20 ] && [ "$(tail -1 err.txt)" = 'd.csv: error: too many errors (20); the rest of the file was not read' ]
20 arithmetic faults, the last row@rows 20 A,1000,4,30,1e-38 | sed '1s/$/,freq/' >d.csv; kalm cutlist d.csv --boom 20 --way bonded@3@[ "$(wc -l <err.txt)" -eq 20 ] && ! grep -q 'too many' err.txt
20 problems then blank lines@{ rows 20 A,1000,4,x; printf '\n \n'; } >d.csv; kalm cutlist d.csv $options@2@[ "$(wc -l <err.txt)" -eq 20 ]
a fault among input errors@{ rows 24 A,1000,4,x; } | sed '1s/$/,freq/; 2s/x$/30,1e-38/' >d.csv; kalm cutlist d.csv --boom 20 --way bonded@2@[ "$(wc -l <err.txt)" -eq 21 ]
CR line ends@printf '%s\rA,x,4,30\rB,1000,4,y\r' $header >d.csv; kalm cutlist d.csv $options@2@[ "$(cut -d: -f2,3 err.txt | tr '\n' ' ')" = '2:2 3:4 ' ]
a CR inside a quoted field@printf '%s\r\nA,"x\ry",4,30\r\nB,1000,4,y\r\n' $header >d.csv; kalm cutlist d.csv $options@2@[ "$(cut -d: -f2,3 err.txt | tr '\n' ' ')" = '2:2 4:4 ' ]
1e400 in a cell@rows 1 A,1000,1e400,30 >d.csv; kalm cutlist d.csv $options@2@[ "$(cat err.txt)" = 'd.csv:2:3: error: element diameter "1e400" is too large (expected a number below 3.4E+38 mm)' ]
1e-400 in a cell@rows 1 A,1000,1e-400,30 >d.csv; kalm cutlist d.csv $options@2@[ "$(cat err.txt)" = 'd.csv:2:3: error: element diameter "1e-400" must be above 0 (expected a number above 0)' ]
--units in beyond the range in mm@printf 'name,length,element,position\nA,1000,4,30\n' >d.csv; kalm cutlist d.csv $options --units in --boom-length 2e37@2@[ "$(cat err.txt)" = 'kalm: error: --boom-length "2e37": the boom length is too large (expected a number below 3.4E+38)' ]
TABLE
)

while IFS='@' read -r name command status check; do
    eval "$command" >/dev/null 2>err.txt
    actual=$?
    if [ "$actual" -ne "$status" ] || ! eval "$check"; then
        echo "FAILED: $name: $command"
        echo "  expected status $status and: $check"
        echo "  got status $actual; stderr:"
        head -c 2000 err.txt | sed 's/^/    /'
        failures=$((failures + 1))
    fi
    rm -f d.csv d.bin err.txt
done <<<"$cases"

# Memory running out (a table keeps its rows): one line, status 2, no file left. Not under the
# sanitizers, whose shadow memory no small address space holds.
if ! ldd "$kalm" 2>/dev/null | grep -q libasan; then
    { echo "$header"; for i in $(seq 100); do echo "$(long 900000 7),1000,4,30"; done; } >d.csv
    (ulimit -v 60000; kalm cutlist d.csv $options -o out.txt 2>err.txt)
    status=$?
    if [ $status -ne 2 ] || [ "$(cat err.txt)" != 'kalm: error: out of memory reading d.csv' ] \
        || [ -n "$(ls -A | grep out)" ]; then
        echo "FAILED: out of memory: status $status, stderr: $(cat err.txt); left: $(ls -A)"
        failures=$((failures + 1))
    fi
fi

[ $failures -eq 0 ] && echo "kalm bounded input: every case passed"
[ $failures -eq 0 ]
