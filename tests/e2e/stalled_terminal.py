#!/usr/bin/env python3
"""A terminal that stops reading must not keep the program from ending.

Runs the program on a pseudo-terminal whose master side is not read once the dialogue
is under way, and makes it write (the menu again and again) until the kernel's buffer is
full and its writes wait. Then each way to end it (SIGTERM, SIGHUP, Ctrl+C) must end it
within the bound, with status 0 and the terminal's settings as they were found.

    stalled_terminal.py PROGRAM [BOUND_SECONDS]

Prints the time each end took.
"""
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import termios
import time

program = sys.argv[1]
bound = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0


def queued_input(fd):
    """Bytes typed to the program and not yet read by it."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def read_until(fd, text, seconds=10):
    seen = b""
    deadline = time.time() + seconds
    while text not in seen:
        if time.time() > deadline:
            raise SystemExit(f"no {text!r} on the screen: {seen[-200:]!r}")
        if select.select([fd], [], [], 0.1)[0]:
            seen += os.read(fd, 65536)


def make_controlling_terminal():
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def stall_and_end(how):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    found = termios.tcgetattr(slave)
    child = subprocess.Popen(
        [program], stdin=slave, stdout=slave, stderr=slave, start_new_session=True,
        preexec_fn=make_controlling_terminal, env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
    read_until(master, b"MOUNTING WAY")
    # From here on nobody reads the screen. A wrong menu answer writes the whole menu again.
    os.set_blocking(master, False)
    stuck_since = None
    deadline = time.time() + 30
    while True:
        if time.time() > deadline:
            raise SystemExit("the program's output never filled the terminal's buffer")
        if queued_input(slave) == 0:
            stuck_since = None
            try:
                os.write(master, b"9\r" * 20)
            except BlockingIOError:
                pass
        elif stuck_since is None:
            stuck_since = time.time()
        elif time.time() - stuck_since > 0.3:
            break  # keys wait unread: the program waits for the terminal to take its output
        time.sleep(0.002)

    start = time.perf_counter()
    if how == "Ctrl+C":
        os.write(master, b"\x03")
    else:
        child.send_signal(getattr(signal, how))
    status = None
    while status is None and time.perf_counter() - start < max(bound, 5):
        time.sleep(0.0005)
        status = child.poll()
    took = time.perf_counter() - start
    if status is None:
        child.kill()
        child.wait()
    left = termios.tcgetattr(slave)
    os.close(master)
    os.close(slave)

    problems = []
    if status is None:
        problems.append("still running 5 s after the end was asked")
    elif status != 0:
        problems.append(f"exit status {status}")
    elif took > bound:
        problems.append(f"took {took * 1000:.0f} ms, more than {bound * 1000:.0f} ms")
    if left != found:
        problems.append("the terminal's settings were not put back")
    print(f"{how}: ended {took * 1000:.1f} ms after the request" + "".join(
        f"; FAIL: {p}" for p in problems))
    return not problems


results = [stall_and_end(how) for how in ("SIGTERM", "SIGHUP", "Ctrl+C")]
sys.exit(0 if all(results) else 1)
