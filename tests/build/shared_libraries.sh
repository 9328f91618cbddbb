#!/bin/bash
# Each program given names libc.so.6 as its only shared library (besides the dynamic loader),
# and those given with --also. Run by the build after each link of kalmen, kalmir and the kalm
# command, which it fails otherwise.
#   shared_libraries.sh [--also LIBRARY]... PROGRAM...
set -u
status=0
allowed=(-e 'libc.so.6' -e 'ld-linux-x86-64.so.2')
while [ "${1:-}" = --also ]; do
    allowed+=(-e "$2")
    shift 2
done
for program in "$@"; do
    needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    others=$(grep -v -x "${allowed[@]}" <<<"$needed" | tr '\n' ' ')
    if ! grep -q -x 'libc.so.6' <<<"$needed"; then
        echo "shared_libraries.sh: no libc.so.6 in the dynamic section of $program" >&2
        status=1
    elif [ -n "$others" ]; then
        echo "shared_libraries.sh: $program loads $others at start" >&2
        status=1
    fi
done
exit $status
