#!/usr/bin/env bash
# kalm sheet as a user runs it: the example design's sheet on both papers (given, or from the
# locale) and in both editions, read back by pdfinfo and pdftotext; one file per page for SVG
# and PNG; bad options and a page that cannot be written leave no file at all.
#   sheet.sh KALM SOURCE_DIR
set -uo pipefail
kalm=$(realpath "${1:?usage: sheet.sh KALM SOURCE_DIR}")
examples=$(realpath "${2:?usage: sheet.sh KALM SOURCE_DIR}")/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
yagi=("$examples/yagi-144-12el.csv" --freq 144.3 --boom 20 --boom-length 5500 --way bonded)
export SOURCE_DATE_EPOCH=1798243200 # 2026-12-26

# paper option | environment | page size | edition | words of the template's page numbers
cases=$(cat <<'TABLE'
--paper a4|LANG=C|595.276 x 841.89|kalmen|of
--paper letter|LANG=C|612 x 792|kalmen|of
--paper A4|LC_PAPER=en_US.UTF-8|595.276 x 841.89|kalmir|из
--paper letter|LANG=ru_RU.UTF-8|612 x 792|kalmir|из
|LC_PAPER=en_US.UTF-8|612 x 792|kalmen|of
|LC_ALL=en_CA|612 x 792|kalmir|из
|LANG=de_DE.UTF-8|595.276 x 841.89|kalmen|of
|LANG=|595.276 x 841.89|kalmen|of
TABLE
)
while IFS='|' read -r paper environment size edition of; do
    name="$paper $environment $edition"
    read -ra paperArgs <<<"$paper"
    env -u LC_ALL -u LC_PAPER -u LANG "$environment" "$kalm" sheet "${yagi[@]}" "${paperArgs[@]}" \
        --edition "$edition" --template --stock 2000,1000 --kerf 3 -o sheet.pdf \
        || { fail "$name: status $?"; continue; }
    info=$(pdfinfo sheet.pdf)
    pages=$(sed -n 's/^Pages: *//p' <<<"$info")
    # Portrait, or landscape for the template's pages.
    turned="${size#* x } x ${size% x *}"
    sizes=$(pdfinfo -f 1 -l "$pages" sheet.pdf | grep '^Page .* size:')
    [ "$(grep -cE "size: *($size|$turned) pts" <<<"$sizes")" -eq "$pages" ] \
        || fail "$name: not every page is $size: $sizes"
    text=$(pdftotext -layout sheet.pdf -)
    grep -q "2026-12-26" <<<"$text" || fail "$name: no date"
    # Every element with its cut length as the cut list writes it.
    while IFS=, read -r element cut; do
        grep -qE "(^| )$element +.* $cut( |$)" <<<"$text" || fail "$name: no row $element ... $cut"
    done < <("$kalm" cutlist "${yagi[@]}" --edition "$edition" --format csv 2>/dev/null \
        | sed 1d | cut -d, -f1,15)
    # The template's pages numbered 1 of M to M of M, M of them.
    numbers=$(grep -oE "[0-9]+ $of [0-9]+" <<<"$text" | sort -u -n)
    last=$(tail -1 <<<"$numbers")
    count=${last##* }
    [ -n "$count" ] && [ "$(wc -l <<<"$numbers")" -eq "$count" ] \
        && [ "$(head -1 <<<"$numbers")" = "1 $of $count" ] || fail "$name: template pages: $numbers"
done <<<"$cases"

# A split element: its half length beside its cut length, and its two halves on the rods.
split=(--split DE --stock 2000)
"$kalm" sheet "${yagi[@]}" "${split[@]}" -o split.pdf || fail "split: $?"
row=$("$kalm" cutlist "${yagi[@]}" --split DE --format csv 2>/dev/null | grep '^DE,')
cut=$(cut -d, -f15 <<<"$row")
half=$(cut -d, -f19 <<<"$row")
text=$(pdftotext -layout split.pdf -)
grep -qE "^DE +.* $cut +$half " <<<"$text" || fail "split: no row DE ... $cut $half"
[ "$(grep -oE "DE \([12]/2\) $half" <<<"$text" | sort -u | wc -l)" -eq 2 ] \
    || fail "split: the halves are not on the rods at $half"
rm split.pdf

# SVG and PNG, by the name or by --format: one file per page, as many as the PDF has pages.
"$kalm" sheet "${yagi[@]}" --paper a4 -o sheet.pdf || fail "pdf: $?"
pages=$(pdfinfo sheet.pdf | sed -n 's/^Pages: *//p')
rm sheet.pdf
"$kalm" sheet "${yagi[@]}" --paper a4 -o sheet.svg || fail "svg: $?"
"$kalm" sheet "${yagi[@]}" --paper a4 --format png -o sheet.page || fail "png: $?"
for page in $(seq 1 "$pages"); do
    [ "$(head -c 5 "sheet-$page.svg" 2>/dev/null)" = '<?xml' ] || fail "no sheet-$page.svg"
    [ "$(head -c 4 "sheet-$page.page" 2>/dev/null)" = $'\x89PNG' ] || fail "no sheet-$page.page"
done
[ "$(ls | wc -l)" -eq $((2 * pages)) ] || fail "files: $(ls)"
rm -f sheet-*

# Bad options, a design the sheet cannot place, a page that cannot be written: status 2, one
# message, and not a file left (an existing one as it was).
echo kept >existing.pdf
mkdir pages-2.svg
cases=$(cat <<'TABLE'
kalm: error: --boom-length is required for the sheet's drilling plan (expected the boom's length)|sheet DESIGN -o existing.pdf --freq 144.3 --boom 20 --way bonded
kalm: error: -o "new.gif": not a sheet's file name (expected a name ending in .pdf, .svg or .png, or --format)|sheet YAGI -o new.gif
kalm: error: --fraction is for inches (expected --units in with it)|sheet YAGI -o existing.pdf --fraction 16
kalm: error: --stock "": the stock length is not a number (expected a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))|sheet YAGI -o existing.pdf --stock 2000,
kalm: error: --stock: piece REF (1032.9507 mm) is longer than every stock length (the longest is 900 mm)|sheet YAGI -o existing.pdf --stock 900
kalm: error: --paper: b5 not in {a4,letter}|sheet YAGI -o existing.pdf --paper b5
kalm: error: -o pages-2.svg: cannot write it: Is a directory|sheet YAGI -o pages.svg
kalm: error: -o missing/new.pdf: cannot create a temporary file beside it: No such file or directory|sheet YAGI -o missing/new.pdf
ends.csv: error: element A has no position along the boom (expected a position column for the sheet's drilling plan)|sheet ends.csv -o existing.pdf --freq 144 --boom 20 --boom-length 900 --way bonded
TABLE
)
printf 'name,length,element,end\nA,1000,6,100\n' >ends.csv
while IFS='|' read -r message arguments; do
    read -ra argv <<<"$arguments"
    [ "${argv[1]}" = YAGI ] && argv=(sheet "${yagi[@]}" "${argv[@]:2}")
    [ "${argv[1]}" = DESIGN ] && argv[1]=${yagi[0]}
    err=$("$kalm" "${argv[@]}" 2>&1 >/dev/null)
    status=$?
    [ "$status" -eq 2 ] || fail "kalm $arguments: status $status"
    [ "$(head -1 <<<"$err")" = "$message" ] || fail "kalm $arguments: said: $err"
    leftover=$(ls -A | grep -vxE 'existing\.pdf|pages-2\.svg|ends\.csv')
    [ -z "$leftover" ] || { fail "kalm $arguments left: $leftover"; rm -f $leftover; }
    [ "$(cat existing.pdf)" = kept ] || fail "kalm $arguments changed existing.pdf"
done <<<"$cases"

[ $failures -eq 0 ] && echo "kalm sheet: every case passed"
exit $((failures > 0))
