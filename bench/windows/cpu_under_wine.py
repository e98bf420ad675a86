#!/usr/bin/env python3
"""The CPU that intro.exe spends under Wine, beside a bare Win32 loop that only waits for 70
frames a second on the same timer (idle-loop.exe, Wine's floor), each full screen on an Xvfb of
its own, one after the other, in a Wine prefix made for the run.

After a few seconds for start-up, the CPU of the program (all its threads), of the Wine server
and of the X server is read at the start and the end of the same stretch; then the program is
ended. Printed: each one's share of a core; with --runs N, each is measured N times over and
the median of each figure follows.

Usage: bench/windows/cpu_under_wine.py WINDOWS_BUILD [--seconds S] [--runs N] [--screen WxH]...
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "dos"))
import dosbox_harness  # noqa: E402

SETTLE = 3.0
HERE = os.path.dirname(os.path.abspath(__file__))
PREFIX_SCRIPT = os.path.join(HERE, "..", "..", "tests", "windows", "wine_prefix.sh")


def wineserver_pid(env):
    found = subprocess.run(["pgrep", "-U", str(os.getuid()), "wineserver"],
                           capture_output=True, text=True).stdout.split()
    # The server of this prefix: the one whose environment names it.
    for pid in found:
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if f"WINEPREFIX={env['WINEPREFIX']}".encode() in f.read().split(b"\0"):
                    return int(pid)
        except OSError:
            pass
    return None


def measure(exe, args, seconds, screen, env):
    env = dict(env)
    xvfb, display = dosbox_harness.start_xvfb(env, screen)
    env["DISPLAY"] = display
    program = subprocess.Popen(["wine", exe, *args], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(SETTLE)
        server = wineserver_pid(env)
        if program.poll() is not None or server is None:
            raise RuntimeError(f"{exe} did not keep running under Wine")
        marks = []
        for _ in range(2):
            marks.append((time.monotonic(), dosbox_harness.cpu_seconds(program.pid),
                          dosbox_harness.cpu_seconds(server),
                          dosbox_harness.cpu_seconds(xvfb.pid)))
            if not marks[1:]:
                time.sleep(seconds)
        (t0, p0, w0, x0), (t1, p1, w1, x1) = marks
        wall = t1 - t0
        return (p1 - p0) / wall, (w1 - w0) / wall, (x1 - x0) / wall
    finally:
        program.kill()
        program.wait()
        subprocess.run(["timeout", "30", "wineserver", "-k"], env=env)
        xvfb.terminate()
        xvfb.wait()


def main():
    # Stopped, it still ends what it started and removes the prefix.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("windows_build")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--screen", action="append")
    options = parser.parse_args()
    screens = options.screen or ["1280x960", "1920x1080"]
    programs = [("intro.exe", []), ("idle-loop.exe", [str(options.seconds + SETTLE + 30)])]
    prefix = tempfile.mkdtemp(prefix="intro-wine-bench-")
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("WAYLAND_DISPLAY", None)
    try:
        subprocess.run(["bash", PREFIX_SCRIPT, "make", prefix], check=True)
        print(f"{options.seconds:g} s of show, full screen on an Xvfb; shares of a core")
        print("| screen | program | the program | the Wine server | the X server |")
        print("| --- | --- | --- | --- | --- |")
        for screen in screens:
            for name, args in programs:
                exe = os.path.join(options.windows_build, name)
                runs = [measure(exe, args, options.seconds, screen, env)
                        for _ in range(options.runs)]
                for program, server, x in runs:
                    print(f"| {screen} | {name} | {100 * program:.1f} % | {100 * server:.1f} % |"
                          f" {100 * x:.1f} % |", flush=True)
                if options.runs > 1:
                    medians = [statistics.median(figure) for figure in zip(*runs)]
                    print(f"| {screen} | {name}, median | " +
                          " | ".join(f"{100 * m:.1f} %" for m in medians) + " |", flush=True)
    finally:
        subprocess.run(["bash", PREFIX_SCRIPT, "end", prefix])
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    main()
