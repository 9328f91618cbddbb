#!/usr/bin/env bash
# `make run` and `make run-ru` on a fresh build directory build the program they start and
# nothing else: no test, no benchmark. The commands are make's own (make -n): configure runs as
# it is; for the build step, ninja lists every command that building its target takes, which on
# a fresh directory is what the build runs.
#   first_run.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# first_run GOAL PROGRAM BUILD_DIR
first_run() {
    local goal=$1 program=$2 build=$3 commands log target
    commands=$(env -u MAKEFLAGS -u MAKELEVEL make -C "$source" --no-print-directory -n "$goal" \
        BUILD="$build")
    [ "$(tail -n 1 <<<"$commands")" = "$build/programs/$program" ] \
        || fail "make $goal does not end by starting $program:"$'\n'"$commands"
    log=$work/$goal.log
    : >"$log"
    while IFS= read -r command; do
        case $command in
        "cmake --build $build "*)
            target=$(sed -nE 's/.* --target ([^ ]+).*/\1/p' <<<"$command")
            [ -n "$target" ] || fail "make $goal builds every target: «$command»"
            ninja -C "$build" -t commands "$target" >>"$log"
            ;;
        "cmake -S "*) (cd "$source" && eval "$command") >"$log.configure" ;;
        "$build/programs/$program") ;;
        *) fail "make $goal runs «$command», which this test does not know" ;;
        esac
    done <<<"$commands"
    grep -qE -- "-o programs/$program( |\$)" "$log" \
        || { cat "$log"; fail "make $goal does not build $program"; }
    if grep -E -- "(^| )-o (tests|bench)/|/(tests|bench)/[^ ]*\.c(pp)?( |\$)|gtest|benchmark" "$log"; then
        fail "make $goal builds the test or benchmark steps above, which it does not start"
    fi
    echo "make $goal: $(grep -cE -- ' -o ' "$log") build steps, none of a test or benchmark"
}

first_run run kalmen "$work/build"
first_run run-ru kalmir "$work/build"
