#!/usr/bin/env bash
# The Windows programs in Wine's console, in a detached tmux of 80x25: keys typed into the
# console reach the dialogue, Ctrl+C ends it, and the console's modes and code pages are as
# before. Wine's console renders only part of the virtual-terminal sequences that Windows'
# console understands, so the screen is not compared cell by cell: the tests wait for texts
# that the dialogue writes whole (the result line), and for the exit status.
#
#   console_e2e.sh CASE WINE_RUN PREFIX BIN_DIR PROBE
set -euo pipefail
case_name=$1 wine_run=$2 prefix=$3 bin=$4 probe=$5
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
socket="kalm-wine-$$"
tmx() { tmux -u -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tmx kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($case_name): $*" >&2
    tmx capture-pane -p >&2 || true
    exit 1
}
# A Unix path as the Windows programs see it (Wine's Z: drive).
windows_path() { echo "Z:${1//\//\\}"; }

# The programs run through cmd in one console: the probe, the program, the probe again.
start() { # program
    local command
    command="$(windows_path "$probe") $(windows_path "$work/before") & "
    command+="$(windows_path "$bin/$1.exe") & echo status %ERRORLEVEL% > $(windows_path "$work/status") & "
    command+="$(windows_path "$probe") $(windows_path "$work/after")"
    printf '%s\n' "$command" >"$work/command.txt"
    tmx new-session -d -x 80 -y 25 "bash -c '\"$wine_run\" \"$prefix\" cmd /c \"\$(cat $work/command.txt)\"; sleep 600'"
}
# The program alone, without cmd: a Ctrl+C typed in Wine's console reaches only the first
# program of the console, which under cmd would be cmd itself.
start_alone() { # program
    tmx new-session -d -x 80 -y 25 \
        "bash -c '\"$wine_run\" \"$prefix\" \"$bin/$1.exe\"; echo status \$? > $work/status; sleep 600'"
}
wait_for() { # test description
    for _ in $(seq 1 150); do
        if eval "$1"; then
            return 0
        fi
        sleep 0.1
    done
    fail "timed out waiting for $2"
}
screen_has() { tmx capture-pane -p | grep -qF -- "$1"; }
keys() { tmx send-keys "$@"; }
answer() { # text...: each typed and ended with Enter
    for text in "$@"; do
        keys -l "$text"
        keys Enter
    done
}
finished() { # status expected
    wait_for '[ -s "$work/after" ]' "the program's end and the second probe"
    grep -q "status 0" "$work/status" || fail "exit status: $(cat "$work/status")"
    cmp -s "$work/before" "$work/after" ||
        fail "console not as found: before $(cat "$work/before"), after $(cat "$work/after")"
    echo "console as found: $(cat "$work/after")"
}

case $case_name in
pass_en | pass_ru)
    program=kalmen prompt="THE ELEMENT MOUNTING" result="2.15 mm  (  0.66 %)"
    [ "$case_name" = pass_ru ] && program=kalmir prompt="СПОСОБ КРЕПЛЕНИЯ" result="2.15 мм  ( 0.66 %)"
    start "$program"
    wait_for 'screen_has "$prompt"' "the menu's question"
    answer 2 432 4 15 30
    wait_for 'screen_has "$result"' "the result: $result"
    answer 0
    finished
    ;;
editing)
    # 4321 Backspace, 9 Esc 4, 155 Left: the 432 MHz pass all the same.
    start kalmen
    wait_for 'screen_has "THE ELEMENT MOUNTING"' "the menu's question"
    answer 2
    keys -l 4321; keys BSpace Enter
    # Wine's console reads the terminal's bytes: an ESC followed at once by "4" would be
    # Alt+4 there. The pause is for Wine's decoder, not for the program.
    keys -l 9; keys Escape; sleep 0.5; keys -l 4; keys Enter
    keys -l 155; keys Left Enter
    answer 30
    wait_for 'screen_has "2.15 mm  (  0.66 %)"' "the result of the edited answers"
    answer 0
    finished
    ;;
ctrl_c)
    start_alone kalmen
    wait_for 'screen_has "THE ELEMENT MOUNTING"' "the menu"
    answer 2
    keys -l 43
    keys C-c
    wait_for '[ -s "$work/status" ]' "the end after Ctrl+C"
    grep -q "status 0" "$work/status" || fail "exit status: $(cat "$work/status")"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok ($case_name)"
