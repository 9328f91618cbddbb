#!/usr/bin/env bash
# The Node pipe runner's refusals: each a message on stderr naming what was wrong, status 2,
# and no transcript written for a key file it cannot read.
#
#   pipe_runner_errors.sh KALM_PIPE_JS
set -euo pipefail
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect_refusal() { # expected-stderr-pattern, then the runner's arguments; $output: stdout
    local pattern=$1 status=0
    shift
    node "$runner" "$@" <"$work/input" >"${output:-$work/out}" 2>"$work/err" || status=$?
    if [ "$status" != 2 ] || ! grep -q -- "$pattern" "$work/err"; then
        echo "FAIL: kalm-pipe $*: status $status, stderr: $(cat "$work/err")" >&2
        exit 1
    fi
}

: >"$work/input"
expect_refusal "--edition is required"
expect_refusal 'unknown edition "kalmxx"' --edition kalmxx
expect_refusal 'unexpected argument "--bogus"' --edition kalmen --bogus
printf '%s\n' "$work/missing.keys" >"$work/input"
mkdir "$work/out-dir"
expect_refusal "$work/missing.keys: cannot be read" --edition kalmen --batch "$work/out-dir"
[ -z "$(ls "$work/out-dir")" ] || { echo "FAIL: a transcript for a missing key file" >&2; exit 1; }
printf '2\n' >"$work/good.keys"
printf '%s\n' "$work/good.keys" >"$work/input"
expect_refusal "$work/no-such-dir/good.txt: cannot be written" --edition kalmen --batch \
    "$work/no-such-dir"
printf '2\n' >"$work/input"
output=/dev/full expect_refusal "standard output: cannot be written" --edition kalmen
echo "6 refusals as expected"
