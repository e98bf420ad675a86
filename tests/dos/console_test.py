#!/usr/bin/env python3
"""INTRO.COM in DOSBox: Esc ends the show, the console output (redirected to a file) is exactly
the credit line framed by CR LF, the return code is 0, and no key is left in the BIOS keyboard
buffer for the DOS prompt to read (the Esc that ended the show would show there as `C:\>\`),
also after several keys typed during the show: each one the BIOS took is taken out again."""

import argparse
import sys

import dosbox_harness

CREDIT = b"\r\nCode by Quillbarrow.\r\n"

# Says whether a key waits in the BIOS keyboard buffer, without taking it:
# mov ah,1 / int 16h / mov dx,EMPTY / jz +3 / mov dx,WAITING / mov ah,9 / int 21h /
# mov ax,4C00h / int 21h / EMPTY: "empty$" / WAITING: "a key waits$"
KEYS_LEFT = bytes.fromhex("b401 cd16 ba1501 7403 ba1b01 b409 cd21 b8004c cd21") + \
    b"empty$a key waits$"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--com", required=True)
    options = parser.parse_args()

    # Keys the intro does not act on, typed before the Esc that ends the show.
    typed = [(1.0 + 0.25 * i, f"key:{name}") for i, name in enumerate("abcdef")]
    result = dosbox_harness.run(options.com, cycles=3000, actions=[*typed, (2.8, "esc")],
                                timeout=60, after=[("KEYS.COM", KEYS_LEFT)])
    failures = []
    if result.output != CREDIT:
        failures.append(f"console output {result.output!r}, expected {CREDIT!r}")
    if result.return_code != 0:
        failures.append(f"return code {result.return_code}, expected 0")
    keys = result.after_outputs.get("KEYS.COM")
    if keys != b"empty":
        failures.append(f"the keyboard buffer after the show: {keys!r}, expected b'empty'")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"credit line, return code 0 and no key left in {result.wall_seconds:.1f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
