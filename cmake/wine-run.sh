#!/usr/bin/env bash
# Runs a Windows program under Wine without a display, in the 64-bit Wine prefix PREFIX
# (created on first use), with Wine's own messages off. Standard input, output and the exit
# status are the program's.
#
#   wine-run.sh PREFIX PROGRAM.exe [ARGUMENT...]
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEARCH=win64 WINEDEBUG=${KALM_WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    # One set-up at a time: tests that start together share the prefix.
    flock "$WINEPREFIX/.lock" bash -c \
        '[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1; wineserver -w'
fi
exec wine "$@"
