#!/usr/bin/env python3
"""Bytes per second that the intro writes to a terminal: runs it in a pseudo-terminal of
80x25 and of 200x60 with no graphical display, reads everything it writes for some seconds,
then presses Esc and waits for it to end. Prints the figures; asserts nothing."""

import argparse
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time


def run(program, columns, rows, seconds):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(program, [program], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    start = time.monotonic()
    first_second = 0
    total = 0
    pressed = False
    while True:
        elapsed = time.monotonic() - start
        if not pressed and elapsed >= seconds:
            os.write(fd, b"\x1b")
            pressed = True
            running = total
        if elapsed > seconds + 10:
            os.kill(pid, 9)
            break
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            break  # the program has ended and the terminal closed
        if not data:
            break
        total += len(data)
        if elapsed < 1:
            first_second = total
    _, status = os.waitpid(pid, 0)
    steady = (running - first_second) / (seconds - 1)
    return running, steady, total - running, os.waitstatus_to_exitcode(status)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "intro"))
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    if not os.access(args.program, os.X_OK):
        sys.exit(f"terminal_bytes: no program at {args.program} (build it first)")
    for columns, rows in ((80, 25), (200, 60)):
        running, steady, ending, code = run(args.program, columns, rows, args.seconds)
        print(f"{columns}x{rows}: {steady / 1000:.1f} kB/s while running "
              f"(after the first second), {running / args.seconds / 1000:.1f} kB/s over the "
              f"first {args.seconds:g} s; fade and exit {ending / 1000:.1f} kB; exit code {code}")


if __name__ == "__main__":
    main()
