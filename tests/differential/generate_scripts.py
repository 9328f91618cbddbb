#!/usr/bin/env python3
"""Key scripts for comparing two builds of KALMEN and KALMIR in pipe mode.

Each script is the bytes a user would type into a pipe: answers that walk the dialogue
(inside and outside every interval, at its bounds, not positive, faults), bounds and results
too large for their fields, editing keys, lines longer than the line buffer, and LF, CR LF or
CR line ends. The same seed, count and edition always give the same files.

    generate_scripts.py --seed 1 --count 2000 --edition kalmen --out DIR

writes DIR/kalmen-0000.keys ... DIR/kalmen-1999.keys. Feed each to a program's standard input
and compare what the two builds write.
"""

import argparse
import os
import random
import struct
import sys

EDITIONS = ("kalmen", "kalmir")

# What the edition needs from the generator: characters of its code page (typed as UTF-8, as
# a terminal in a UTF-8 locale sends them), and the tolerance of its interval test.
EDITION_TRAITS = {
    "kalmen": {"letters": "éüÄñ½░│", "tolerance": 0.01},
    "kalmir": {"letters": "АБВжзъяЁё░│", "tolerance": 0.0},
}

BACKSPACES = (b"\x08", b"\x7f")
ESC = b"\x1b"
LEFT_ARROW = b"\x1b[D"
LINE_BUFFER = 255


def single(value):
    """value rounded to single precision, as the programs store it (inf beyond the range)."""
    try:
        return struct.unpack("f", struct.pack("f", value))[0]
    except OverflowError:
        return float("inf") if value > 0 else float("-inf")


class Intervals:
    """The recommended intervals, computed in double: near enough to aim inside, outside and
    at a bound; the programs decide exactly."""

    def __init__(self, frequency):
        self.wavelength = single(300000.0 / frequency)

    def element(self):
        return (self.wavelength * 0.001, self.wavelength * 0.024)

    def boom(self, element):
        return (max(element / 0.81, self.wavelength * 0.0037),
                min(element / 0.0675, self.wavelength * 0.118))

    def end(self, boom):
        return (max(boom * 0.135, self.wavelength * 0.002), None)

    def gap(self, boom):
        return (None, min(boom * 2.02, self.wavelength * 0.06))


def number_text(rng, value):
    """A decimal form of value the numeric field reader takes, in one of several spellings."""
    form = rng.random()
    if form < 0.55:
        return f"{value:.{rng.choice((0, 1, 2, 3, 4, 6))}f}"
    if form < 0.75:
        return repr(value)
    if form < 0.85:
        return f"{value:.{rng.randint(1, 8)}E}".replace("E", rng.choice("EeDd"))
    if form < 0.93:
        return f"{value:.{rng.randint(2, 9)}g}"
    return f"{value:.17g}"


class Script:
    def __init__(self, rng, traits):
        self.rng = rng
        self.traits = traits
        self.line_end = rng.choice((b"\n", b"\n", b"\r\n", b"\r", None))  # None: mixed
        self.keys = bytearray()

    def end_line(self):
        ending = self.line_end or self.rng.choice((b"\n", b"\r\n", b"\r"))
        self.keys += ending

    def noise(self):
        """A few characters that are typed and then erased."""
        rng = self.rng
        pool = "0123456789.,-+eE &Hx" + self.traits["letters"]
        return "".join(rng.choice(pool) for _ in range(rng.randint(1, 6))).encode()

    def answer(self, text):
        """Types text as an answer, sometimes with mistakes corrected on the way."""
        rng = self.rng
        data = text.encode() if isinstance(text, str) else text
        edit = rng.random()
        if edit < 0.06:
            typo = self.noise()
            self.keys += typo + b"".join(rng.choice(BACKSPACES) for _ in typo.decode())
        elif edit < 0.10:
            self.keys += self.noise() + ESC
        elif edit < 0.13:
            # In a pipe ESC [ D is Esc and two characters; on a terminal it is Left.
            self.keys += self.noise() + LEFT_ARROW
        elif edit < 0.16 and data:
            cut = rng.randint(0, len(data))
            self.keys += data[:cut] + b"9" + rng.choice(BACKSPACES) + data[cut:]
            self.end_line()
            return
        elif edit < 0.18:
            # Past the line buffer: the tail is dropped, and so may the answer's end be.
            filler = rng.choice((b" ", b"0", b"7", b"x"))
            if rng.random() < 0.5:
                data = data + filler * rng.randint(LINE_BUFFER - len(data), LINE_BUFFER + 60)
            else:
                data = filler * rng.randint(LINE_BUFFER - 10, LINE_BUFFER + 40) + data
        elif edit < 0.19:
            data = data + b"," + rng.choice((b"5", b" 7", b"abc"))
        self.keys += data
        self.end_line()


def garbage(rng, traits):
    return rng.choice((
        "", " ", "abc", "-", ".", "1e", "&H", "&HFFFF", "&B101", "&O17", "&Q7", "&9",
        "1,5", "+", "--3", "1.2.3", "e5", "1d", "\t8", traits["letters"],
        "\xa0", "99999999999999999999",
    ))


def fault_value(rng):
    """A value whose store, test or use faults."""
    return rng.choice(("1e39", "-1e39", "3.5e38", "1e308", "1d300", "4e38", "-3.5E+38"))


def menu_answer(rng, choices):
    """A menu answer: one of the choices mostly, otherwise something the menu rejects,
    rounds, or that overflows the choice's range."""
    r = rng.random()
    if r < 0.75:
        return str(rng.choice(choices))
    return rng.choice((
        "0", "4", "-1", "7", "2.5", "1.5", "3.49", "0.5", "&H2", "&B11", " 1", "2 ", "+3",
        "32767", "32768", "-32768", "-32769", "40000", "1e5", "1e39", "abc", "", "2,1",
    ))


def dimension_answer(rng, bounds, tolerance, positive_only=True):
    """An answer for a dimension with the given (lower, upper) bounds, None for no bound."""
    lower, upper = bounds
    r = rng.random()
    if r < 0.04:
        return fault_value(rng)
    if r < 0.08:
        return garbage(rng, {"letters": ""})
    if r < 0.13:
        return rng.choice(("0", "-1", "-0", "-5.5", "0.0")) if positive_only else \
            rng.choice(("0", "-1", "-0.001", "0.0"))
    finite = [b for b in (lower, upper) if b is not None and b == b and abs(b) < 1e37]
    if r < 0.40 and finite:
        # At a bound: its value, the value as shown (two decimals), a hair on either side,
        # the tolerance on either side.
        bound = rng.choice(finite)
        offset = rng.choice((0.0, 0.005, -0.005, 0.01, -0.01, 0.011, -0.011, 1e-6, -1e-6,
                             tolerance, -tolerance, tolerance + 1e-4, -tolerance - 1e-4))
        value = bound + offset
        if rng.random() < 0.4:
            return f"{round(bound, 2) + offset:.{rng.choice((2, 3, 4))}f}"
        if rng.random() < 0.3:
            return repr(single(value))
        return number_text(rng, value)
    if r < 0.55:
        # Outside: below the lower bound or above the upper one, near or far.
        if lower is not None and (upper is None or rng.random() < 0.5):
            return number_text(rng, lower * rng.choice((0.5, 0.9, 0.99, 0.001, 1e-6)))
        if upper is not None:
            return number_text(rng, upper * rng.choice((1.01, 1.5, 3.0, 100.0, 1e5)))
    if r < 0.60:
        return number_text(rng, rng.choice((1e-30, 1e-10, 1e-3, 1e6, 1e12, 1e20, 1e30)))
    low = lower if lower is not None else 0.0
    high = upper if upper is not None else max(low * 20.0, 1.0)
    if not (low == low and high == high) or high <= low or high > 1e30:
        return number_text(rng, rng.uniform(0.1, 100.0))
    return number_text(rng, rng.uniform(low, high))


def frequency_answer(rng):
    """A frequency in MHz: mostly amateur bands, also far outside them (tiny, huge, not
    positive, faults)."""
    r = rng.random()
    if r < 0.55:
        band = rng.choice((1.8, 3.5, 7.0, 14.0, 28.0, 50.0, 144.0, 145.5, 432.0, 435.0,
                           1296.0, 2320.0, 10368.0))
        return number_text(rng, band * rng.choice((1.0, 1.0, 1.001, 0.997)))
    if r < 0.70:
        return number_text(rng, rng.uniform(0.5, 5000.0))
    if r < 0.80:
        # Very low: bounds and results too large for their fields. 0.3 MHz makes the
        # element interval 1000 mm wide and more.
        return number_text(rng, rng.choice((0.3, 0.1, 0.05, 0.01, 0.001, 1e-5)))
    if r < 0.85:
        return number_text(rng, rng.choice((1e5, 1e7, 3e8, 1e12)))
    if r < 0.92:
        return rng.choice(("0", "-1", "-432", "", "abc"))
    return rng.choice(("1e-40", "1e-45", "1e-38", "1.5e-39", "1e39", "-1e39", "3e-39"))


def parse_value(text):
    """The value the reader would take from an answer, roughly (None when unknown)."""
    try:
        return single(float(text.replace("D", "E").replace("d", "e").split(",")[0]))
    except (ValueError, OverflowError):
        return None


FAULT = "fault"


def choice_of(text):
    """The menu choice the reader would take from an answer: an int, FAULT when it overflows
    the choice's range, None when unknown."""
    value = parse_value(text)
    if value is None:
        return None
    if value != value or abs(value) >= 32767.5:
        return FAULT
    return round(value)


def generate(rng, edition):
    traits = EDITION_TRAITS[edition]
    tolerance = traits["tolerance"]
    script = Script(rng, traits)
    passes = rng.choice((1, 1, 1, 2, 2, 3))
    method = None
    need_menu = True
    for _ in range(passes):
        if need_menu:
            while True:
                answer = menu_answer(rng, (1, 2, 3))
                script.answer(answer)
                choice = choice_of(answer)
                if choice == FAULT:
                    return script.keys  # the choice overflows: the program ends
                if choice in (1, 2, 3):
                    method = choice
                    break
                if rng.random() < 0.05:
                    return script.keys  # the keys end at the menu
        while True:
            answer = frequency_answer(rng)
            script.answer(answer)
            frequency = parse_value(answer)
            if frequency is not None and frequency > 0:
                break
            if frequency is None and answer.startswith(("1e39", "-1e39")):
                return script.keys
        intervals = Intervals(frequency)
        if intervals.wavelength != intervals.wavelength or intervals.wavelength > 3e38:
            return script.keys  # the wavelength overflows: a fault ends the program
        steps = [("element", None), ("boom", None), ("end", None)]
        if method == 1:
            steps.append(("gap", None))
        values = {}
        index = 0
        while index < len(steps):
            name = steps[index][0]
            if name == "element":
                bounds = intervals.element()
            elif name == "boom":
                bounds = intervals.boom(values.get("element", 1.0))
            elif name == "end":
                bounds = intervals.end(values.get("boom", 1.0))
            else:
                bounds = intervals.gap(values.get("boom", 1.0))
            answer = dimension_answer(rng, bounds, tolerance, positive_only=name != "gap")
            script.answer(answer)
            value = parse_value(answer)
            if value is None or value in (float("inf"), float("-inf")):
                if rng.random() < 0.5:
                    return script.keys
                continue
            if (value <= 0 and name != "gap") or value < 0:
                continue  # asked again
            values[name] = value
            lower, upper = bounds
            outside = (lower is not None and value < lower - tolerance) or \
                (upper is not None and value > upper + tolerance)
            if outside:
                answer = menu_answer(rng, (1, 2, 2, 3, 3))
                script.answer(answer)
                choice = choice_of(answer)
                if choice in (1, FAULT):
                    return script.keys
                if choice == 3:
                    continue
            index += 1
        answer = menu_answer(rng, (1, 2, 3, 0))
        script.answer(answer)
        choice = choice_of(answer)
        if choice not in (1, 2):
            return script.keys
        need_menu = choice == 2
    if rng.random() < 0.5:
        script.answer("3")
    return script.keys


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--edition", choices=EDITIONS, required=True)
    parser.add_argument("--out", required=True, help="directory for the .keys files")
    args = parser.parse_args(argv)
    if args.count < 0:
        parser.error("--count must not be negative")
    os.makedirs(args.out, exist_ok=True)
    # One generator per script, seeded from the run's seed, the edition and the index: a
    # script does not change when the count does.
    for index in range(args.count):
        rng = random.Random(f"{args.seed}:{args.edition}:{index}")
        keys = generate(rng, args.edition)
        path = os.path.join(args.out, f"{args.edition}-{index:04d}.keys")
        temporary = path + ".tmp"
        with open(temporary, "wb") as stream:
            stream.write(keys)
        os.replace(temporary, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
