#!/usr/bin/env python3
"""What a piped run of KALMEN costs as a whole process, against a C floor and, when given, an
older build.

  bench/startup.py BUILD_DIR [--baseline DIR] [--pairs N] [--passes N]

- One pass (the 432 MHz answers, through the boom and insulated, keys from a pipe, the
  transcript to /dev/null) against BUILD_DIR/bench/floor, which only reads the keys and writes
  the same transcript: the two run in turn, A B A B ..., and the ratios are taken pair by pair.
  CPU is the child's own user + system time (wait4), wall the time from spawn to reap.
- Peak RSS of the same two, through /usr/bin/time, which forks from a small process: the
  child's high-water mark then is its own, not ours.
- A session of --passes passes (closing answer 1 each time, 0 at the end), keys from a file:
  time per pass, and peak RSS at 1,000 passes against --passes passes. With --baseline, DIR's
  kalmen (a directory holding the program) runs the same session in turn with ours and the
  speed-up is its time over ours; the transcripts of the two must be the same.

Only medians are printed; the machine is shared and noisy, so read the ratios.
"""

import argparse
import hashlib
import os
import statistics
import subprocess
import sys
import tempfile
import time

PASS_KEYS = b"2\n432\n4\n15\n30\n0\n"
AGAIN = b"432\n4\n15\n30\n1\n"
LAST = b"432\n4\n15\n30\n0\n"


def session_keys(passes):
    return b"2\n" + AGAIN * (passes - 1) + LAST


def run_once(program, keys_fd=None, keys_bytes=None):
    """One run of `program` with its output to /dev/null: (cpu seconds, wall seconds)."""
    if keys_bytes is not None:
        read_end, write_end = os.pipe()
        os.write(write_end, keys_bytes)  # a whole pass fits in the pipe's buffer
        os.close(write_end)
        stdin = read_end
    else:
        os.lseek(keys_fd, 0, os.SEEK_SET)
        stdin = keys_fd
    devnull = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, stdin, 0), (os.POSIX_SPAWN_DUP2, devnull, 1)]
    start = time.perf_counter()
    pid = os.posix_spawn(program, [program], {"LC_ALL": "C.UTF-8"}, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(devnull)
    if keys_bytes is not None:
        os.close(stdin)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"startup.py: {program} ended with status {status}")
    return usage.ru_utime + usage.ru_stime, wall


def peak_rss_kib(program, keys_path):
    """Peak RSS of one run, in KiB, as /usr/bin/time sees it."""
    with open(keys_path, "rb") as keys, open(os.devnull, "wb") as sink:
        result = subprocess.run(["/usr/bin/time", "-f", "%M", program], stdin=keys,
                                stdout=sink, stderr=subprocess.PIPE, check=True,
                                env={"LC_ALL": "C.UTF-8"})
    return int(result.stderr.split()[-1])


def alternate(pairs, first, second):
    """Runs first() and second() in turn; their results as two lists."""
    a, b = [], []
    for _ in range(pairs):
        a.append(first())
        b.append(second())
    return a, b


def median_ratio(a, b):
    return statistics.median(x / y for x, y in zip(a, b))


def report(name, unit, scale, a, b, a_name, b_name, target=None):
    ratio = median_ratio(a, b)
    line = (f"{name}: {a_name} {statistics.median(a) * scale:.1f} {unit}, "
            f"{b_name} {statistics.median(b) * scale:.1f} {unit}, median ratio {ratio:.2f}")
    if target is not None:
        line += f" (target at most {target})"
    print(line, flush=True)
    return ratio


def transcript_digest(program, keys_path):
    with open(keys_path, "rb") as keys:
        out = subprocess.run([program], stdin=keys, capture_output=True, check=True,
                             env={"LC_ALL": "C.UTF-8"}).stdout
    return hashlib.sha256(out).hexdigest(), len(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--baseline", help="a directory holding an older kalmen")
    parser.add_argument("--pairs", type=int, default=300)
    parser.add_argument("--passes", type=int, default=100_000)
    parser.add_argument("--session-pairs", type=int, default=3)
    args = parser.parse_args()

    kalmen = os.path.realpath(os.path.join(args.build, "programs", "kalmen"))
    floor = os.path.realpath(os.path.join(args.build, "bench", "floor"))
    work = tempfile.mkdtemp()
    pass_path = os.path.join(work, "pass")
    with open(pass_path, "wb") as f:
        f.write(PASS_KEYS)

    for _ in range(10):  # warm the page cache and the loader's caches
        run_once(kalmen, keys_bytes=PASS_KEYS)
        run_once(floor, keys_bytes=PASS_KEYS)
    a, b = alternate(args.pairs, lambda: run_once(kalmen, keys_bytes=PASS_KEYS),
                     lambda: run_once(floor, keys_bytes=PASS_KEYS))
    print(f"one piped pass, {args.pairs} pairs")
    report("  cpu", "µs", 1e6, [x[0] for x in a], [x[0] for x in b], "kalmen", "floor", 1.5)
    report("  wall", "µs", 1e6, [x[1] for x in a], [x[1] for x in b], "kalmen", "floor", 1.5)
    if os.access("/usr/bin/time", os.X_OK):
        a, b = alternate(30, lambda: peak_rss_kib(kalmen, pass_path),
                         lambda: peak_rss_kib(floor, pass_path))
        report("  peak RSS", "KiB", 1, a, b, "kalmen", "floor", 2)
    else:
        print("  peak RSS: /usr/bin/time is missing (apt-get install time)")

    few_path = os.path.join(work, "few")
    many_path = os.path.join(work, "many")
    with open(few_path, "wb") as f:
        f.write(session_keys(1000))
    with open(many_path, "wb") as f:
        f.write(session_keys(args.passes))
    print(f"a session of {args.passes} passes")
    many = os.open(many_path, os.O_RDONLY)
    if args.baseline:
        old = os.path.realpath(os.path.join(args.baseline, "kalmen"))
        if transcript_digest(kalmen, few_path) != transcript_digest(old, few_path):
            sys.exit("startup.py: the baseline writes another transcript for 1,000 passes")
        a, b = alternate(args.session_pairs, lambda: run_once(kalmen, keys_fd=many)[0],
                         lambda: run_once(old, keys_fd=many)[0])
        per_pass = [x / args.passes for x in a]
        old_per_pass = [x / args.passes for x in b]
        ratio = median_ratio(old_per_pass, per_pass)
        print(f"  cpu per pass: kalmen {statistics.median(per_pass) * 1e6:.1f} µs, baseline "
              f"{statistics.median(old_per_pass) * 1e6:.1f} µs, speed-up {ratio:.2f} "
              "(target at least 1.5)")
    else:
        cpu = statistics.median(run_once(kalmen, keys_fd=many)[0]
                                for _ in range(args.session_pairs))
        print(f"  cpu per pass: {cpu / args.passes * 1e6:.1f} µs")
    if os.access("/usr/bin/time", os.X_OK):
        few_rss = peak_rss_kib(kalmen, few_path)
        many_rss = peak_rss_kib(kalmen, many_path)
        print(f"  peak RSS: {few_rss} KiB at 1000 passes, {many_rss} KiB at {args.passes}")
    os.close(many)


if __name__ == "__main__":
    main()
