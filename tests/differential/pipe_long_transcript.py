#!/usr/bin/env python3
"""A transcript far larger than what the Node pipe runner holds: 400,000 empty answers at the
menu write about 130 MB, which must come out byte for byte as the native program writes it,
while the runner's peak memory stays below the transcript's size.

    pipe_long_transcript.py NATIVE_PROGRAM KALM_PIPE_JS
"""
import hashlib
import os
import resource
import subprocess
import sys
import tempfile

native, runner = sys.argv[1], sys.argv[2]
keys = b"\n" * 400_000
MEMORY_BOUND = 120 * 1024 * 1024  # bytes; the transcript is above 130 MB


def transcript(command):
    """The digest and length of what the command writes, read as it comes."""
    with tempfile.TemporaryFile() as source:
        source.write(keys)
        source.seek(0)
        child = subprocess.Popen(command, stdin=source, stdout=subprocess.PIPE,
                                 env=dict(os.environ, LC_ALL="C"))
    digest, length = hashlib.sha256(), 0
    while block := child.stdout.read(1 << 20):
        digest.update(block)
        length += len(block)
    status = child.wait()
    if status != 0:
        sys.exit(f"FAIL: {command[0]}: exit status {status}")
    return digest.hexdigest(), length


expected = transcript([native])
got = transcript(["node", runner, "--edition", "kalmen"])
# The native program has ended before the runner started: the peak is the runner's.
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
if got != expected:
    sys.exit(f"FAIL: the runner wrote {got[1]} bytes, the native program {expected[1]}; "
             "they differ")
if peak >= MEMORY_BOUND:
    sys.exit(f"FAIL: the runner's peak memory was {peak >> 20} MiB for a "
             f"{got[1] >> 20} MiB transcript")
print(f"ok: {got[1]} bytes as natively, the runner's peak memory {peak >> 20} MiB")
