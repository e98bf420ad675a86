#!/usr/bin/env python3
"""The CPU that DOSBox spends on INTRO.COM against the CPU that the host program `intro` spends
on the same show, side by side in one run, at each screen size.

For each screen size in turn, all run at once, each under an Xvfb of its own with a screen of
that size: DOSBox with INTRO.COM at the given cycle counts (one run each, in its window), and
build/intro (full screen) when it has been built. After a few seconds for start-up, the CPU each
program and its X server use (user + system, all threads) is read at the start and at the end of
the same stretch of show; then Esc ends both. Printed: each one's share of a core, its X
server's beside it, and intro's CPU as a share of DOSBox's; with --runs N, each size is measured
N times over and the median of each figure follows the runs (the CPU a program takes for the
same work moves by a third from run to run on a shared machine).
"""

import argparse
import os
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "dos"))
import dosbox_harness  # noqa: E402

SETTLE = 3.0  # seconds of start-up before the measured stretch


class Figures:
    def __init__(self, cpu, server_cpu, wall):
        self.cpu = cpu                # seconds of CPU of the program
        self.server_cpu = server_cpu  # and of its X server
        self.wall = wall              # in this many seconds


def dosbox_cpu(program, cycles, seconds, screen):
    actions = [(SETTLE, "mark"), (SETTLE + seconds, "mark"), (SETTLE + seconds + 0.2, "esc")]
    result = dosbox_harness.run(program, cycles=cycles, actions=actions, timeout=seconds + 60,
                                screen=screen)
    if b"Code by Quillbarrow." not in result.output:
        raise RuntimeError(f"INTRO.COM ended without the credit line: {result.output[:200]!r}")
    (t0, cpu0), (t1, cpu1) = result.marks
    server0, server1 = result.server_marks
    return Figures(cpu1 - cpu0, server1 - server0, t1 - t0)


def host_cpu(program, seconds, screen):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)
    xvfb, display = dosbox_harness.start_xvfb(env, screen)
    env["DISPLAY"] = display
    intro = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        window = None
        deadline = time.monotonic() + 20
        while window is None and time.monotonic() < deadline and intro.poll() is None:
            found = subprocess.run(["xdotool", "search", "--pid", str(intro.pid)], env=env,
                                   capture_output=True, text=True).stdout.split()
            window = found[0] if found else None
            time.sleep(0.05)
        if window is None:
            raise RuntimeError(f"intro opened no window: {intro.stderr.read().decode()[:500]}"
                               if intro.poll() is not None else "intro opened no window")
        shown = time.monotonic()
        time.sleep(max(0.0, shown + SETTLE - time.monotonic()))
        t0, cpu0 = time.monotonic(), dosbox_harness.cpu_seconds(intro.pid)
        server0 = dosbox_harness.cpu_seconds(xvfb.pid)
        time.sleep(seconds)
        t1, cpu1 = time.monotonic(), dosbox_harness.cpu_seconds(intro.pid)
        server1 = dosbox_harness.cpu_seconds(xvfb.pid)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, capture_output=True)
        dosbox_harness.press_key(env, window, "Escape")
        try:
            output, _ = intro.communicate(timeout=5)
        except subprocess.TimeoutExpired:
            raise RuntimeError("intro did not end on Esc") from None
        if b"Code by Quillbarrow." not in output:
            raise RuntimeError(f"intro ended without the credit line: {output[:200]!r}")
        return Figures(cpu1 - cpu0, server1 - server0, t1 - t0)
    finally:
        if intro.poll() is None:
            intro.kill()
        intro.wait()
        dosbox_harness.stop_xvfb(xvfb)


def share(figures, cpu):
    return f"{100 * cpu / figures.wall:5.1f} %"


def measure_at(screen, options):
    """Runs everything at once on screens of this size: {name: Figures or the error}."""
    results = {}

    def measure(name, job):
        try:
            results[name] = job()
        except Exception as error:  # reported below, the other measurements go on
            results[name] = error

    jobs = [(f"DOSBox cycles={c}",
             lambda c=c: dosbox_cpu(options.intro_com, c, options.seconds, screen))
            for c in options.cycles]
    if os.access(options.intro, os.X_OK):
        jobs.append(("intro", lambda: host_cpu(options.intro, options.seconds, screen)))
    threads = [threading.Thread(target=measure, args=job) for job in jobs]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return {name: results[name] for name, _ in jobs}


def ratios_of(results):
    """intro's CPU as a share of each DOSBox run's."""
    host = results.get("intro")
    return {name: host.cpu / value.cpu for name, value in results.items()
            if name != "intro" and isinstance(value, Figures) and isinstance(host, Figures)
            and value.cpu > 0}


def print_results(screen, results, ratios, label=""):
    for name, value in results.items():
        if isinstance(value, Exception):
            print(f"  {screen:10s} {label + name:25s} failed: {value}")
            continue
        ratio = f"{ratios[name]:10.3f}" if name in ratios else ""
        print(f"  {screen:10s} {label + name:25s} {share(value, value.cpu):>7s} "
              f"{share(value, value.server_cpu):>9s}  {ratio}")


def median_of(runs):
    """Each figure's median over the runs where it was measured, the ratios' too."""
    medians, ratios = {}, {}
    for name in runs[0]:
        measured = [run[name] for run in runs if isinstance(run[name], Figures)]
        if not measured:
            medians[name] = runs[0][name]
            continue
        medians[name] = Figures(statistics.median(f.cpu / f.wall for f in measured),
                                statistics.median(f.server_cpu / f.wall for f in measured), 1.0)
        each = [ratios_of(run)[name] for run in runs if name in ratios_of(run)]
        if each:
            ratios[name] = statistics.median(each)
    return medians, ratios


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--intro-com", default="build/dos/INTRO.COM")
    parser.add_argument("--intro", default="build/intro", help="the host program")
    parser.add_argument("--cycles", type=int, nargs="+", default=[3000],
                        help="DOSBox cycle counts (default: 3000, DOSBox's own for real mode)")
    parser.add_argument("--sizes", nargs="+", default=["640x480", "1920x1080"],
                        help="screen sizes, WIDTHxHEIGHT (default: 640x480 1920x1080)")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--runs", type=int, default=1, help="measurements at each size")
    options = parser.parse_args()
    if not os.path.isfile(options.intro_com):
        raise SystemExit(f"cpu_ratio: no {options.intro_com} (scripts/bench.sh builds it)")
    if not os.access(options.intro, os.X_OK):
        print(f"{options.intro} is not built: DOSBox alone")

    print(f"CPU over {options.seconds:.0f} s of the show, as a share of one core; at each size "
          "all ran at once:")
    print(f"  {'screen':10s} {'program':25s} {'itself':>7s} {'X server':>9s}  intro / it")
    for screen in options.sizes:
        runs = []
        for _ in range(max(1, options.runs)):
            runs.append(measure_at(screen, options))
            print_results(screen, runs[-1], ratios_of(runs[-1]))
        if len(runs) > 1:
            print_results(screen, *median_of(runs), "median ")
    return 0


if __name__ == "__main__":
    sys.exit(main())
