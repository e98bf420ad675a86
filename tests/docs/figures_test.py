#!/usr/bin/env python3
"""The docs' figures that a program prints the same on every run, against the program: what
build/intro-changes-bench finds of the show's changes (docs/performance.md's table, and the
rectangles a frame that window.md, benchmarks.md, screen-saver.md and wayland.md give, rounded
to ten), and the colours of the README's picture (benchmarks.md), counted in the frames
intro-capture gives for it. Figures measured in real time (CPU, frames a second) are given with
the machine and the day instead, and are not checked here.

Usage: figures_test.py SOURCE_DIR BUILD_DIR"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

FRAME_BYTES = 768 + 64000  # a frame of intro-capture --dump: the DAC, then the screen


def changes_figures(build):
    """What intro-changes-bench prints, by the line's subject."""
    said = subprocess.run([str(build / "intro-changes-bench")], capture_output=True, text=True,
                          check=True, timeout=600).stdout
    noted = re.search(r"noted as changed .*?, ([\d.]+) rectangles, (\d+) source", said)
    small = re.search(r"640x480 .*?, (\d+) pixels in (\d+) pieces of lines", said)
    large = re.search(r"1920x1080 .*?, (\d+) pixels in (\d+) pieces of lines", said)
    if not (noted and small and large):
        raise SystemExit(f"intro-changes-bench printed what this test cannot read:\n{said}")
    return {"noted": (round(float(noted[1])), int(noted[2])),
            "noted_exact": float(noted[1]),
            "small": tuple(map(int, small.groups())), "large": tuple(map(int, large.groups()))}


def spaced(n):
    """As the docs write a number: 12 843, but 2557."""
    return f"{n:,}".replace(",", " ") if n >= 10000 else str(n)


def picture_colours(build):
    """The colours of frames 1 to the end of the README's picture (make-readme-picture.sh)."""
    with tempfile.TemporaryDirectory(prefix="intro-figures-") as scratch:
        dump = Path(scratch) / "show.dump"
        subprocess.run([str(build / "intro-capture"), "--frames", "500", "--esc-at", "280",
                        "--dump", str(dump)], capture_output=True, check=True, timeout=600)
        data = dump.read_bytes()
    colours = set()
    for at in range(0, len(data) - FRAME_BYTES + 1, FRAME_BYTES):
        dac, screen = data[at:at + 768], data[at + 768:at + FRAME_BYTES]
        for index in set(screen):
            colours.add(tuple((v << 2) | (v >> 4) for v in dac[3 * index:3 * index + 3]))
    return len(colours)


def main():
    root, build = Path(sys.argv[1]), Path(sys.argv[2])
    failures = []

    def check(condition, message):
        print(("ok   " if condition else "FAIL ") + message)
        if not condition:
            failures.append(message)

    f = changes_figures(build)
    performance = (root / "docs/performance.md").read_text()
    rows = {
        "from the bytes noted as changed": f"| {spaced(f['noted'][0])} | "
                                           f"{spaced(f['noted'][1])} | | |",
        "scaling those, 640x480": f"| | | {spaced(f['small'][0])} | {f['small'][1]} |",
        "scaling those, 1920x1080": f"| | | {spaced(f['large'][0])} | {f['large'][1]} |",
    }
    for label, figures in rows.items():
        row = re.search(rf"^\| {re.escape(label)} \| [^|]* (\|.*)$", performance, re.M)
        check(row is not None and row[1].strip() == figures,
              f"performance.md, '{label}': {row[1].strip() if row else 'no such row'}; "
              f"intro-changes-bench: {figures}")

    about = round(f["noted_exact"] / 10) * 10
    for page in ("window.md", "benchmarks.md", "screen-saver.md", "wayland.md"):
        text = (root / "docs" / page).read_text()
        given = [int(n) for n in re.findall(r"about (\d+) (?:small |changed )?rectangles", text)]
        check(given and all(n == about for n in given),
              f"{page}: about {given} rectangles a frame; intro-changes-bench: {about} "
              f"({f['noted_exact']})")

    colours = picture_colours(build)
    given = re.findall(r"uses (\d+) colours in all", (root / "docs/benchmarks.md").read_text())
    check(given == [str(colours)],
          f"benchmarks.md: the picture's colours {given}; its frames hold {colours}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
