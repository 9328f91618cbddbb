#!/bin/bash
# Each program given names libc.so.6 as its only shared library (besides the dynamic loader).
# Run by the build after each link of kalmen and kalmir, which it fails otherwise.
#   shared_libraries.sh PROGRAM...
set -u
status=0
for program in "$@"; do
    needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    others=$(grep -v -x -e 'libc.so.6' -e 'ld-linux-x86-64.so.2' <<<"$needed" | tr '\n' ' ')
    if ! grep -q -x 'libc.so.6' <<<"$needed"; then
        echo "shared_libraries.sh: no libc.so.6 in the dynamic section of $program" >&2
        status=1
    elif [ -n "$others" ]; then
        echo "shared_libraries.sh: $program loads $others at start" >&2
        status=1
    fi
done
exit $status
