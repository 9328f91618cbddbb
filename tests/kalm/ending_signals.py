#!/usr/bin/env python3
"""kalm cutlist -o ended by SIGINT, SIGTERM, SIGHUP or SIGPIPE while it writes: no temporary
file is left beside the target, the old target is as it was, and kalm ends by that signal.

    ending_signals.py KALM
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

HEADER = b"name,length,element,end\n"
ROW = b"A,1000,4,30\n"
ENDINGS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGPIPE)


def leftovers(folder):
    return sorted(name for name in os.listdir(folder) if name not in ("cut.csv", "design"))


def default_endings():
    """A shell that runs the tests in the background may have left SIGINT ignored."""
    for number in ENDINGS:
        signal.signal(number, signal.SIG_DFL)


def ended_by(kalm, folder, number):
    """Feeds the design through a FIFO, so kalm is surely mid-file when the signal comes."""
    design = os.path.join(folder, "design")
    os.mkfifo(design)
    target = os.path.join(folder, "cut.csv")
    with open(target, "w") as old:
        old.write("yesterday\n")
    process = subprocess.Popen(
        [kalm, "cutlist", design, "--freq", "144", "--boom", "20", "--way", "bonded",
         "--format", "csv", "-o", target],
        stderr=subprocess.DEVNULL, preexec_fn=default_endings)
    with open(design, "wb") as feed:
        feed.write(HEADER + ROW * 50000)
        feed.flush()
        deadline = time.monotonic() + 10
        while not leftovers(folder) and time.monotonic() < deadline:
            time.sleep(0.01)
        started = leftovers(folder)
        process.send_signal(number)
        status = process.wait(timeout=10)
    with open(target) as kept:
        old_kept = kept.read() == "yesterday\n"
    os.unlink(design)
    return started, status, leftovers(folder), old_kept


def main():
    kalm = os.path.realpath(sys.argv[1])
    failures = 0
    for number in ENDINGS:
        with tempfile.TemporaryDirectory() as folder:
            started, status, left, old_kept = ended_by(kalm, folder, number)
            name = signal.Signals(number).name
            if not started:
                print(f"FAILED: {name}: no temporary file was made while the design was read")
                failures += 1
            if status != -number or left or not old_kept:
                print(f"FAILED: {name}: status {status} (expected {-number}), left {left}, "
                      f"old target kept: {old_kept}")
                failures += 1
    if failures == 0:
        print("kalm ending signals: every case passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
