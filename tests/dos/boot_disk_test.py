#!/usr/bin/env python3
"""The boot disk in QEMU's PC, booted as a floppy (--boot a: the BIOS's CHS reads) or as a hard
disk (--boot c, DL = 80h: LBA reads), headless, held against intro-capture's frames.

Screendumps a second apart must each be one frame of the capture, or that frame being drawn
over the one before, and different frames; the frames advanced over a few seconds of the PC's
own time (its BIOS's ticks) must be near 70 a second, the VGA's retraces the intro waits for. Esc through QMP must fade the show out and
leave the credit line and the line that says how to restart on the text screen (video memory at
B8000h); a key then restarts the PC, and the show comes back. Prints the time from QEMU's start
to the first frame, and the rate."""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import frames
import qemu_harness
from qemu_harness import wait_for

CREDIT = "Code by Quillbarrow."
RESTART = "Press any key to restart."
CAPTURE_FRAMES = 1400  # 20 s: far more than the show reaches by the last screendump
BOOT_TIMEOUT = 120.0   # software emulation on a loaded machine
RATE_SPAN = 4.0        # seconds between the first and the last screendump
# In the PC's own time (the BIOS's ticks, 55 ms each: 1.4 % over four seconds). Below 60 the
# show would be waiting for more than one retrace a frame (35 a second for two), above 80 not
# waiting for every one.
RATE_RANGE = (60.0, 80.0)


class Failure(Exception):
    pass


def capture(tool, work):
    dump = os.path.join(work, "show.dump")
    subprocess.run([tool, "--frames", str(CAPTURE_FRAMES), "--dump", dump], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return frames.read_dump_6bit(dump)


def dump_at(machine, when):
    """A screendump taken once `when` (monotonic) has come, and the PC's time then: the BIOS's
    ticks before and after it, in seconds."""
    while time.monotonic() < when:
        time.sleep(min(0.05, max(0.0, when - time.monotonic())))
    before = machine.bios_ticks()
    dump = machine.screendump()
    after = machine.bios_ticks()
    if after < before:
        after += qemu_harness.TICKS_A_DAY
    return dump, (before + after) / 2 / qemu_harness.TICKS_A_SECOND


def frame_of(dump, show, what):
    planes = dump.planes()
    if planes is None:
        raise Failure(f"{what}: not a picture of mode 13h ({dump.width}x{dump.height})")
    match = frames.match_frame(planes, show)
    if match is None:
        raise Failure(f"{what}: no frame of the capture's first {len(show)} frames, nor one "
                      f"being drawn over the frame before")
    return match


def shown_frame(machine, show):
    """The number of the frame on the screen and when it was seen (seconds since QEMU
    started), or None where the screen shows none."""
    dump = machine.screendump()
    seen = machine.seconds()
    planes = dump.planes()
    match = frames.match_frame(planes, show) if planes is not None else None
    return (match[0], seen) if match else None


def text_with(machine, *lines):
    def condition():
        screen = machine.text_screen()
        return screen if all(any(line in row for row in screen) for line in lines) else None
    return condition


def run(image, boot, show):
    with qemu_harness.Machine(image, boot) as machine:
        # The first frame's time, from the first frame seen and its number (70 a second).
        number, seen = wait_for("a frame of the show", lambda: shown_frame(machine, show),
                                BOOT_TIMEOUT, interval=0.05)
        boot_seconds = seen - (number - 1) / 70
        start = time.monotonic() + 1.0
        shots = [dump_at(machine, start + t) for t in (0.0, 1.0, RATE_SPAN)]
        matches = [frame_of(dump, show, f"screendump {i + 1}") for i, (dump, _) in
                   enumerate(shots)]
        numbers = [number for number, _ in matches]
        if not numbers[0] < numbers[1] < numbers[2]:
            raise Failure(f"the screendumps show frames {numbers}, not one after another")
        span = shots[2][1] - shots[0][1]
        if span < 0:  # midnight came between them
            span += qemu_harness.TICKS_A_DAY / qemu_harness.TICKS_A_SECOND
        rate = (numbers[2] - numbers[0]) / span
        if not RATE_RANGE[0] <= rate <= RATE_RANGE[1]:
            raise Failure(f"{rate:.1f} frames a second from frame {numbers[0]} to "
                          f"{numbers[2]}, not near 70")

        # The show reads Esc from the keyboard controller while the BIOS takes keys in too:
        # pressed and released while QEMU is held up on a busy machine, the release would be
        # all the show finds there. So Esc is held until the show has ended, as a hand would.
        machine.key("esc", True)
        wait_for("the credit line and the restart line on the text screen",
                 text_with(machine, CREDIT, RESTART), 60)
        machine.key("esc", False)
        if machine.screendump().is_mode_13h():
            raise Failure("the text screen holds the credit line, but mode 13h is still on")
        machine.send_key("spc")
        wait_for("the show again after a key", lambda: machine.screendump().is_mode_13h(),
                 BOOT_TIMEOUT, interval=0.2)
    kinds = ["exact" if exact else "drawn over the one before" for _, exact in matches]
    return (f"first frame {boot_seconds:.2f} s after QEMU started; screendumps = frames "
            f"{numbers} ({', '.join(kinds)}), {rate:.1f} frames a second; Esc: credit line "
            f"and restart line; a key restarted it")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--image", required=True)
    parser.add_argument("--boot", choices=("a", "c"), default="a")
    parser.add_argument("--capture", required=True, help="the intro-capture program")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="intro-boot-disk-") as work:
        show = capture(options.capture, work)
    try:
        summary = run(options.image, options.boot, show)
    except (Failure, qemu_harness.HarnessError) as failure:
        print(f"FAIL: {failure}")
        return 1
    print(("floppy: " if options.boot == "a" else "hard disk: ") + summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
