#!/usr/bin/env bash
# The programs with their keys from a pipe and their screen into a pipe: the transcript of
# the 432 MHz pass through the boom, insulated, byte for byte.
#
#   pipe_e2e.sh CASE PROGRAM TRANSCRIPT
set -euo pipefail
export LC_ALL=C # no locale: the programs take UTF-8

case_name=$1
program=$2
transcript=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { # input bytes (printf format)
    local status=0
    # shellcheck disable=SC2059
    printf "$1" | "$program" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 0 ] || { echo "FAIL ($case_name): exit status $status" >&2; exit 1; }
    [ ! -s "$work/err" ] || { echo "FAIL ($case_name): stderr: $(cat "$work/err")" >&2; exit 1; }
}
expect_output() { # expected file
    cmp "$1" "$work/out" || {
        diff "$1" "$work/out" >&2 || true
        echo "FAIL ($case_name)" >&2
        exit 1
    }
}

case $case_name in
pass)
    run '2\n432\n4\n15\n30\n0\n'
    expect_output "$transcript"
    ;;
crlf)
    run '2\r\n432\r\n4\r\n15\r30\r\n0\r\n'
    expect_output "$transcript"
    ;;
end_of_input)
    # The keys end while the boom diameter is asked: its row is the last, without an answer.
    run '2\n432\n4\n'
    boom=$(grep -n -m1 -E '\? 15$' "$transcript" | cut -d: -f1)
    { head -n $((boom - 1)) "$transcript"; sed -n "${boom}s/ 15\$//p" "$transcript"; } \
        >"$work/expected"
    expect_output "$work/expected"
    ;;
full_pipe)
    # Answer 5 writes the menu again for ever; nobody reads, so the program blocks in a write.
    # SIGTERM must still end it at once, with status 0.
    mkfifo "$work/keys" "$work/screen"
    yes 5 >"$work/keys" &
    feeder=$!
    "$program" <"$work/keys" >"$work/screen" &
    pid=$!
    exec 3<"$work/screen" # held open, never read
    for _ in $(seq 1 200); do
        grep -q pipe_write "/proc/$pid/wchan" 2>/dev/null && break
        sleep 0.02
    done
    grep -q pipe_write "/proc/$pid/wchan" || { echo "FAIL ($case_name): never blocked" >&2; exit 1; }
    kill -TERM "$pid"
    for _ in $(seq 1 250); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" "$feeder"
        echo "FAIL ($case_name): still running 5 s after SIGTERM" >&2
        exit 1
    fi
    status=0
    wait "$pid" || status=$?
    kill "$feeder" 2>/dev/null || true
    exec 3<&-
    [ "$status" = 0 ] || { echo "FAIL ($case_name): exit status $status" >&2; exit 1; }
    ;;
closed_output)
    # The reader goes away: the write that fails ends the program as the break key does, not
    # the SIGPIPE that the kernel raises with it.
    statuses=$(set +o pipefail; yes 5 | "$program" 2>"$work/err" | head -c 4096 >/dev/null
               echo "${PIPESTATUS[1]}")
    [ "$statuses" = 0 ] || { echo "FAIL ($case_name): exit status $statuses" >&2; exit 1; }
    [ ! -s "$work/err" ] || { echo "FAIL ($case_name): stderr: $(cat "$work/err")" >&2; exit 1; }
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok ($case_name)"
