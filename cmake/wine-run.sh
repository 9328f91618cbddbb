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
# The prefix is set up once, under a lock, and marked ready only when wineboot's processes have
# ended and Wine has written it (wineserver -w): no test starts a program in a prefix that is
# still being set up, which would keep that set-up waiting for the programs.
if [ ! -f "$WINEPREFIX/.ready" ]; then
    mkdir -p "$WINEPREFIX"
    flock "$WINEPREFIX/.lock" bash -c '[ -f "$WINEPREFIX/.ready" ] ||
        { wineboot -i >/dev/null 2>&1; wineserver -w; touch "$WINEPREFIX/.ready"; }'
fi
exec wine "$@"
