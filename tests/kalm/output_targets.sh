#!/usr/bin/env bash
# kalm's output files on hostile targets: a descriptor's name is written through the
# descriptor, links are followed (a dangling one made, a loop refused), a FIFO is opened only
# once the design has proved good, -o and --plot never replace the design (also read from
# stdin) nor each other, and a failed write tells its real error and leaves nothing behind.
#   output_targets.sh KALM SOURCE_DIR
set -uo pipefail
kalm=$(realpath "${1:?usage: output_targets.sh KALM SOURCE_DIR}")
examples=$(realpath "${2:?usage: output_targets.sh KALM SOURCE_DIR}")/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
yagi=$examples/yagi-144-12el.csv
expected=$examples/yagi-144-12el.expected.txt
options="--freq 144.3 --boom 20 --boom-length 5500 --way bonded"
bad=$work/bad.csv
printf 'name,length,element,end\nA,1000,4,x\n' >"$bad"
kalm() { "$kalm" "$@"; }

# name @ the shell command, in a fresh folder @ its status @ what must hold afterwards
cases=$(cat <<'TABLE'
append to stdout's file@echo OLD >log.txt; kalm cutlist $yagi $options -o /dev/stdout >>log.txt@0@[ "$(head -1 log.txt)" = OLD ] && tail -n +2 log.txt | cmp -s - $expected
stdout's offset kept@{ echo BEFORE; kalm cutlist $yagi $options -o /dev/stdout; echo AFTER; } >r.txt@0@[ "$(head -1 r.txt)" = BEFORE ] && [ "$(tail -1 r.txt)" = AFTER ] && sed '1d;$d' r.txt | cmp -s - $expected
a descriptor by number@echo OLD >fd.txt; kalm cutlist $yagi $options -o /proc/self/fd/3 3>>fd.txt@0@[ "$(head -1 fd.txt)" = OLD ] && tail -n +2 fd.txt | cmp -s - $expected
a closed descriptor@kalm cutlist $yagi $options -o /dev/fd/7 2>err.txt@2@grep -qx 'kalm: error: -o /dev/fd/7: cannot write through its descriptor: Bad file descriptor' err.txt
a dangling link@ln -s made.txt link.txt; kalm cutlist $yagi $options -o link.txt@0@[ -L link.txt ] && cmp -s made.txt $expected
a loop of links@ln -s b.txt a.txt; ln -s a.txt b.txt; kalm cutlist $yagi $options -o a.txt 2>err.txt@2@[ -L a.txt ] && grep -qx 'kalm: error: -o a.txt: cannot follow its links: Too many levels of symbolic links' err.txt
a folder@mkdir folder; kalm cutlist $yagi $options -o folder 2>err.txt@2@grep -qx 'kalm: error: -o folder: cannot write it: Is a directory' err.txt
the design from stdin@cp $yagi d.csv; kalm cutlist - $options -o d.csv <d.csv 2>err.txt@2@cmp -s d.csv $yagi && grep -qx 'kalm: error: -o d.csv: is the design file itself (expected another file for the cut list)' err.txt
a FIFO and a bad design@mkfifo f; timeout 10 $kalm cutlist $bad $options -o f 2>err.txt@2@grep -q "^$bad:2:4: error" err.txt
a FIFO and a good design@mkfifo f; cat f >got.txt & timeout 10 $kalm cutlist $yagi $options -o f; wait@0@cmp -s got.txt $expected
--plot onto the design@cp $yagi design.svg; kalm cutlist design.svg $options --plot design.svg 2>err.txt@2@cmp -s design.svg $yagi && grep -qx 'kalm: error: --plot "design.svg": is the design file itself (expected another file for the picture)' err.txt
--plot onto -o's file@kalm cutlist $yagi $options -o x.svg --plot ./x.svg 2>err.txt@2@[ -z "$(ls | grep svg)" ] && grep -qx 'kalm: error: --plot "./x.svg": is also the file of -o (expected another file)' err.txt
--plot onto stdout's file@kalm cutlist $yagi $options --plot p.svg >p.svg 2>err.txt@2@[ ! -s p.svg ] && grep -q 'is also stdout' err.txt
--plot and a cut list not written@kalm cutlist $yagi $options -o /dev/full --plot p.svg 2>err.txt@2@[ ! -e p.svg ] && grep -qx 'kalm: error: /dev/full: cannot write the file: No space left on device' err.txt
-o ''@kalm cutlist $yagi $options -o '' 2>err.txt@2@grep -qx "kalm: error: --output: an empty file name (expected a file's name)" err.txt
stdout full@kalm cutlist $yagi $options >/dev/full 2>err.txt@2@grep -qx 'kalm: error: the cut list could not be written to stdout: No space left on device' err.txt
a file size limit@(ulimit -f 4; trap '' XFSZ; kalm cutlist $yagi $options --format json -o big.json 2>err.txt)@2@[ -z "$(ls -A | grep -v err.txt)" ] && grep -qx 'kalm: error: the cut list could not be written: File too large' err.txt
--help onto a full disk@kalm --help >/dev/full 2>/dev/null@1@true
stdin closed@kalm cutlist - $options <&- 2>err.txt@2@grep -qx '<stdin>: error: standard input is closed' err.txt
stdout closed@kalm cutlist $yagi $options >&- 2>err.txt@2@grep -qx 'kalm: error: the cut list could not be written to stdout: Bad file descriptor' err.txt
the scratch file in TMPDIR@TMPDIR=$PWD/none kalm cutlist $yagi $options 2>err.txt@2@grep -qx "kalm: error: the cut list has no scratch file: cannot make a scratch file in $PWD/none: No such file or directory" err.txt
TABLE
)

# Built without Cairo, kalm has no --plot.
"$kalm" cutlist --help | grep -q -- --plot && pictures=yes || pictures=no
while IFS='@' read -r name command status check; do
    [ "$pictures" = no ] && [ "$command" != "${command/--plot/}" ] && continue
    mkdir case && cd case || exit 1
    eval "$command"
    actual=$?
    if [ "$actual" -ne "$status" ] || ! eval "$check"; then
        echo "FAILED: $name: $command"
        echo "  expected status $status and: $check"
        echo "  got status $actual; stderr: $(cat err.txt 2>/dev/null)"
        ls -A | sed 's/^/  left: /'
        failures=$((failures + 1))
    fi
    cd .. && rm -rf case
done <<<"$cases"

[ $failures -eq 0 ] && echo "kalm output targets: every case passed"
[ $failures -eq 0 ]
