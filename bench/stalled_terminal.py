#!/usr/bin/env python3
"""How long each way out takes when the terminal has stopped reading (a frozen SSH link, a
terminal held): runs the intro in a pseudo-terminal with no graphical display, reads what it
writes for two seconds, then reads nothing more until the terminal takes no more output; then
takes a way out (Esc, SIGHUP, SIGQUIT, SIGTERM twice) and times it until the program has
ended. Prints the figures; asserts nothing."""

import argparse
import fcntl
import os
import select
import signal
import sys
import termios
import time

WAYS = ["esc", "sighup", "sigquit", "sigterm-twice"]


def writable(fd):
    return bool(select.select([], [fd], [], 0)[1])


def run(program, way):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "COLORTERM", "INTRO_TERMINAL")}
    env["TERM"] = "xterm-256color"
    fd, slave = os.openpty()  # the test keeps the slave, to see when it takes no more
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for target in (0, 1, 2):
            os.dup2(slave, target)
        os.execve(program, [program], env)
    start = time.monotonic()
    while time.monotonic() - start < 2:
        if select.select([fd], [], [], 0.05)[0]:
            os.read(fd, 65536)
    # The terminal reads no more, until it takes nothing more.
    deadline = time.monotonic() + 10
    while writable(slave) and time.monotonic() < deadline:
        time.sleep(0.01)
    began = time.monotonic()
    if way == "esc":
        os.write(fd, b"\x1b")
    elif way == "sighup":
        os.kill(pid, signal.SIGHUP)
    elif way == "sigquit":
        os.kill(pid, signal.SIGQUIT)
    else:
        os.kill(pid, signal.SIGTERM)
    second_sent = False
    ended = None
    while time.monotonic() - began < 20:
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            ended = time.monotonic() - began
            break
        if way == "sigterm-twice" and not second_sent and time.monotonic() - began > 0.2:
            os.kill(pid, signal.SIGTERM)  # once the fade has begun
            second_sent = True
        time.sleep(0.002)
    if ended is None:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    os.close(fd)
    os.close(slave)
    return ended


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", default="build/intro")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    if not os.access(args.program, os.X_OK):
        sys.exit(f"stalled_terminal: no program at {args.program} (scripts/build.sh builds it)")
    print(f"{'way out':<16}{'seconds to the end (each run)':<36}")
    for way in WAYS:
        times = [run(args.program, way) for _ in range(args.runs)]
        shown = ", ".join("never (killed after 20 s)" if t is None else f"{t:.3f}" for t in times)
        print(f"{way:<16}{shown}")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
