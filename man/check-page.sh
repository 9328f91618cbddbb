#!/usr/bin/env bash
# Renders one manual page and fails on any warning: first with groff itself (every warning
# category, UTF-8 input through preconv), then, where man-db is installed, with `man -l` in each
# locale given, the way a user reads the page.
#   check-page.sh PAGE [LOCALE...]
set -uo pipefail
page=$1
shift

failed=0
report() { # report WHAT OUTPUT
    if [ -n "$2" ]; then
        printf '%s: %s gave:\n%s\n' "$page" "$1" "$2"
        failed=1
    fi
}

report "groff -man -ww -z" "$(groff -k -Tutf8 -man -ww -z "$page" 2>&1)"

if command -v man >/dev/null; then
    errors=$(mktemp)
    trap 'rm -f "$errors"' EXIT
    for locale in "$@"; do
        # man-db's seccomp filter for its helpers fails in some containers; it guards nothing here.
        lines=$(LC_ALL=$locale MANWIDTH=80 MAN_DISABLE_SECCOMP=1 \
            man --warnings=w -l "$page" 2>"$errors" | wc -l)
        report "LC_ALL=$locale man -l" "$(cat "$errors")"
        [ "$lines" -gt 20 ] || report "LC_ALL=$locale man -l" "only $lines lines"
    done
else
    echo "man-db is not installed: checked with groff only"
fi
exit $failed
