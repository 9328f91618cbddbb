#!/usr/bin/env bash
# The Russian catalogue is complete and sound: every message the sources mark (tr, trUtf8, trNoop) is in
# ru.po, translated and not fuzzy; ru.po holds no message the sources no longer have; msgfmt
# --check passes; and each translation has the {} fields of its message, in any order, which
# {fmt} fills at run time (a field lost or misspelt would throw there).
#
#   check-catalogue.sh SOURCE_DIR POT [--template]   (--template: only write POT)
set -euo pipefail
source_dir=$1 pot=$2
po=$source_dir/po/ru.po
mkdir -p "$(dirname "$pot")"

cd "$source_dir"
mapfile -t sources < <(find antenna cli plot programs -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=tr --keyword=trUtf8 --keyword=trNoop \
    --add-comments=TRANSLATORS: --package-name=kalm --force-po --sort-by-file -o "$pot" \
    "${sources[@]}"
[ "${3-}" = --template ] && exit 0

status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
msgfmt --check -o /dev/null "$po" || fail "msgfmt --check $po"
fuzzy=$(msgattrib --only-fuzzy --no-obsolete "$po")
[ -z "$fuzzy" ] || fail "fuzzy entries in $po:"$'\n'"$fuzzy"
untranslated=$(msgattrib --untranslated --no-obsolete "$po")
[ -z "$untranslated" ] || fail "untranslated entries in $po:"$'\n'"$untranslated"
obsolete=$(msgattrib --only-obsolete "$po")
[ -z "$obsolete" ] || fail "obsolete entries in $po:"$'\n'"$obsolete"
# Each marked message translated; each entry of ru.po still marked in the sources.
msgcmp "$po" "$pot" || fail "messages of the sources missing from $po (msgcmp above)"
msgcmp --use-untranslated "$pot" "$po" ||
    fail "entries of $po that no source marks any more (msgcmp above)"
fields=$(msgexec -i "$po" bash -c '
    fields() { grep -o "{[^{}]*}" | LC_ALL=C sort | tr -d "\n"; }
    [ -z "$MSGEXEC_MSGID" ] && exit 0
    original=$(printf "%s" "$MSGEXEC_MSGID" | fields)
    translation=$(fields)
    [ "$original" = "$translation" ] ||
        printf "%s: \"%s\" has the fields %s, its translation %s\n" "$MSGEXEC_LOCATION" \
            "$MSGEXEC_MSGID" "${original:-none}" "${translation:-none}"')
[ -z "$fields" ] || fail "translations whose {} fields differ from their message's:"$'\n'"$fields"
[ $status = 0 ] && echo "ok: $(($(grep -c '^msgid "' "$pot") - 1)) messages, all in $po, translated"
exit $status
