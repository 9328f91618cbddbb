#!/usr/bin/env python3
"""kalm cutlist against the library it calls: a generated design file of N rows, cut into a
CSV cut list by kalm, and the same designs checked and corrected by the library alone
(cutlist_library_loop). Both sides run alternately, ROUNDS times each; the report gives the
median time per row of each, their ratio (what reading and writing add to the computation) and
kalm's peak memory at each size (flat: the design is streamed). kalm's CPU time per row (user
and system) is reported beside the wall time, with its own ratio to the library's.

  cutlist_throughput.py BUILD_DIR [ROWS...] [--rounds N]
  e.g. cutlist_throughput.py build 10000 1000000
"""
import argparse
import os
import random
import resource
import statistics
import subprocess
import tempfile
import time

WAYS = ("near", "insulated", "bonded")


def write_design(path, rows):
    """name,length,element,end,way,gap with plausible 2 m values; fixed seed."""
    generator = random.Random(12)
    with open(path, "w") as design:
        design.write("name,length,element,end,way,gap\n")
        for index in range(rows):
            way = WAYS[index % 3]
            gap = f"{generator.uniform(0, 10):.2f}" if way == "near" else ""
            design.write(f"E{index},{generator.uniform(850, 1050):.1f},"
                         f"{generator.uniform(3, 12):.2f},{generator.uniform(5, 400):.1f},"
                         f"{way},{gap}\n")


def cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_kalm(kalm, design, output):
    """Wall and CPU seconds of one kalm cutlist run (its own process)."""
    cpu_before = cpu_seconds()
    start = time.perf_counter()
    subprocess.run([kalm, "cutlist", design, "--freq", "144.3", "--boom", "20", "--format",
                    "csv", "-o", output], check=True, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    return seconds, cpu_seconds() - cpu_before


def peak_of(command):
    """The peak resident set of one run, from GNU time (ru_maxrss of the children is the
    maximum over every child so far, so each size is measured in a fresh process)."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, check=True,
                            capture_output=True, text=True)
    return int(result.stderr.strip().splitlines()[-1])


def run_library(loop, design):
    out = subprocess.run([loop, design, "144.3", "20"], check=True, capture_output=True,
                         text=True).stdout.split()
    return float(out[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("rows", nargs="*", type=int, default=[10000, 1000000])
    parser.add_argument("--rounds", type=int, default=5)
    arguments = parser.parse_args()
    kalm = os.path.join(arguments.build, "programs", "kalm")
    loop = os.path.join(arguments.build, "bench", "cutlist_library_loop")
    with tempfile.TemporaryDirectory() as scratch:
        for rows in arguments.rows:
            design = os.path.join(scratch, f"design-{rows}.csv")
            output = os.path.join(scratch, f"cut-{rows}.csv")
            write_design(design, rows)
            kalm_ns, cpu_ns, library_ns = [], [], []
            for _ in range(arguments.rounds):
                seconds, cpu = run_kalm(kalm, design, output)
                kalm_ns.append(seconds * 1e9 / rows)
                cpu_ns.append(cpu * 1e9 / rows)
                library_ns.append(run_library(loop, design))
            ratios = [k / l for k, l in zip(kalm_ns, library_ns)]
            cpu_ratios = [k / l for k, l in zip(cpu_ns, library_ns)]
            peak = peak_of([kalm, "cutlist", design, "--freq", "144.3", "--boom", "20",
                            "--format", "csv", "-o", output])
            print(f"{rows} rows: kalm cutlist {statistics.median(kalm_ns):.0f} ns/row, "
                  f"library {statistics.median(library_ns):.0f} ns/row, "
                  f"ratio {statistics.median(ratios):.2f} (median of {arguments.rounds}); "
                  f"kalm CPU {statistics.median(cpu_ns):.0f} ns/row, "
                  f"ratio {statistics.median(cpu_ratios):.2f}; "
                  f"peak memory {peak / 1024:.1f} MiB, "
                  f"design {os.path.getsize(design) / 1e6:.1f} MB, "
                  f"cut list {os.path.getsize(output) / 1e6:.1f} MB")


if __name__ == "__main__":
    main()
