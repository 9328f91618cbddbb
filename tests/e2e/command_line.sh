#!/usr/bin/env bash
# The programs' arguments: --help and --version on stdout with status 0, in the locale's
# encoding; any other argument names itself and the usage on stderr with status 2; a text that
# cannot be written gives status 1. Without arguments the dialogue runs (the pipe tests).
#
#   command_line.sh KALMEN KALMIR VERSION
set -euo pipefail
kalmen=$1 kalmir=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# call NAME PROGRAM ARGUMENT...: status in $work/NAME.status, streams in .out and .err.
call() {
    local name=$1 program=$2 status=0
    shift 2
    "$program" "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err" || status=$?
    echo "$status" >"$work/$name.status"
}
expect() { # NAME STATUS WHAT-ON-STDOUT(empty|text) WHAT-ON-STDERR(empty|text)
    local name=$1
    [ "$(cat "$work/$name.status")" = "$2" ] || fail "$name: status $(cat "$work/$name.status"), not $2"
    for stream in out err; do
        local want=$3
        [ $stream = err ] && want=$4
        if [ "$want" = empty ] && [ -s "$work/$name.$stream" ]; then
            fail "$name: std$stream is not empty: $(head -c 200 "$work/$name.$stream")"
        elif [ "$want" = text ] && [ ! -s "$work/$name.$stream" ]; then
            fail "$name: std$stream is empty"
        fi
    done
}

export LC_ALL=C.UTF-8

# The requests: exactly their text, and no dialogue.
call help_en "$kalmen" --help
expect help_en 0 text empty
[ "$(head -n 1 "$work/help_en.out")" = "Usage: kalmen" ] || fail "kalmen --help: first line"
grep -q 'PROGRAM  KALMEN' "$work/help_en.out" && fail "kalmen --help ran the dialogue"
call version_en "$kalmen" --version
expect version_en 0 text empty
[ "$(cat "$work/version_en.out")" = "kalmen (kalm) $version" ] || fail "kalmen --version: $(cat "$work/version_en.out")"
call version_ru "$kalmir" --version
[ "$(cat "$work/version_ru.out")" = "kalmir (kalm) $version" ] || fail "kalmir --version: $(cat "$work/version_ru.out")"
call help_ru "$kalmir" --help
expect help_ru 0 text empty
[ "$(head -n 1 "$work/help_ru.out")" = "Использование: kalmir" ] || fail "kalmir --help in UTF-8: $(head -n 1 "$work/help_ru.out")"
grep -qF '"4,5" читается как 4' "$work/help_ru.out" || fail "kalmir --help: the point rule"

# Wrong arguments: the argument named, then the usage, on stderr only; status 2.
index=0
for arguments in "-h" "--verbose" "" "--help --version" "--version extra" "help"; do
    index=$((index + 1))
    read -r -a words <<<"$arguments"
    [ -z "$arguments" ] && words=("")
    call "wrong$index" "$kalmen" "${words[@]}"
    expect "wrong$index" 2 empty text
    named=${words[0]}
    [[ $named == --help || $named == --version ]] && [ ${#words[@]} -gt 1 ] && named=${words[1]}
    [ "$(head -n 1 "$work/wrong$index.err")" = "kalmen: unknown argument \"$named\"" ] \
        || fail "wrong argument «$arguments»: $(head -n 1 "$work/wrong$index.err")"
    [ "$(sed -n 2p "$work/wrong$index.err")" = "Usage: kalmen" ] || fail "wrong argument «$arguments»: no usage"
done
call wrong_ru "$kalmir" -x
expect wrong_ru 2 empty text
[ "$(head -n 1 "$work/wrong_ru.err")" = 'kalmir: неизвестный аргумент "-x"' ] \
    || fail "kalmir -x: $(head -n 1 "$work/wrong_ru.err")"
# A typed escape sequence is not passed on to the terminal.
call escape "$kalmen" $'\e]0;title\a\e[2J'$'\xc2\x9b''x'
expect escape 2 empty text
[ "$(head -n 1 "$work/escape.err")" = 'kalmen: unknown argument "?]0;title??[2J?x"' ] \
    || fail "escape sequence: $(head -n 1 "$work/escape.err" | od -c | head -n 3)"

# A text that cannot be written.
status=0
"$kalmen" --help >/dev/full 2>/dev/null || status=$?
[ $status = 1 ] || fail "kalmen --help >/dev/full: status $status, not 1"

# KALMIR in a KOI8-R locale: the same text as in UTF-8, in KOI8-R. The locale is built into
# the scratch directory when the system lacks it.
koi8=ru_RU.KOI8-R
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.koi8r'; then
    if command -v localedef >/dev/null &&
        localedef -i ru_RU -f KOI8-R "$work/$koi8" >/dev/null 2>&1; then
        export LOCPATH=$work
    else
        koi8=""
        echo "no KOI8-R locale and none can be built: kalmir checked in UTF-8 only"
    fi
fi
if [ -n "$koi8" ]; then
    LC_ALL=$koi8 "$kalmir" --help >"$work/help_koi8.out"
    iconv -f UTF-8 -t KOI8-R "$work/help_ru.out" | cmp -s - "$work/help_koi8.out" \
        || fail "kalmir --help in KOI8-R is not the UTF-8 text in KOI8-R"
    LC_ALL=$koi8 "$kalmir" --bad 2>"$work/wrong_koi8.err" >/dev/null || true
    iconv -f UTF-8 -t KOI8-R <<<'kalmir: неизвестный аргумент "--bad"' \
        | cmp -s - <(head -n 1 "$work/wrong_koi8.err") || fail "kalmir --bad in KOI8-R"
    unset LOCPATH
fi

[ $failures -eq 0 ] || exit 1
echo "command line: requests, wrong arguments and encodings as expected"
