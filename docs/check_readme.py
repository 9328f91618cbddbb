#!/usr/bin/env python3
"""Checks that the READMEs say what the repository does. README.md and its translation
README.ru.md are both checked.

  check_readme.py packages SOURCE_DIR
      The package block of docs/DEVELOPING.md holds the packages that .ci/run installs, no
      more, no fewer; the READMEs' apt-get line names none that .ci/run lacks.
  check_readme.py example SOURCE_DIR KALMEN KALMIR
      The worked example's input, run through both programs, writes the mounting ways and the
      results of each README's table, in its order; the scripted warning writes its warning
      line and a result.
  check_readme.py commands SOURCE_DIR BIN_DIR
      The two READMEs show the same command lines in the same order; every command that runs
      kalmen, kalmir or kalm runs with status 0 and nothing on stderr, and a command shown
      with its output ("$ command" and the lines below it) writes that output.
  check_readme.py layout SOURCE_DIR
      docs/DEVELOPING.md's layout names every folder of the repository (two levels deep).
  check_readme.py installed BUILD_DIR SOURCE_DIR
      Installs BUILD_DIR into a scratch prefix; every relative link of the installed READMEs
      and every example file they or the manual pages name is installed.
"""
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

READMES = ("README.md", "README.ru.md")
EXAMPLES = "examples"


def fail(message):
    print(f"check_readme: {message}", file=sys.stderr)
    sys.exit(1)


def read(path):
    with open(path, encoding="utf-8") as text:
        return text.read()


def readme_text(source_dir, name="README.md"):
    return read(os.path.join(source_dir, name))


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
    in_developing = readme_packages(readme_text(source_dir, "docs/DEVELOPING.md"))
    in_ci = ci_packages(source_dir)
    only_ci = sorted(set(in_ci) - set(in_developing))
    only_developing = sorted(set(in_developing) - set(in_ci))
    if only_ci or only_developing:
        fail("docs/DEVELOPING.md's package list differs from .ci/run's: missing there: "
             f"{only_ci or 'none'}; not in .ci/run: {only_developing or 'none'}")
    for name in READMES:
        lines = re.findall(r"apt-get install (.*)", readme_text(source_dir, name))
        if not lines:
            fail(f"{name} shows no apt-get install line")
        unknown = sorted(set(" ".join(lines).split()) - set(in_ci) - {"-y"})
        if unknown:
            fail(f"{name} has apt-get install {unknown}, which .ci/run does not install")
    print(f"{len(in_ci)} packages, the same in docs/DEVELOPING.md and .ci/run")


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
    for name in READMES:
        check_readme_example(name, readme_text(source_dir, name), kalmen, kalmir)


def check_readme_example(name, readme, kalmen, kalmir):
    """The table's second column is the mounting way; the editions' columns are named, their
    results in mm or мм."""
    marker = readme.find("<!-- worked-example:")
    if marker < 0:
        fail(f"{name}: no <!-- worked-example: ... --> line")
    command = readme[marker:].splitlines()[1]
    keys = printf_input(command)
    header, *rows = example_table(readme, marker)
    if not rows:
        fail(f"{name}: no table after the worked example's input")
    columns = {edition: header.index(edition) for edition in ("KALMEN", "KALMIR")}
    for edition, program in (("KALMEN", kalmen), ("KALMIR", kalmir)):
        written = transcript_results(run(program, keys))
        expected = [(row[1], row[columns[edition]].replace("мм", "mm")) for row in rows]
        if written != expected:
            fail(f"{name}: the worked example's {edition} column says {expected}, "
                 f"{os.path.basename(program)} writes {written}")

    warned = re.search(r"^\s+(printf '3\\n144\\n2\\n\\n[^\n]*) \| kalmen$", readme, re.M)
    if not warned:
        fail(f"{name}: no scripted warning example (printf '3\\n144\\n2\\n\\n...' | kalmen)")
    transcript = run(kalmen, printf_input(warned.group(1)))
    if "This size is out of range" not in transcript or not RESULT.search(transcript):
        fail(f"{name}: the scripted warning example writes no warning or no result:\n{transcript}")
    print(f"{name}: worked example, {len(rows)} elements as the table says, in both editions")


COMMAND_WORDS = ("printf ", "kalm ", "kalmen", "kalmir", "make ", "sudo ", "cmake ", "man ", "cc ")
RUNS_PROGRAMS = re.compile(r"(^|\| )(kalm|kalmen|kalmir)( |$)")


def command_lines(readme):
    """(command, output lines) of every command in an indented block, in order: a command
    starts with one of COMMAND_WORDS, or with "$ ", when the lines below it in its block, up to
    the next command, are its output. A trailing "# comment" is not part of the command."""
    found = []
    output = None
    for line in readme.splitlines():
        if not line.startswith("    "):
            if line.strip():
                output = None
            continue
        text = line.strip()
        shown = text.startswith("$ ")
        if shown:
            text = text[2:]
        if text.startswith(COMMAND_WORDS):
            output = [] if shown else None
            found.append((re.sub(r"\s+# .*$", "", text), output))
        elif output is not None:
            output.append(line[4:])
    return found


def run_shown(name, command, output, scratch, environment):
    """Runs a README's command in the scratch folder: status 0, nothing on stderr, and the
    output the README shows, if it shows one."""
    done = subprocess.run(["bash", "-c", command], cwd=scratch, env=environment,
                          capture_output=True, timeout=60, check=False)
    stderr = done.stderr.decode("utf-8", "replace")
    if done.returncode != 0 or stderr:
        fail(f"{name}: «{command}» ended with status {done.returncode}:\n{stderr}")
    written = done.stdout.decode("utf-8").rstrip("\n").split("\n")
    if output and written != output:
        fail(f"{name}: «{command}» writes\n" + "\n".join(written)
             + "\nwhere the README shows\n" + "\n".join(output))


def check_commands(source_dir, bin_dir):
    shown = {name: command_lines(readme_text(source_dir, name)) for name in READMES}
    commands = {name: [command for command, _ in found] for name, found in shown.items()}
    if commands[READMES[0]] != commands[READMES[1]]:
        fail(f"the command lines of {READMES[0]} and {READMES[1]} differ:\n"
             + "\n".join(f"{name}: {commands[name]}" for name in READMES))
    environment = {"PATH": f"{os.path.abspath(bin_dir)}:/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
    # The sanitizer build's settings (its suppressions) pass through.
    environment.update({key: value for key, value in os.environ.items()
                        if key.endswith("SAN_OPTIONS")})
    for name, found in shown.items():
        runs = [(command, output) for command, output in found if RUNS_PROGRAMS.search(command)]
        with tempfile.TemporaryDirectory() as scratch:
            shutil.copytree(os.path.join(source_dir, EXAMPLES), os.path.join(scratch, EXAMPLES))
            os.mkdir(os.path.join(scratch, "docs"))
            for command, output in runs:
                run_shown(name, command, output, scratch, environment)
        print(f"{name}: {len(found)} command lines, {len(runs)} of them run")


def check_layout(source_dir):
    """Every folder of the repository, down to two levels, is named in the layout block of
    docs/DEVELOPING.md (the block after the layout marker, each folder as "name/")."""
    text = readme_text(source_dir, "docs/DEVELOPING.md")
    match = re.search(r"<!-- layout:[^\n]*-->\n((?: {4}.*\n|\n)+)", text)
    if not match:
        fail("docs/DEVELOPING.md has no indented block after the <!-- layout: ... --> line")
    named = set()
    for folder in re.findall(r"(?<![\w.-])(\.?[\w-]+(?:/[\w-]+)?)/", match.group(1)):
        named |= {folder, folder.split("/")[0]}
    tracked = subprocess.run(["git", "-C", source_dir, "ls-files"], capture_output=True,
                             text=True, check=True).stdout.split()
    folders = {"/".join(path.split("/")[:depth]) for path in tracked
               for depth in (1, 2) if path.count("/") >= depth}
    unnamed = sorted(folders - named)
    if unnamed:
        fail(f"docs/DEVELOPING.md's layout does not name {unnamed}")
    print(f"layout: all {len(folders)} folders named")


def installed_names(text):
    """Relative link targets and named example files of a README."""
    links = [target for target in re.findall(r"\]\(([^)\s]+)\)", text)
             if not re.match(r"[a-z]+:|#|/", target)]
    examples = re.findall(rf"\b{EXAMPLES}/[\w.-]*\w", text)
    return links + examples


def man_page_names(text, example_files):
    """The installed documents a manual page names, relative to the documentation folder
    (a page names them by their installed path, /usr/share/doc/kalm/..., or relative to the
    README there), and the example files it names by their bare file name, which a user
    cannot find."""
    text = text.replace("\\-", "-").replace("\\&", "")
    named = re.findall(r"(?:/usr/)?share/doc/kalm/([\w./-]*\w)", text)
    named += re.findall(r"(?<![\w/.-])((?:docs|examples|bench)/[\w./-]*\w)", text)
    bare = [word for word in re.findall(r"(?<![\w/.-])[\w.-]+\.\w+", text)
            if word in example_files]
    return named, bare


def check_installed(build_dir, source_dir):
    example_files = set(os.listdir(os.path.join(source_dir, EXAMPLES)))
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        doc = os.path.join(prefix, "share", "doc", "kalm")
        missing = []
        for name in READMES:
            path = os.path.join(doc, name)
            if not os.path.isfile(path):
                fail(f"{name} is not installed in share/doc/kalm")
            missing += [f"{name}: {target}" for target in installed_names(read(path))
                        if not os.path.exists(os.path.join(doc, target))]
        pages = glob.glob(os.path.join(prefix, "share", "man", "**", "*.gz"), recursive=True)
        if not pages:
            fail("no manual page is installed")
        for page in pages:
            with gzip.open(page, "rt", encoding="utf-8") as compressed:
                named, bare = man_page_names(compressed.read(), example_files)
            shown = os.path.relpath(page, prefix)
            missing += [f"{shown}: {target}" for target in named
                        if not os.path.exists(os.path.join(doc, target))]
            missing += [f"{shown}: {word} without the folder it is installed in"
                        for word in bare]
        if missing:
            fail("the installed documents name what the install does not hold:\n"
                 + "\n".join(missing))
        print(f"{len(READMES)} READMEs and {len(pages)} manual pages: "
              "every link and example they name is installed")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "packages":
        check_packages(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "example":
        check_example(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "commands":
        check_commands(*sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "layout":
        check_layout(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "installed":
        check_installed(*sys.argv[2:])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
