#!/usr/bin/env python3
"""The manual pages' examples are the docs' recipes: every command of an EXAMPLES section (a
.nf block of packaging/*.in) is in a code block of docs/*.md or the README, word for word but
for the programs' place (build/intro-capture there, intro-capture from PATH here) and the line
breaks.

Usage: recipes_test.py SOURCE_DIR"""

import pathlib
import re
import sys


def man_examples(page):
    """The commands of each .nf ... .fi block, roff escapes undone."""
    text = page.read_text()
    for block in re.findall(r"^\.nf\n(.*?)^\.fi$", text, re.S | re.M):
        lines = [line for line in block.splitlines() if not line.startswith(".")]
        command = "\n".join(lines).replace("\\-", "-").replace("\\e", "\\").replace("\\\\", "\\")
        yield command


def normal(command):
    """One line, single spaces, no continuation backslashes, programs as from PATH."""
    command = re.sub(r"\\\n", " ", command)
    command = re.sub(r"\s+", " ", command).strip()
    return re.sub(r"(^|[|;&] ?)build/", r"\1", command)


def main():
    root = pathlib.Path(sys.argv[1])
    docs = [root / "README.md", *sorted((root / "docs").glob("*.md"))]
    blocks = []
    for doc in docs:
        blocks += [normal(b) for b in re.findall(r"^```sh\n(.*?)^```$", doc.read_text(), re.S | re.M)]
    failures = 0
    for page in sorted((root / "packaging").glob("*.[0-9]*.in")):
        for command in man_examples(page):
            wanted = normal(command)
            found = any(wanted in block for block in blocks)
            print(f"{'ok  ' if found else 'FAIL'} {page.name}: {wanted}")
            failures += not found
    if failures:
        print(f"{failures} example(s) of the manual pages are in no code block of the docs")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
