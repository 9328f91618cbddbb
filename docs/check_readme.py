#!/usr/bin/env python3
"""Checks that README.md says what the repository does.

  check_readme.py packages SOURCE_DIR
      The package block of the README holds the packages that .ci/run installs, no more, no
      fewer.
  check_readme.py example SOURCE_DIR KALMEN KALMIR
      The worked example's input, run through both programs, writes the mounting ways and the
      results of the README's table, in its order; the README's scripted warning writes its
      warning line and a result.
"""
import os
import re
import subprocess
import sys


def fail(message):
    print(f"README.md: {message}", file=sys.stderr)
    sys.exit(1)


def readme_text(source_dir):
    with open(os.path.join(source_dir, "README.md"), encoding="utf-8") as readme:
        return readme.read()


def readme_packages(readme):
    """The words of the fenced block after the ci-packages marker."""
    match = re.search(r"<!-- ci-packages:[^\n]*-->\n```\n(.*?)\n```", readme, re.S)
    if not match:
        fail("no ```-block after the <!-- ci-packages: ... --> line")
    return match.group(1).split()


def ci_packages(source_dir):
    """Every word of .ci/run's packages=(...) and packages+=(...) arrays, which may span
    lines; comments inside them are dropped."""
    with open(os.path.join(source_dir, ".ci", "run"), encoding="utf-8") as script:
        text = script.read()
    arrays = re.findall(r"^\s*packages\+?=\((.*?)\)", text, re.M | re.S)
    if not arrays:
        fail(".ci/run has no packages=(...) array")
    words = []
    for body in arrays:
        for line in body.splitlines():
            words += line.split("#", 1)[0].split()
    return words


def check_packages(source_dir):
    in_readme = readme_packages(readme_text(source_dir))
    in_ci = ci_packages(source_dir)
    only_ci = sorted(set(in_ci) - set(in_readme))
    only_readme = sorted(set(in_readme) - set(in_ci))
    if only_ci or only_readme:
        fail("the package list differs from .ci/run's: "
             f"missing in README: {only_ci or 'none'}; not in .ci/run: {only_readme or 'none'}")
    print(f"{len(in_ci)} packages, the same in README.md and .ci/run")


def printf_input(command_line):
    """The bytes of the printf '...' argument of a README command line."""
    match = re.search(r"printf '([^']*)'", command_line)
    if not match:
        fail(f"no printf '...' in «{command_line}»")
    return match.group(1).replace("\\n", "\n").encode("ascii")


def run(program, keys):
    environment = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
    done = subprocess.run([program], input=keys, capture_output=True, timeout=30,
                          env=environment, check=False)
    if done.returncode != 0:
        fail(f"{program} ended with status {done.returncode}")
    return done.stdout.decode("utf-8")


RESULT = re.compile(r"(?:LENGTHENED FOR|УДЛИНИТЬ НА):\s+(\S+) (?:mm|мм)\s+\(\s*(\S+) %\)")
WAY_ECHO = re.compile(r"(?:MOUNTING WAY|СПОСОБ КРЕПЛЕНИЯ ВИБРАТОРА):\s+(\d+)")


def transcript_results(transcript):
    """Pairs (way, "6.80 mm (0.69 %)") in the order the transcript writes them."""
    ways = WAY_ECHO.findall(transcript)
    results = [f"{mm} mm ({percent} %)" for mm, percent in RESULT.findall(transcript)]
    if len(ways) != len(results):
        fail(f"the transcript has {len(ways)} ways and {len(results)} results:\n{transcript}")
    return list(zip(ways, results))


def example_table(readme, after):
    """The rows of the first table after the given position, as lists of cells."""
    rows = []
    for line in readme[after:].splitlines():
        if line.startswith("|"):
            cells = [cell.strip() for cell in line.strip("|").split("|")]
            if not set("".join(cells)) <= set("-"):
                rows.append(cells)
        elif rows:
            break
    return rows


def check_example(source_dir, kalmen, kalmir):
    readme = readme_text(source_dir)
    marker = readme.find("<!-- worked-example:")
    if marker < 0:
        fail("no <!-- worked-example: ... --> line")
    command = readme[marker:].splitlines()[1]
    keys = printf_input(command)
    header, *rows = example_table(readme, marker)
    if not rows:
        fail("no table after the worked example's input")
    columns = {name: header.index(name) for name in ("Way", "KALMEN", "KALMIR")}
    for edition, program in (("KALMEN", kalmen), ("KALMIR", kalmir)):
        written = transcript_results(run(program, keys))
        expected = [(row[columns["Way"]], row[columns[edition]]) for row in rows]
        if written != expected:
            fail(f"the worked example's {edition} column says {expected}, "
                 f"{os.path.basename(program)} writes {written}")

    warned = re.search(r"^\s+(printf '3\\n144\\n2\\n\\n[^\n]*) \| kalmen$", readme, re.M)
    if not warned:
        fail("no scripted warning example (printf '3\\n144\\n2\\n\\n...' | kalmen)")
    transcript = run(kalmen, printf_input(warned.group(1)))
    if "This size is out of range" not in transcript or not RESULT.search(transcript):
        fail(f"the scripted warning example writes no warning or no result:\n{transcript}")
    print(f"worked example: {len(rows)} elements as the table says, in both editions")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "packages":
        check_packages(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "example":
        check_example(*sys.argv[2:])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
