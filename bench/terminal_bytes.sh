#!/usr/bin/env bash
# What the terminal back end costs: the bytes KALMEN writes to a real terminal (tmux, 80x25)
# for a complete pass (432 MHz, through the boom and insulated) and for typing 255 characters
# and erasing them with Esc, against the bytes of the text the pass leaves on the screen.
# The time and memory of a piped pass are bench/startup.py's.
#
#   bench/terminal_bytes.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
kalmen=$(realpath "$build/programs/kalmen")
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
socket="kalm-bench-$$"
tmx() { tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }
trap 'tmx kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
printf 'set -g remain-on-exit on\nset -g status off\n' >"$work/tmux.conf"

wait_until() {
    for _ in $(seq 1 400); do
        if "$@"; then return 0; fi
        sleep 0.025
    done
    echo "timed out: $*" >&2
    exit 1
}
has_text() { tmx capture-pane -p | grep -qF -- "$1"; }
exists() { [ -f "$1" ]; }
typed() { tmx send-keys -l "$1"; }
answer() { # wait for a text, then type an answer and Enter
    wait_until has_text "$1"
    typed "$2"
    tmx send-keys Enter
}

# Runs one session and leaves in $work/bytes.$1 everything the program wrote to the terminal.
# The program starts only once the pane's output is being recorded.
session() {
    local name=$1
    shift
    rm -f "$work/go" "$work/ended"
    tmx kill-server 2>/dev/null || true
    tmx new-session -d -x 80 -y 25 \
        "until [ -f $work/go ]; do sleep 0.01; done; $kalmen; touch $work/ended"
    tmx pipe-pane -o "cat >$work/bytes.$name; touch $work/recorded.$name"
    touch "$work/go"
    "$@"
    wait_until exists "$work/ended"
    tmx kill-server # closes the recording
    wait_until exists "$work/recorded.$name"
}

to_frequency() {
    answer "THE ELEMENT MOUNTING WAY" 2
    wait_until has_text "Frequency (MHz)"
}
insulated_pass() {
    answer "THE ELEMENT MOUNTING WAY" 2
    answer "Frequency (MHz)" 432
    answer "Antenna element diameter" 4
    answer "The boom diameter" 15
    answer "Distance from the boom end" 30
    wait_until has_text "0-stop, 1-other"
    typed 0
    wait_until has_text "mounting way (0)0"
    tmx capture-pane -p >"$work/visible"
    tmx send-keys Enter
}
type_and_erase() {
    to_frequency
    typed "$(printf '7%.0s' $(seq 1 255))"
    wait_until has_text "$(printf '7%.0s' $(seq 1 60))"
    tmx send-keys Escape
    wait_until sh -c "! tmux -u -L $socket capture-pane -p | grep -q 777"
    tmx send-keys C-c
}
just_to_frequency() {
    to_frequency
    tmx send-keys C-c
}

session pass insulated_pass
session typing type_and_erase
session base just_to_frequency

# The visible text: every row without its trailing blanks, with a line feed each, as UTF-8.
visible=$(sed 's/ *$//' "$work/visible" | wc -c)
written=$(wc -c <"$work/bytes.pass")
typing=$(($(wc -c <"$work/bytes.typing") - $(wc -c <"$work/bytes.base")))
echo "432 MHz insulated pass: $written bytes written for $visible bytes of visible text" \
    "(ratio $(awk "BEGIN { printf \"%.3f\", $written / $visible }"), target at most 1.05)"
echo "255 characters typed and erased with Esc: $typing bytes"

