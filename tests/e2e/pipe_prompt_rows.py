#!/usr/bin/env python3
"""A program driven through pipes by a reader that answers each question only once it has read
every row above it: the rows already complete must reach the pipe before the program waits
for a key, whatever the program holds back to write in bigger pieces. The whole transcript
must then be the expected one.

    pipe_prompt_rows.py PROGRAM TRANSCRIPT ANSWER...

Each answer's question is the first transcript row, from the one after the last question on,
that ends with the answer.
"""
import os
import select
import subprocess
import sys
import time

ROW_TIMEOUT_S = 20  # roomy for loaded machines; a held-back row never comes at all

program, transcript_path, answers = sys.argv[1], sys.argv[2], sys.argv[3:]
with open(transcript_path, "rb") as f:
    transcript = f.read()
rows = transcript.split(b"\n")[:-1]

child = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         env={"LC_ALL": "C.UTF-8"})
received = b""


def read_until(expected):
    """Reads until `received` holds `expected`; fails if the program writes something else or
    keeps it back."""
    global received
    deadline = time.monotonic() + ROW_TIMEOUT_S
    while len(received) < len(expected):
        if not expected.startswith(received):
            break
        left = deadline - time.monotonic()
        ready, _, _ = select.select([child.stdout], [], [], max(left, 0))
        if not ready:
            child.kill()
            sys.exit(f"FAIL: {len(expected) - len(received)} bytes of complete rows never came "
                     f"while the program waited; last rows read: {received[-160:]!r}")
        chunk = os.read(child.stdout.fileno(), 65536)
        if not chunk:
            break
        received += chunk
    if not received.startswith(expected):
        child.kill()
        sys.exit(f"FAIL: read {received[-160:]!r}, expected {expected[-160:]!r}")


question = 0
for answer in answers:
    question = next(i for i in range(question, len(rows)) if rows[i].endswith(answer.encode()))
    read_until(b"".join(row + b"\n" for row in rows[:question]))
    child.stdin.write(answer.encode() + b"\n")
    child.stdin.flush()
    question += 1
child.stdin.close()
read_until(transcript)
rest = child.stdout.read()
status = child.wait(ROW_TIMEOUT_S)
if rest or received != transcript or status != 0:
    sys.exit(f"FAIL: status {status}, {len(rest)} bytes after the transcript")
print(f"{len(answers)} answers, each after the rows above its question")
