#!/usr/bin/env python3
"""Bytes per second that the intro writes to a terminal, and the CPU it spends: runs it in a
pseudo-terminal with no graphical display, in each picture mode (kitty graphics, sixel, half
blocks in 24-bit colour, half blocks in 256 colours, ASCII in the C locale), reads everything it
writes for some seconds, then presses Esc and waits for it to end. Where a frame's start can be
told in the output (kitty's pictures), also the frames drawn a second. With --rate, the terminal
reads only so many bytes a second, as over a slow link, and the time from Esc to the end is what counts.
The pseudo-terminal answers the intro's questions as the mode's terminal would (kitty, xterm
as a VT340, a terminal with text only), as it reads them; each frame the intro asks about
(where it waits for the terminal's answers) counts as one shown. --no-answers leaves them
unanswered, as a terminal that does not answer. --shared-memory: the kitty terminal reads
pictures from shared memory, as kitty on the same machine does (each object read and removed).
With --syscalls, the program runs under `strace -f -c` (which slows it: its CPU is then not
the figure to take) and the system calls it made a second and a frame are printed, the most
made first. Prints the figures; asserts nothing."""

import argparse
import base64
import re
import fcntl
import os
import pty
import select
import struct
import shutil
import subprocess
import sys
import tempfile
import termios
import time

# What begins each frame's picture in the output, where one thing does (sixel may send a
# frame in several pictures, half blocks only the cells that changed).
FRAME_STARTS = {"kitty": b"\x1b_Ga=T"}

# How each mode's terminal answers the questions: its name, device attributes (sixel is 4),
# kitty's graphics query, sixel's registers and largest picture, the cell and text area in
# pixels.
def answers(mode, cell, columns, rows, shared_memory=False, name=""):
    width, height = columns * cell[0], rows * cell[1]
    return {
        b"\x1b[>q": b"\x1bP>|" + name.encode() + b"\x1b\\" if name else b"",
        b"\x1b[c": b"\x1b[?63;1;2;4;6;9;15;22c" if mode == "sixel" else b"\x1b[?62;22c",
        b"\x1b_Gi=31,": b"\x1b_Gi=31;OK\x1b\\" if mode == "kitty" else b"",
        b"\x1b_Gi=32,": b"\x1b_Gi=32;OK\x1b\\" if mode == "kitty" and shared_memory else b"",
        b"\x1b[?1;1;0S": b"\x1b[?1;0;256S" if mode == "sixel" else b"",
        b"\x1b[?2;1;0S": f"\x1b[?2;0;{width};{height}S".encode() if mode == "sixel" else b"",
        b"\x1b[16t": f"\x1b[6;{cell[1]};{cell[0]}t".encode(),
        b"\x1b[14t": f"\x1b[4;{height};{width}t".encode(),
    }


# The name each mode's terminal gives (XTVERSION), where it gives one: sixel's is xterm.
TERMINAL_NAMES = {"kitty": "kitty(0.26.5)", "sixel": "XTerm(379)"}


# The modes: INTRO_TERMINAL and the environment that goes with it.
MODES = {
    "kitty": {"INTRO_TERMINAL": "kitty", "COLORTERM": "truecolor", "TERM": "xterm-kitty"},
    "sixel": {"INTRO_TERMINAL": "sixel", "TERM": "xterm"},
    "blocks": {"INTRO_TERMINAL": "blocks", "COLORTERM": "truecolor", "TERM": "xterm-256color"},
    "256": {"INTRO_TERMINAL": "blocks", "TERM": "xterm-256color"},
    # Text that is not UTF-8: letters instead of half blocks.
    "ascii": {"INTRO_TERMINAL": "auto", "COLORTERM": "truecolor", "TERM": "xterm-256color",
              "LC_ALL": "C"},
}


# A picture in shared memory: its object's name, in base64, up to the end of the command.
SHARED_PICTURE = re.compile(rb"(?:,t=s,[^;]*|t=s,[^;]*);([A-Za-z0-9+/=]+)\x1b\\")


def read_shared(data):
    """Reads and removes the objects that the commands in `data` name, as kitty would."""
    for match in SHARED_PICTURE.finditer(data):
        path = "/dev/shm" + base64.b64decode(match.group(1)).decode()
        try:
            with open(path, "rb") as f:
                f.read()
            os.unlink(path)
        except OSError:
            pass


def run(program, mode, columns, rows, cell, seconds, rate, answering, shared_memory, name,
        syscalls=None):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "COLORTERM", "INTRO_TERMINAL")}
    env.update(MODES[mode])
    env.update({"LC_ALL": MODES[mode].get("LC_ALL", "C.UTF-8")})
    pid, fd = pty.fork()
    if pid == 0:
        if syscalls:
            strace = shutil.which("strace")
            os.execve(strace, [strace, "-f", "-c", "-o", syscalls, program], env)
        os.execve(program, [program], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ,
                struct.pack("HHHH", rows, columns, columns * cell[0], rows * cell[1]))
    start = time.monotonic()
    first_second = 0
    total = 0
    pressed_at = None
    running = 0
    starts = FRAME_STARTS.get(mode)
    frames = first_second_frames = running_frames = 0
    tail = b""  # the end of the last read, where a start may begin
    questions = answers(mode, cell, columns, rows, shared_memory, name) if answering else {}
    pending = b""  # the last read's unfinished command, for shared pictures
    asked = 0  # frames asked about
    question_tails = {question: b"" for question in questions}
    while True:
        now = time.monotonic()
        elapsed = now - start
        if pressed_at is None and elapsed >= seconds:
            os.write(fd, b"\x1b")
            pressed_at = now
            running = total
            running_frames = frames
        if elapsed > seconds + 30:
            os.kill(pid, 9)
            break
        # As over a slow link: no more than `rate` bytes a second, in small reads.
        want = 65536
        if rate:
            allowed = int(elapsed * rate) - total
            if allowed <= 0:
                time.sleep(0.005)
                continue
            want = min(want, allowed, 1024)
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            continue
        try:
            data = os.read(fd, want)
        except OSError:
            break  # the program has ended and the terminal closed
        if not data:
            break
        total += len(data)
        if shared_memory:
            pending += data
            read_shared(pending)
            pending = pending[pending.rfind(b"\x1b\\") + 2:] if b"\x1b\\" in pending else pending
        # Answered in the order asked, as a terminal does.
        asked_now = []
        for question, answer in questions.items():
            # The end of the last read, shorter than the question: each is counted once.
            joined = question_tails[question] + data
            at = joined.find(question)
            while at >= 0:
                asked_now.append((at - len(question_tails[question]), question))
                at = joined.find(question, at + 1)
            question_tails[question] = joined[-(len(question) - 1):]
        for _, question in sorted(asked_now):
            if questions[question]:
                os.write(fd, questions[question])
            if question == b"\x1b[c":
                asked += 1
        if asked > 1:  # the first is the start-up's question; the rest are frames'
            starts = None
            frames = asked - 1
        elif starts:
            joined = tail + data
            frames += joined.count(starts)
            tail = joined[-(len(starts) - 1):]
        if elapsed < 1:
            first_second = total
            first_second_frames = frames
    ended = time.monotonic()
    _, status, usage = os.wait4(pid, 0)
    return {
        "steady": (running - first_second) / (seconds - 1),
        "frames": (running_frames - first_second_frames) / (seconds - 1)
                  if starts or asked > 1 else None,
        "cpu": (usage.ru_utime + usage.ru_stime) / (ended - start),
        "ending": total - running,
        "esc_to_end": ended - pressed_at if pressed_at else float("nan"),
        "code": os.waitstatus_to_exitcode(status),
        "memory": usage.ru_maxrss / 1024,  # MB, the most it held at once
        "seconds": ended - start,
    }


def system_calls(summary):
    """The calls in strace -c's summary: (name, calls), the most made first."""
    calls = []
    with open(summary) as f:
        for line in f:
            fields = line.split()
            # % time, seconds, usecs/call, calls, [errors,] syscall
            if len(fields) >= 5 and fields[3].isdigit() and not line.startswith("100.00"):
                calls.append((fields[-1], int(fields[3])))
    return sorted(calls, key=lambda c: -c[1])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "intro"))
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--size", default="160x50", help="columns x rows (default 160x50)")
    parser.add_argument("--cell", default="10x20", help="a cell in pixels (default 10x20)")
    parser.add_argument("--modes", nargs="+", default=list(MODES), choices=list(MODES))
    parser.add_argument("--shared-memory", action="store_true",
                        help="the kitty terminal reads pictures from shared memory")
    parser.add_argument("--no-answers", action="store_true",
                        help="answer none of the intro's questions")
    parser.add_argument("--name", default=None,
                        help="the name the terminal gives (XTVERSION); default: xterm's, "
                             "XTerm(379), for sixel, none for the others; '' for none")
    parser.add_argument("--syscalls", action="store_true",
                        help="count the system calls under strace -f -c (slows the program)")
    parser.add_argument("--rate", type=int, default=0,
                        help="bytes a second the terminal reads (default: as fast as it can)")
    args = parser.parse_args()
    if not os.access(args.program, os.X_OK):
        sys.exit(f"terminal_bytes: no program at {args.program} (build it first)")
    if args.syscalls and not shutil.which("strace"):
        sys.exit("terminal_bytes: --syscalls needs strace (apt-get install strace)")
    columns, rows = map(int, args.size.split("x"))
    cell = tuple(map(int, args.cell.split("x")))
    # The terminal's size is said in 16 bits: beyond it, 65535.
    columns, rows = min(columns, 65535), min(rows, 65535)
    cell = (min(cell[0], 65535 // columns), min(cell[1], 65535 // rows))
    print(f"{columns}x{rows} cells of {cell[0]}x{cell[1]} pixels"
          + (f", read at {args.rate} bytes/s" if args.rate else ""))
    for mode in args.modes:
        name = args.name if args.name is not None else TERMINAL_NAMES.get(mode, "")
        summary = None
        if args.syscalls:
            handle, summary = tempfile.mkstemp(prefix="terminal_bytes-", suffix=".strace")
            os.close(handle)
        r = run(args.program, mode, columns, rows, cell, args.seconds, args.rate,
                not args.no_answers, args.shared_memory, name, summary)
        drawn = f"{r['frames']:6.2f}" if r["frames"] is not None else "     -"
        print(f"{mode:>6}: {r['steady'] / 1000:7.1f} kB/s and {drawn} frames/s while running "
              f"(after the first "
              f"second), intro's CPU {100 * r['cpu']:5.1f} % of a core; fade and exit "
              f"{r['ending'] / 1000:.1f} kB, Esc to the end {r['esc_to_end']:.2f} s; "
              f"most memory {r['memory']:.0f} MB; exit code {r['code']}")
        if summary:
            calls = system_calls(summary)
            os.unlink(summary)
            total = sum(n for _, n in calls)
            frames = r["frames"] or 70.086
            per_second = total / r["seconds"]
            print(f"        system calls: {per_second:.0f} a second, "
                  f"{per_second / frames:.1f} a frame (the whole run, start and end included): "
                  + ", ".join(f"{name} {n / r['seconds']:.0f}/s" for name, n in calls[:8]))


if __name__ == "__main__":
    main()
