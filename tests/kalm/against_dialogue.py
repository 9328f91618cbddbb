#!/usr/bin/env python3
"""kalm gives the dialogue's digits: every element of a cut list, typed into kalmen and kalmir
through a pipe (answering 2, go on, to each warning kalm predicts), shows the lengthening and
the percentage that kalm writes as its two-decimal texts.

  against_dialogue.py KALM KALMEN KALMIR SOURCE_DIR
"""
import csv
import io
import os
import re
import subprocess
import sys
import tempfile

WAYS = {"near": 1, "insulated": 2, "bonded": 3}
RESULT = re.compile(r"(\S+) (?:mm|мм)\s+\(\s*(\S+) %\)")

# Beside the example Yagi: every way, values outside their intervals, the cap, a gap of 0.
EXTRA = """name,length,freq,element,boom,end,way,gap
near-50,2900,50.1,12,30,80,near,5
near-gap-0,980,144,8,20,30,near,0
near-wide-gap,980,144,8,20,30,near,300
insulated-432,330,432,4,15,30,insulated,
insulated-thick,330,432,40,15,30,insulated,
insulated-thin-boom,330,432,4,0.5,30,insulated,
bonded-short-end,980,144,8,20,1,bonded,
bonded-capped,980,144,8,20,4000,bonded,
bonded-1296,110,1296.5,3,10,12.5,bonded,
"""


def kalm_rows(kalm, design, options, edition):
    out = subprocess.run([kalm, "cutlist", design, "--format", "csv", "--edition", edition]
                         + options, check=True, capture_output=True, text=True).stdout
    return list(csv.DictReader(io.StringIO(out)))


def dialogue_answers(row):
    """The keys of one pass: way, frequency, each dimension (with a 2 after each warning)."""
    outside = set(row["outside"].split())
    answers = [str(WAYS[row["way"]]), row["frequency_mhz"]]
    dimensions = ["element_diameter", "boom_diameter", "end_distance"]
    if row["way"] == "near":
        dimensions.append("gap")
    for dimension in dimensions:
        answers.append(row[dimension])
        if dimension in outside:
            answers.append("2")
    return "\n".join(answers + ["0"]) + "\n"


def dialogue_result(program, answers):
    out = subprocess.run([program], input=answers.encode(), capture_output=True, timeout=20,
                         env={"PATH": os.environ.get("PATH", ""), "LC_ALL": "C.UTF-8"},
                         check=True).stdout.decode()
    found = RESULT.findall(out)
    return found[-1] if found else None


def main():
    kalm, kalmen, kalmir, source = sys.argv[1:5]
    yagi = os.path.join(source, "examples", "yagi-144-12el.csv")
    yagi_options = ["--freq", "144.3", "--boom", "20", "--boom-length", "5500", "--way", "bonded"]
    failures = 0
    checked = 0
    with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as extra:
        extra.write(EXTRA)
    try:
        for edition, program in (("kalmen", kalmen), ("kalmir", kalmir)):
            rows = (kalm_rows(kalm, yagi, yagi_options, edition)
                    + kalm_rows(kalm, extra.name, [], edition))
            for row in rows:
                expected = (row["lengthening_text"], row["lengthening_percent_text"])
                actual = dialogue_result(program, dialogue_answers(row))
                checked += 1
                if actual != expected:
                    failures += 1
                    print(f"FAILED: {edition} {row['name']}: kalm {expected}, dialogue {actual}")
    finally:
        os.unlink(extra.name)
    if failures:
        return 1
    print(f"{checked} elements: kalm writes the dialogue's lengthening and percentage")
    return 0


if __name__ == "__main__":
    sys.exit(main())
