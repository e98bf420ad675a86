#!/usr/bin/env python3
"""The CPU that DOSBox spends on INTRO.COM against the CPU that the host program `intro` spends
on the same show, side by side in one run.

Both run at once, each under an Xvfb of its own: DOSBox with INTRO.COM at the given cycle
counts (one run each), and build/intro when it has been built. After a few seconds for start-up,
the CPU each process uses (user + system, all threads) is read at the start and at the end of the
same stretch of show; then Esc ends both.
"""

import argparse
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "dos"))
import dosbox_harness  # noqa: E402

SETTLE = 3.0  # seconds of start-up before the measured stretch


def dosbox_cpu(program, cycles, seconds):
    actions = [(SETTLE, "mark"), (SETTLE + seconds, "mark"), (SETTLE + seconds + 0.2, "esc")]
    result = dosbox_harness.run(program, cycles=cycles, actions=actions, timeout=seconds + 60)
    if b"Code by Quillbarrow." not in result.output:
        raise RuntimeError(f"INTRO.COM ended without the credit line: {result.output[:200]!r}")
    (t0, cpu0), (t1, cpu1) = result.marks
    return (cpu1 - cpu0), (t1 - t0)


def host_cpu(program, seconds):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)
    xvfb, display = dosbox_harness.start_xvfb(env)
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
        time.sleep(seconds)
        t1, cpu1 = time.monotonic(), dosbox_harness.cpu_seconds(intro.pid)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, capture_output=True)
        dosbox_harness.press_key(env, window, "Escape")
        try:
            output, _ = intro.communicate(timeout=5)
        except subprocess.TimeoutExpired:
            raise RuntimeError("intro did not end on Esc") from None
        if b"Code by Quillbarrow." not in output:
            raise RuntimeError(f"intro ended without the credit line: {output[:200]!r}")
        return (cpu1 - cpu0), (t1 - t0)
    finally:
        if intro.poll() is None:
            intro.kill()
        intro.wait()
        dosbox_harness.stop_xvfb(xvfb)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--intro-com", default="build/dos/INTRO.COM")
    parser.add_argument("--intro", default="build/intro", help="the host program")
    parser.add_argument("--cycles", type=int, nargs="+", default=[3000],
                        help="DOSBox cycle counts (default: 3000, DOSBox's own for real mode)")
    parser.add_argument("--seconds", type=float, default=10.0)
    options = parser.parse_args()

    results = {}

    def measure(name, job):
        try:
            results[name] = job()
        except Exception as error:  # reported below, the other measurements go on
            results[name] = error

    jobs = [(f"DOSBox cycles={c}", lambda c=c: dosbox_cpu(options.intro_com, c, options.seconds))
            for c in options.cycles]
    if os.access(options.intro, os.X_OK):
        jobs.append(("intro", lambda: host_cpu(options.intro, options.seconds)))
    else:
        print(f"{options.intro} is not built: DOSBox alone")
    threads = [threading.Thread(target=measure, args=job) for job in jobs]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

    print(f"CPU over {options.seconds:.0f} s of the show, all running at once:")
    for name, _ in jobs:
        value = results[name]
        if isinstance(value, Exception):
            print(f"  {name:20s} failed: {value}")
            continue
        cpu, wall = value
        print(f"  {name:20s} {cpu:6.2f} s CPU in {wall:5.2f} s = "
              f"{100 * cpu / wall:5.1f} % of a core")
    host = results.get("intro")
    if isinstance(host, tuple) and host[0] > 0:
        for name, _ in jobs[:-1]:
            if isinstance(results[name], tuple):
                print(f"  {name} / intro: {results[name][0] / host[0]:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
