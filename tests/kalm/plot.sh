#!/usr/bin/env bash
# kalm plot and kalm cutlist --plot as a user runs them: each picture kind is written and is
# what its name says; the CSV's point at the design's own x is kalm element's result; bad
# options give one message and status 2 and leave no file (and an existing one as it was).
#   plot.sh KALM SOURCE_DIR
set -uo pipefail
kalm=$(realpath "${1:?usage: plot.sh KALM SOURCE_DIR}")
examples=$(realpath "${2:?usage: plot.sh KALM SOURCE_DIR}")/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
design=(--freq 144 --element 6 --boom 20 --end 100 --gap 5)
yagi=("$examples/yagi-144-12el.csv" --freq 144.3 --boom 20 --boom-length 5500 --way bonded)

# Each kind of file, from both commands: its first bytes say what it is.
for kind in svg:'<?xml' png:$'\x89PNG' pdf:'%PDF-'; do
    extension=${kind%%:*}
    magic=${kind#*:}
    "$kalm" plot --x boom "${design[@]}" -o "curves.$extension" || fail "plot to $extension: $?"
    "$kalm" cutlist "${yagi[@]}" --plot "antenna.$extension" >/dev/null \
        || fail "cutlist --plot to $extension: $?"
    for file in "curves.$extension" "antenna.$extension"; do
        [ "$(head -c ${#magic} "$file" 2>/dev/null)" = "$magic" ] || fail "$file is not $extension"
    done
done
[ -z "$(ls -A | grep -vE '^(curves|antenna)\.(svg|png|pdf)$')" ] || fail "files left: $(ls -A)"

# kalm itself loads no Cairo (the build checks its libraries): the help of the cut list, which
# lists --plot, comes from the picture program it hands over to.
"$kalm" cutlist --help | grep -q -- '--plot FILE' || fail "kalm cutlist --help lists no --plot"

# A PDF is a page of the paper, given or the locale's, turned to the landscape drawing.
while IFS='|' read -r environment size command; do
    read -ra argv <<<"$command"
    [ "${argv[0]}" = cutlist ] && argv=(cutlist "${yagi[@]}" "${argv[@]:1}")
    [ "${argv[0]}" = plot ] && argv+=("${design[@]}")
    env -u LC_ALL -u LC_PAPER -u LANG "$environment" "$kalm" "${argv[@]}" >/dev/null \
        || fail "$environment kalm $command: $?"
    page=$(pdfinfo paper.pdf | sed -n 's/^Page size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p')
    [ "$page" = "$size" ] || fail "$environment kalm $command: page $page, not $size"
    rm -f paper.pdf
done <<'TABLE'
LANG=C|841.89 x 595.276|plot --x boom -o paper.pdf
LANG=C|792 x 612|plot --x boom --paper letter -o paper.pdf
LC_PAPER=en_US.UTF-8|841.89 x 595.276|plot --x boom --paper a4 -o paper.pdf
LC_PAPER=en_US.UTF-8|792 x 612|cutlist --plot paper.pdf
LANG=de_DE.UTF-8|841.89 x 595.276|cutlist --plot paper.pdf
TABLE

# The CSV row at the design's boom diameter: kalm element's lengthening for each way.
csv=$("$kalm" plot --x boom "${design[@]}" --format csv) || fail "csv: $?"
[ "$(head -1 <<<"$csv")" = "boom_mm,near_mm,near_percent,insulated_mm,insulated_percent,bonded_mm,bonded_percent" ] \
    || fail "csv header: $(head -1 <<<"$csv")"
row=$(grep '^20,' <<<"$csv")
column=2
for way in near insulated bonded; do
    gap=()
    [ "$way" = near ] && gap=(--gap 5)
    json=$("$kalm" element --way "$way" --freq 144 --element 6 --boom 20 --end 100 "${gap[@]}" \
        --format json)
    for member in lengthening lengthening_percent; do
        expected=$(sed -n "s/^ *\"$member\": \([^,]*\),$/\1/p" <<<"$json")
        actual=$(cut -d, -f$column <<<"$row")
        [ -n "$expected" ] && [ "$actual" = "$expected" ] \
            || fail "$way $member: plot \"$actual\", element \"$expected\""
        column=$((column + 1))
    done
done

# Bad options: status 2, one message naming the option, no file left.
echo "kept" >existing.png
cases=$(cat <<'TABLE'
--from: the range 50 to 10 is empty (expected --from below --to)|plot --x boom --from 50 --to 10 -o new.png
--from: the range 10 to 10 is empty (expected --from below --to)|plot --x boom --from 10 --to 10 -o existing.png
--x: width not in {boom,end,freq,element,gap}|plot --x width -o new.png
-o "new.jpg": not a picture's file name (expected a name ending in .svg, .png or .pdf)|plot --x boom -o new.jpg
-o "missing/new.png": cannot create a temporary file beside it: No such file or directory|plot --x boom -o missing/new.png
-o is required for a picture (expected a file name ending in .svg, .png or .pdf, or --format csv)|plot --x boom
--samples: expected a count from 2 to 100000, found 1|plot --x boom --samples 1 -o new.png
--from "-3": the start of the range must be 0 or more (expected a number of 0 or more)|plot --x boom --from -3 -o new.png
--to "1x": the end of the range is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|plot --x boom --to 1x -o new.png
--end is required for --x boom (expected the end distance)|plot --x boom --freq 144 --element 6 --boom 20 -o new.png
--plot "antenna.gif": not a picture's file name (expected a name ending in .svg, .png or .pdf)|cutlist YAGI --plot antenna.gif -o new.txt
--plot "missing/antenna.svg": cannot create a temporary file beside it: No such file or directory|cutlist YAGI --plot missing/antenna.svg -o new.txt
TABLE
)
while IFS='|' read -r message arguments; do
    read -ra argv <<<"$arguments"
    if [ "${argv[0]}" = cutlist ]; then
        argv=(cutlist "${yagi[@]}" "${argv[@]:2}")
    elif [ "$arguments" = "${arguments/--freq/}" ]; then
        argv+=("${design[@]}")
    fi
    err=$("$kalm" "${argv[@]}" 2>&1 >/dev/null)
    status=$?
    [ "$status" -eq 2 ] || fail "kalm $arguments: status $status"
    # The message, and for a usage error the hint to --help.
    [ "$(head -1 <<<"$err")" = "kalm: error: $message" ] || fail "kalm $arguments: said: $err"
    [ "$(sed 1d <<<"$err" | grep -cv '^Run "kalm --help" for the usage.$')" -eq 0 ] \
        || fail "kalm $arguments: said more: $err"
    leftover=$(ls -A | grep -vE '^(curves|antenna)\.(svg|png|pdf)$|^existing\.png$')
    [ -z "$leftover" ] || { fail "kalm $arguments left: $leftover"; rm -f $leftover; }
    [ "$(cat existing.png)" = kept ] || fail "kalm $arguments changed existing.png"
done <<<"$cases"

[ $failures -eq 0 ] && echo "kalm plot: every case passed"
exit $((failures > 0))
