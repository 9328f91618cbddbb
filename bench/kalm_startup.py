#!/usr/bin/env python3
"""What a run of the kalm command costs as a whole process, against a C floor that writes the
same text.

  bench/kalm_startup.py BUILD_DIR [--pairs N]

Two cases: `kalm element` for one element (432 MHz, through the boom, insulated) and `kalm
cutlist` of the 12-element example design. Each runs in turn with BUILD_DIR/bench/text_floor,
which writes the command's text built in and does nothing else, A B A B ...; the ratios are
taken pair by pair. CPU is the child's own user + system time (wait4), wall the time from
spawn to reap. The floor's text is first checked to be the command's own. Only medians are
printed; the machine is shared and noisy, so read the ratios.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

TARGET = 1.5


def cases(source):
    example = os.path.join(source, "examples", "yagi-144-12el.csv")
    return [
        ("kalm element", ["element", "--way", "insulated", "--freq", "432", "--element", "4",
                          "--boom", "15", "--end", "30"], "element"),
        ("kalm cutlist", ["cutlist", example, "--freq", "144.3", "--boom", "20",
                          "--boom-length", "5500", "--way", "bonded"], "cutlist"),
    ]


def run_once(argv):
    """One run with its output to /dev/null: (cpu seconds, wall seconds)."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, {"LC_ALL": "C.UTF-8"},
                         file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"kalm_startup.py: {argv} ended with status {status}")
    return usage.ru_utime + usage.ru_stime, wall


def output(argv):
    return subprocess.run(argv, capture_output=True, check=True,
                          env={"LC_ALL": "C.UTF-8"}).stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--pairs", type=int, default=300)
    args = parser.parse_args()
    source = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    kalm = os.path.realpath(os.path.join(args.build, "programs", "kalm"))
    floor = os.path.realpath(os.path.join(args.build, "bench", "text_floor"))
    beyond = False
    for name, arguments, text in cases(source):
        command, baseline = [kalm] + arguments, [floor, text]
        if output(command) != output(baseline):
            sys.exit(f"kalm_startup.py: the floor's {text} text is not what {name} writes")
        for _ in range(10):  # warm the page cache and the loader's caches
            run_once(command)
            run_once(baseline)
        ours, floors = [], []
        for _ in range(args.pairs):
            ours.append(run_once(command))
            floors.append(run_once(baseline))
        for index, measure in ((0, "CPU"), (1, "wall")):
            a = [run[index] for run in ours]
            b = [run[index] for run in floors]
            ratio = statistics.median(x / y for x, y in zip(a, b))
            beyond = beyond or ratio > TARGET
            print(f"{name} {measure}: {statistics.median(a) * 1e3:.2f} ms, C floor "
                  f"{statistics.median(b) * 1e3:.2f} ms, median ratio {ratio:.2f} "
                  f"(target at most {TARGET}), {args.pairs} pairs", flush=True)
    return 1 if beyond else 0


if __name__ == "__main__":
    sys.exit(main())
