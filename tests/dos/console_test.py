#!/usr/bin/env python3
"""INTRO.COM in DOSBox: Esc ends the show, the console output (redirected to a file) is exactly
the credit line framed by CR LF, and the return code is 0."""

import argparse
import sys

import dosbox_harness

CREDIT = b"\r\nCode by Quillbarrow.\r\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--com", required=True)
    options = parser.parse_args()

    result = dosbox_harness.run(options.com, cycles=3000, actions=[(1.5, "esc")], timeout=60)
    failures = []
    if result.output != CREDIT:
        failures.append(f"console output {result.output!r}, expected {CREDIT!r}")
    if result.return_code != 0:
        failures.append(f"return code {result.return_code}, expected 0")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"credit line and return code 0 in {result.wall_seconds:.1f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
