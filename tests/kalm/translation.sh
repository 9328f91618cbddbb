#!/usr/bin/env bash
# kalm's texts by language. Each command of the table runs in a Russian and in an English locale
# and writes, to stdout and stderr, the expected text of that language; its exit status is the
# same in both. Then: --lang and LANGUAGE choose as the locale does, a KOI8-R locale gets KOI8-R,
# and the CSV and JSON outputs are byte-identical in every language.
#   translation.sh KALM SOURCE_DIR [--write]   (--write: write the expected texts instead)
set -uo pipefail
kalm=${1:?usage: translation.sh KALM SOURCE_DIR [--write]}
kalm=$(cd "$(dirname "$kalm")" && pwd)/$(basename "$kalm") # run from a scratch folder
source_dir=${2:?usage: translation.sh KALM SOURCE_DIR [--write]}
write=${3-}
here=$source_dir/tests/kalm/translation
example=$source_dir/examples/yagi-144-12el.csv
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The Russian locales must be there: without them the encodings below would go untested.
for locale in ru_RU.utf8 ru_RU.koi8r; do
    if ! locale -a | grep -qix "$locale"; then
        echo "FAIL: the locale $locale is not installed (as root: localedef -i ru_RU -f" \
             "${locale#ru_RU.} ${locale}; .ci/run makes it)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/design-errors.csv" "$work/design.csv"

# kalm in a clean environment with the given variables; stdout, stderr and the status as one
# text.
transcript() { # VARIABLE=VALUE... -- ARGUMENT...
    local variables=()
    while [ "$1" != -- ]; do
        variables+=("$1")
        shift
    done
    shift
    local status=0
    (cd "$work" && env -i PATH=/usr/bin:/bin "${variables[@]}" "$kalm" "$@" >out 2>err) || status=$?
    cat "$work/out"
    echo "== stderr"
    cat "$work/err"
    echo "== status $status"
}

# name | arguments after "kalm"
cases=$(cat <<TABLE
help|--help
cutlist_help|cutlist --help
element_outside|element --way near --freq 432 --element 4 --boom 15 --end 30 --gap 40
element_inches|element --way bonded --freq 144 --element 0.25 --boom 1 --end 8 --units in
cutlist_kalmir|cutlist $example --freq 144.3 --boom 20 --boom-length 5500 --way bonded --edition kalmir
cutlist_errors|cutlist design.csv --freq 144.3 --boom 20 --boom-length 5500
option_error|element --way near --freq 43x --element 4 --boom 15 --end 30 --gap 4
choice_error|element --way bonded --freq 432 --element 4 --boom 15 --end 30 --lang de
TABLE
)

while IFS='|' read -r name arguments; do
    read -ra argv <<<"$arguments"
    for language in ru en; do
        locale=ru_RU.UTF-8
        [ $language = ru ] || locale=C.UTF-8
        actual=$(transcript LANG=$locale -- "${argv[@]}")
        expected_file=$here/$name.$language.txt
        if [ "$write" = --write ]; then
            printf '%s\n' "$actual" >"$expected_file"
            continue
        fi
        if ! diff -u "$expected_file" <(printf '%s\n' "$actual") >"$work/diff"; then
            fail "kalm $arguments, LANG=$locale:"$'\n'"$(cat "$work/diff")"
        fi
    done
    ru_status=$(tail -n 1 "$here/$name.ru.txt")
    [ "$ru_status" = "$(tail -n 1 "$here/$name.en.txt")" ] ||
        fail "kalm $arguments: the exit status depends on the language"
done <<<"$cases"
[ "$write" = --write ] && exit 0

# --lang before the locale; LANGUAGE before LANG, except in the C locale, where gettext ignores
# it; LC_ALL before LANG.
element=(element --way near --freq 432 --element 4 --boom 15 --end 30 --gap 40)
russian=$(cat "$here/element_outside.ru.txt")
english=$(cat "$here/element_outside.en.txt")
# expected language | variables | options
choices=$(cat <<'TABLE'
en|LANG=ru_RU.UTF-8|--lang en
ru|LANG=C.UTF-8|--lang ru
ru|LANG=en_GB.UTF-8|--lang=ru
ru|LANGUAGE=ru LANG=C.UTF-8|
en|LANGUAGE=ru LC_ALL=C LANG=ru_RU.UTF-8|
en|LANGUAGE=de:en:ru LANG=ru_RU.UTF-8|
ru|LC_ALL=ru_RU.UTF-8 LANG=C.UTF-8|
en|LC_MESSAGES=C.UTF-8 LANG=ru_RU.UTF-8|
TABLE
)
while IFS='|' read -r language settings options; do
    read -ra variables <<<"$settings"
    read -ra more <<<"$options"
    actual=$(transcript "${variables[@]}" -- "${element[@]}" "${more[@]}")
    expected=$english
    [ "$language" = ru ] && expected=$russian
    [ "$actual" = "$expected" ] || fail "$settings $options: not the $language text:"$'\n'"$actual"
done <<<"$choices"

# A KOI8-R locale reads KOI8-R: the Russian text, converted.
for name in element_outside cutlist_kalmir cutlist_errors; do
    read -ra argv <<<"$(sed -n "s/^$name|//p" <<<"$cases")"
    actual=$(transcript LANG=ru_RU.KOI8-R -- "${argv[@]}" | iconv -f KOI8-R -t UTF-8) ||
        fail "$name in ru_RU.KOI8-R: not KOI8-R"
    [ "$actual" = "$(cat "$here/$name.ru.txt")" ] ||
        fail "$name in ru_RU.KOI8-R is not the Russian text in KOI8-R:"$'\n'"$actual"
done

# The machine-readable outputs do not change with the language or the encoding.
machine=(
    "element --way near --freq 432 --element 4 --boom 15 --end 30 --gap 40 --format csv"
    "element --way insulated --freq 432 --element 4 --boom 15 --end 30 --format json"
    "cutlist $example --freq 144.3 --boom 20 --boom-length 5500 --way bonded --format csv"
    "cutlist $example --freq 144.3 --boom 20 --boom-length 5500 --way bonded --format json"
)
if "$kalm" plot --help >/dev/null 2>&1; then
    machine+=("plot --x boom --freq 144 --element 6 --end 100 --gap 5 --format csv --samples 50")
fi
for arguments in "${machine[@]}"; do
    read -ra argv <<<"$arguments"
    (cd "$work" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$kalm" "${argv[@]}" >en.out 2>/dev/null)
    [ -s "$work/en.out" ] || fail "kalm $arguments wrote nothing"
    for locale in ru_RU.UTF-8 ru_RU.KOI8-R; do
        (cd "$work" && env -i PATH=/usr/bin:/bin LANG=$locale "$kalm" "${argv[@]}" >ru.out 2>/dev/null)
        cmp -s "$work/en.out" "$work/ru.out" || fail "kalm $arguments differs in $locale"
    done
done

[ $failures -eq 0 ] && echo "ok: $(wc -l <<<"$cases") commands in two languages, KOI8-R, CSV and JSON"
exit $((failures > 0))
