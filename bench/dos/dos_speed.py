#!/usr/bin/env python3
"""The fewest DOSBox cycles (cycles=fixed N) at which the intro still shows every frame.

Runs TIMING.COM (the intro's frame loop, timed: see frame_timing.cpp) in DOSBox at chosen cycle
counts and narrows down two thresholds by bisection:
  - every frame: no pass of the frame loop is late, the first one (which spawns all 250 stars)
    included;
  - after start-up: only that first pass may be late.
A pass is late when its work runs past the next retrace, so that the show loses a frame.
Each measurement takes about twelve seconds of real time.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "dos"))
import dosbox_harness  # noqa: E402

FRAMES_PER_SECOND = 25175000 / (800 * 449)
TICKS_PER_SECOND = 1193182 / 65536
REPORT = re.compile(rb"passes (\d+) ticks (\d+) late (\d+) first-late (\d+)")


def measure(program, cycles, cache):
    if cycles not in cache:
        result = dosbox_harness.run(program, cycles=cycles, timeout=60)
        found = REPORT.search(result.output)
        if not found or result.return_code != 0:
            raise SystemExit(f"dos_speed: TIMING.COM at {cycles} cycles printed "
                             f"{result.output!r}, return code {result.return_code}")
        passes, ticks, late, first_late = map(int, found.groups())
        cache[cycles] = (late, first_late)
        seconds = ticks / TICKS_PER_SECOND
        print(f"  cycles={cycles:6d}: {passes} passes in {seconds:.2f} s = "
              f"{passes / seconds:.2f} a second, {late} late"
              + (f" (the first at pass {first_late})" if late else ""), flush=True)
    return cache[cycles]


def lowest(program, low, high, step, good, cache):
    """The lowest cycle count in [low, high] at which good(late, first_late) holds, to within
    step, taking it to hold for every count above one where it holds."""
    if not good(*measure(program, high, cache)):
        return None
    while high - low > step:
        middle = (low + high) // 2
        if good(*measure(program, middle, cache)):
            high = middle
        else:
            low = middle
    return high


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--timing-com", default="build/dos/TIMING.COM")
    parser.add_argument("--low", type=int, default=200)
    parser.add_argument("--high", type=int, default=4000)
    parser.add_argument("--step", type=int, default=25)
    options = parser.parse_args()
    if not os.path.isfile(options.timing_com):
        raise SystemExit(f"dos_speed: no {options.timing_com} (scripts/bench.sh builds it)")

    print(f"TIMING.COM in DOSBox, a mode 13h frame being 1/{FRAMES_PER_SECOND:.3f} s:")
    cache = {}
    every = lowest(options.timing_com, options.low, options.high, options.step,
                   lambda late, first: late == 0, cache)
    steady = lowest(options.timing_com, options.low, every or options.high, options.step,
                    lambda late, first: late == 0 or (late == 1 and first == 1), cache)
    for name, value in (("every frame", every), ("every frame after the first", steady)):
        text = f"{value} cycles (to within {options.step})" if value else \
            f"not reached at {options.high} cycles"
        print(f"lowest cycles=fixed N for {name}: {text}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
