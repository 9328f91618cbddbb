#!/usr/bin/env bash
# Runs KALMEN or KALMIR in a detached tmux of 80x25 in a UTF-8 locale, types into it and reads
# the screen back with capture-pane. Every wait is for text on the screen (or a file), with a
# time limit; nothing sleeps to let the program catch up.
#
#   tmux_e2e.sh CASE KALMEN KALMIR EXPECTED_DIR
set -euo pipefail

case_name=$1
kalmen=$2
kalmir=$3
expected_dir=$4

export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
socket="kalm-e2e-$$"
tmx() { tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
    tmx kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g status off\n' >"$work/tmux.conf"

# A case that starts the program more than once ends each round's server and takes a socket of
# a new name: a server that is still going away would refuse the next round's client.
round=0
next_server() {
    tmx kill-server 2>/dev/null || true
    round=$((round + 1))
    socket="kalm-e2e-$$-$round"
}

fail() {
    echo "FAIL ($case_name): $*" >&2
    echo "--- screen ---" >&2
    screen >&2 || true
    [ -z "${tty:-}" ] || ps -o pid,pgid,tpgid,stat,wchan:20,cmd -t "${tty#/dev/}" >&2
    exit 1
}

# Writes the script that runs the program, noting the terminal settings before and after, its
# pid and its exit status.
write_run_script() {
    cat >"$work/run.sh" <<SCRIPT
trap : INT
ulimit -c 0
stty -g >"$work/before"
sh -c 'echo \$\$ >"$work/pid"; exec "\$0"' "$1"
echo \$? >"$work/status.tmp"
stty -g >"$work/after"
mv "$work/status.tmp" "$work/status"
SCRIPT
}

# The program in a pane of its own; the pane stays open after it, without output of its own, so
# that the screen reads as the program left it.
start() {
    write_run_script "$1"
    echo 'exec sleep 600' >>"$work/run.sh"
    tmx new-session -d -x 80 -y 25 "env LANG=C.UTF-8 LC_ALL=C.UTF-8 ${run_env:-} sh $work/run.sh"
}

# The program started from an interactive shell with job control, as a user does.
start_from_shell() {
    write_run_script "$1"
    tmx new-session -d -x 80 -y 25 \
        "env LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile -i"
    wait_text '$'
    typed "sh $work/run.sh"
    keys Enter
}
cursor_at() { [ "$(tmx display-message -p '#{cursor_y},#{cursor_x}')" = "$1" ]; }

screen() { tmx capture-pane -p; }
row() { screen | sed -n "${1}p"; }

wait_until() { # description, then a command that succeeds when the wait is over
    local description=$1
    shift
    for _ in $(seq 1 400); do
        if "$@"; then
            return 0
        fi
        sleep 0.025
    done
    fail "timed out waiting for $description"
}
has_text() { screen | grep -qF -- "$1"; }
lacks_text() { ! has_text "$1"; }
row_is() { [ "$(row "$1")" = "$2" ]; }
screen_is() { [ "$(screen | head -n "$2")" = "$(cat "$1")" ]; }
finished() { [ -f "$work/status" ]; }

wait_text() { wait_until "«$1»" has_text "$1"; }
wait_row() { wait_until "row $1 to read «$2»" row_is "$1" "$2"; }
keys() { tmx send-keys "$@"; }
typed() { tmx send-keys -l "$1"; }

# Cursor visible, the whole screen as scroll region, autowrap on.
state='#{cursor_flag},#{scroll_region_upper},#{scroll_region_lower},#{wrap_flag}'
screen_state_as_found() { [ "$(tmx display-message -p "$state")" = "1,0,24,1" ]; }

expect_clean_end() {
    wait_until "the program to end" finished
    screen_state_as_found || fail "cursor, scroll region: $(tmx display-message -p "$state")"
    [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
    cmp -s "$work/before" "$work/after" ||
        fail "stty -g changed: $(cat "$work/before") -> $(cat "$work/after")"
}

# Types the answers of the complete 432 MHz pass (through the boom, insulated), each once its question is on the
# screen; stops before the answer to the closing question.
answer_pass() {
    local menu=$1 frequency=$2 element=$3 boom=$4 distance=$5 closing=$6
    wait_text "$menu"
    typed 2; keys Enter
    wait_text "$frequency"
    typed 432; keys Enter
    wait_text "$element"
    typed 4; keys Enter
    wait_text "$boom"
    typed 15; keys Enter
    wait_text "$distance"
    typed 30; keys Enter
    wait_text "$closing"
}

# The screen as the transcript leaves it: its last 24 rows, the last without the answer still
# to be typed, and the blank row 25.
expected_screen() { # transcript, answer to strip from its last row
    local transcript=$1 answer=$2
    {
        tail -n 24 "$transcript" | sed "\$s/$answer\$//"
        echo
    } >"$work/expected"
}

en_menu="THE ELEMENT MOUNTING WAY"
frequency_row=17 # in KALMEN's screen after the answer 2

case $case_name in
pass_en)
    start "$kalmen"
    answer_pass "$en_menu" "Frequency (MHz)" "Antenna element diameter" "The boom diameter" \
        "Distance from the boom end" "0-stop, 1-other"
    expected_screen "$expected_dir/pass_432_insulated_kalmen.txt" 0
    wait_until "the screen of the 432 MHz pass" screen_is "$work/expected" 25
    typed 0; keys Enter
    expect_clean_end
    # The last line end scrolled rows 1..24 once; the shell goes on at row 24, column 1.
    tail -n 23 "$expected_dir/pass_432_insulated_kalmen.txt" >"$work/scrolled"
    screen_is "$work/scrolled" 23 || fail "screen after the end"
    cursor_at 23,0 || fail "cursor at $(tmx display-message -p '#{cursor_y},#{cursor_x}')"
    ;;
pass_ru)
    start "$kalmir"
    answer_pass "СПОСОБ КРЕПЛЕНИЯ ВИБРАТОРА" "Частота (МГц)" "Диаметр вибратора" \
        "Диаметр траверсы" "Удаление вибратора" "0-стоп, 1-другие"
    expected_screen "$expected_dir/pass_432_insulated_kalmir.txt" " 0"
    wait_until "the screen of the 432 MHz pass" screen_is "$work/expected" 25
    typed 0; keys Enter
    expect_clean_end
    ;;
editing)
    start "$kalmen"
    wait_text "$en_menu"
    typed 2; keys Enter
    wait_text "Frequency (MHz)"
    prompt=$(row $frequency_row)
    typed 19; wait_row $frequency_row "${prompt} 19"
    keys BSpace; wait_row $frequency_row "${prompt} 1"
    typed x; wait_row $frequency_row "${prompt} 1x"
    keys Left; wait_row $frequency_row "${prompt} 1"
    typed 77; wait_row $frequency_row "${prompt} 177"
    keys Escape; wait_row $frequency_row "${prompt}"
    # An F key is one cell without a code: a blank that ends the number.
    typed 432; keys F5; typed 9; wait_row $frequency_row "${prompt} 432 9"
    keys Enter
    wait_text "Antenna element diameter (min:   0.69 mm; max:   16.67 mm)?"
    keys C-c
    expect_clean_end
    ;;
ctrl_c)
    start "$kalmen"
    wait_text "$en_menu"
    typed 2; keys Enter
    wait_text "Frequency (MHz)"
    typed 12; wait_text "? 12"
    keys C-c
    expect_clean_end
    row $frequency_row | grep -qF "? 12" || fail "the typed text is gone"
    # The shell goes on at the start of the next row, not after the "12".
    cursor_at "$frequency_row,0" || fail "cursor at $(tmx display-message -p '#{cursor_y},#{cursor_x}')"
    ;;
fault)
    start "$kalmen"
    wait_text "$en_menu"
    typed 40000; keys Enter
    wait_text "Error 6  at pgm-ctr:"
    expect_clean_end
    # The report's row is left as it is; the shell goes on at the start of the next row.
    report_row=$(screen | grep -n "^Error 6  at pgm-ctr: [0-9]* *$" | cut -d: -f1) \
        || fail "no report row"
    cursor_at "$report_row,0" || fail "cursor at $(tmx display-message -p '#{cursor_y},#{cursor_x}')"
    ;;
sigterm | sighup)
    start "$kalmir"
    wait_text "СПОСОБ КРЕПЛЕНИЯ ВИБРАТОРА"
    signal=${case_name#sig}
    kill -s "${signal^^}" "$(cat "$work/pid")"
    expect_clean_end
    ;;
escdelay)
    # A Left arrow whose ESC comes 300 ms before the rest: with ESCDELAY=1000 still the arrow,
    # which erases one character; with ESCDELAY=50 an Esc that erases the answer, then "[D".
    for delay_and_row in "1000: 1" "50: [D"; do
        next_server
        rm -f "$work/status"
        run_env="ESCDELAY=${delay_and_row%%:*}" start "$kalmen"
        wait_text "$en_menu"
        typed 2; keys Enter
        wait_text "Frequency (MHz)"
        prompt=$(row $frequency_row)
        typed 12; wait_row $frequency_row "${prompt} 12"
        keys Escape; sleep 0.3; typed "[D"
        wait_row $frequency_row "${prompt}${delay_and_row#*:}"
        keys C-c
        expect_clean_end
    done
    ;;
escdelay_refused)
    run_env="ESCDELAY=25ms" start "$kalmen"
    wait_until "the program to end" finished
    [ "$(cat "$work/status")" = 2 ] || fail "exit status $(cat "$work/status")"
    has_text 'kalmen: ESCDELAY="25ms" in the environment: expected a whole number of' ||
        fail "no message"
    screen_state_as_found || fail "cursor, scroll region: $(tmx display-message -p "$state")"
    cmp -s "$work/before" "$work/after" || fail "stty -g changed"
    ;;
typeahead)
    # Keys typed before the program sets up the terminal pass the line discipline, which turns
    # their Enter into LF; they must still end the answers. The program starts only once they
    # are queued.
    write_run_script "$kalmen"
    { echo "until [ -f $work/go ]; do sleep 0.01; done"; cat "$work/run.sh"; } >"$work/run.tmp"
    mv "$work/run.tmp" "$work/run.sh"
    echo 'exec sleep 600' >>"$work/run.sh"
    tmx new-session -d -x 80 -y 25 "env LANG=C.UTF-8 LC_ALL=C.UTF-8 sh $work/run.sh"
    typed 2; keys Enter; typed 432; keys Enter
    wait_text "432"
    touch "$work/go"
    wait_text "Antenna element diameter"
    keys C-c
    expect_clean_end
    ;;
crash)
    # A crash dies of its signal, but first puts the terminal back.
    start "$kalmen"
    wait_text "$en_menu"
    kill -SEGV "$(cat "$work/pid")"
    wait_until "the program to end" finished
    screen_state_as_found || fail "cursor, scroll region: $(tmx display-message -p "$state")"
    [ "$(cat "$work/status")" = 139 ] || fail "exit status $(cat "$work/status")"
    cmp -s "$work/before" "$work/after" ||
        fail "stty -g changed: $(cat "$work/before") -> $(cat "$work/after")"
    ;;
end_signals)
    # Every signal whose default action ends a process, other than the break signals and the
    # crashes: the terminal as found, then the end by that signal (the shell's 128 + number).
    for signal in QUIT PIPE USR1 USR2 ALRM VTALRM PROF XCPU XFSZ IO STKFLT PWR SYS TRAP RTMIN \
        RTMIN+5 RTMAX; do
        next_server
        rm -f "$work/status"
        start "$kalmen"
        wait_text "$en_menu"
        typed 2; keys Enter
        wait_text "Frequency (MHz)"
        kill -s "$signal" "$(cat "$work/pid")"
        wait_until "the program to end by SIG$signal" finished
        expected=$((128 + $(kill -l "$signal")))
        [ "$(cat "$work/status")" = "$expected" ] ||
            fail "SIG$signal: exit status $(cat "$work/status"), not $expected"
        screen_state_as_found ||
            fail "SIG$signal: cursor, region, wrap: $(tmx display-message -p "$state")"
        cmp -s "$work/before" "$work/after" ||
            fail "SIG$signal: stty -g changed: $(cat "$work/before") -> $(cat "$work/after")"
    done
    ;;
resize)
    start "$kalmen"
    wait_text "$en_menu"
    screen >"$work/full"
    # Smaller: the top left 60x20 of the model, not tmux's reflow of the long menu rows.
    tmx resize-window -x 60 -y 20
    cut -c1-60 "$work/full" | head -n 20 | sed 's/ *$//' >"$work/small"
    wait_until "the 60x20 repaint" screen_is "$work/small" 20
    tmx resize-window -x 80 -y 25
    wait_until "the 80x25 repaint" screen_is "$work/full" 25
    typed 2; keys Enter
    wait_text "Frequency (MHz)"
    keys C-c
    expect_clean_end
    ;;
suspend)
    start_from_shell "$kalmen"
    wait_text "$en_menu"
    tty=$(tmx display-message -p '#{pane_tty}')
    raw=$(stty -F "$tty" -g)
    keys C-z
    wait_text "Stopped"
    # (bash puts back its own terminal settings when a job stops, so only the screen's state
    # tells what the program did.)
    screen_state_as_found || fail "cursor, scroll region: $(tmx display-message -p "$state")"
    typed fg
    keys Enter
    # The resume repaints the whole screen over the shell's lines and takes raw mode again.
    wait_until "the repaint after the resume" lacks_text Stopped
    row_is 14 "       THE ELEMENT MOUNTING WAY" || fail "the menu is not back"
    [ "$(stty -F "$tty" -g)" = "$raw" ] || fail "no raw mode after the resume"
    typed 2
    wait_row 14 "       THE ELEMENT MOUNTING WAY 2"
    keys C-c
    expect_clean_end
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok ($case_name)"
