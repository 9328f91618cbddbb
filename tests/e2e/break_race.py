#!/usr/bin/env python3
"""Ctrl+C pressed right after a key must end the program at once.

The terminal's interrupt key may discard input that the program's poll has already seen;
the read after that poll must not then block until yet another key comes. Runs the program
on a pseudo-terminal many times, with the break following a key by 0 to 400 microseconds.

    break_race.py PROGRAM [TRIES]
"""
import os
import pty
import select
import sys
import time

program = sys.argv[1]
tries = int(sys.argv[2]) if len(sys.argv) > 2 else 400
hangs = 0
for attempt in range(tries):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["LANG"] = "C.UTF-8"
        os.execv(program, [program])
    seen = b""
    deadline = time.time() + 5
    while b"MOUNTING WAY" not in seen and time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            seen += os.read(fd, 65536)
    delay = (attempt % 40) * 10e-6
    os.write(fd, b"a")
    start = time.perf_counter()
    while time.perf_counter() - start < delay:
        pass
    os.write(fd, b"\x03")
    ended = False
    deadline = time.time() + 3.0
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                os.read(fd, 65536)
            except OSError:
                pass
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            ended = True
            if os.waitstatus_to_exitcode(status) != 0:
                print(f"exit status {os.waitstatus_to_exitcode(status)}", file=sys.stderr)
                sys.exit(1)
            break
    if not ended:
        hangs += 1
        os.kill(pid, 9)
        os.waitpid(pid, 0)
    os.close(fd)
print(f"{hangs} of {tries} runs still waiting 3 s after the break")
sys.exit(1 if hangs else 0)
