#!/usr/bin/env python3
"""What a long paste costs in a terminal against a pipe.

Types the answer 2 to KALMEN's menu, then pastes 1 MB of digits into the frequency and
Enter. Only the first 255 characters fit in an answer; the rest is taken and ignored, key by
key. The frequency is refused and asked again; the answers of a whole pass (432, 4, 15, 30,
then 0 to stop) follow in the same paste, so that the end of the process is the moment the
paste has settled. Timed from the first byte of
the paste to the end, once with a pseudo-terminal on both sides (read as fast as the program
writes, as a terminal emulator does) and once with pipes, the two in turn, RUNS times each.

    bench/paste.py [BUILD_DIR] [RUNS] [MEGABYTES]

Prints the median of each side and their ratio (target: the terminal at most 20 times the
pipe).
"""
import fcntl
import os
import select
import statistics
import struct
import subprocess
import sys
import termios
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
megabytes = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
program = os.path.join(build, "programs", "kalmen")
paste = b"7" * int(megabytes * 1024 * 1024)
environment = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")


def pump(write_fd, read_fd, data, child):
    """Writes data while reading everything the program writes, until it ends."""
    written = 0
    while True:
        writing = [write_fd] if written < len(data) else []
        readable, writable, _ = select.select([read_fd], writing, [], 0.5)
        if read_fd in readable:
            try:
                if not os.read(read_fd, 65536):
                    break
            except OSError:  # the pseudo-terminal's last writer has gone
                break
        if writable:
            try:
                written += os.write(write_fd, data[written:written + 65536])
            except BlockingIOError:
                pass
        if child.poll() is not None and not readable:
            break
    child.wait()


def wait_for(fd, text):
    seen = b""
    while text not in seen:
        select.select([fd], [], [], 5)
        seen += os.read(fd, 65536)


def in_terminal():
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    child = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=slave,
                             start_new_session=True, env=environment)
    os.close(slave)
    wait_for(master, b"MOUNTING WAY")
    os.write(master, b"2\r")
    wait_for(master, b"Frequency")
    os.set_blocking(master, False)
    start = time.perf_counter()
    pump(master, master, paste + b"\r432\r4\r15\r30\r0\r", child)
    took = time.perf_counter() - start
    os.close(master)
    return took


def in_pipe():
    child = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             env=environment)
    os.write(child.stdin.fileno(), b"2\n")
    # A pipe shows the prompt's row only once it is left; the menu before it is enough.
    wait_for(child.stdout.fileno(), b"MOUNTING WAY")
    os.set_blocking(child.stdin.fileno(), False)
    start = time.perf_counter()
    pump(child.stdin.fileno(), child.stdout.fileno(), paste + b"\n432\n4\n15\n30\n0\n", child)
    took = time.perf_counter() - start
    child.stdin.close()
    child.stdout.close()
    return took


terminal_times = []
pipe_times = []
for _ in range(runs):
    terminal_times.append(in_terminal())
    pipe_times.append(in_pipe())
terminal = statistics.median(terminal_times)
pipe = statistics.median(pipe_times)
print(f"{megabytes:g} MB pasted into an answer, median of {runs} runs each, in turn:")
print(f"  terminal {terminal * 1000:8.1f} ms  (runs: "
      + ", ".join(f"{t * 1000:.1f}" for t in terminal_times) + ")")
print(f"  pipe     {pipe * 1000:8.1f} ms  (runs: "
      + ", ".join(f"{t * 1000:.1f}" for t in pipe_times) + ")")
print(f"  ratio    {terminal / pipe:8.2f}     (target at most 20)")
