#!/usr/bin/env python3
"""Boots a disk image in QEMU's PC (qemu-system-i386, SeaBIOS, the standard VGA with its real
retrace), headless, and drives it through QMP on a socket of its own: screendumps, keys, the
text screen read from video memory at B8000h, the BIOS's tick count.

QEMU emulates the processor in software here: everything a caller waits for is polled with a
deadline (`wait_for`), never slept for. The PC keeps its own time by the instructions it has run
(-icount shift=auto, sleep=on: as fast as the host's clock while it keeps up): a busy host then
slows the whole PC down, its timer and its retraces alike, instead of letting it miss retraces.
So rates are measured in the PC's own time, by the BIOS's tick count.

As a command, for a look by hand:
  qemu_harness.py IMAGE [--boot a|c] [--seconds N]   boots it, prints the text screen at the end
"""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import frames

QMP_TIMEOUT = 30.0
TICKS_A_SECOND = 1193182 / 65536  # the BIOS's timer: the PIT's channel 0 at its slowest
TICKS_A_DAY = 0x1800B0            # where the BIOS's count starts again at midnight


class HarnessError(Exception):
    pass


class Screendump:
    """What QMP's screendump saw: its size and its RGB bytes (8 bits a component)."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def is_mode_13h(self):
        """Mode 13h's 320 x 200, which QEMU shows with every pixel doubled both ways."""
        return (self.width, self.height) == (2 * frames.WIDTH, 2 * frames.HEIGHT)

    def planes(self):
        """The 320 x 200 picture as three planes of 6-bit components (R, G, B), the DAC's own
        values; None where a doubled pixel's four copies differ."""
        if not self.is_mode_13h():
            return None
        row_bytes = self.width * 3
        planes = [bytearray(frames.SCREEN_BYTES) for _ in range(3)]
        for y in range(frames.HEIGHT):
            top = self.rgb[2 * y * row_bytes:(2 * y + 1) * row_bytes]
            if self.rgb[(2 * y + 1) * row_bytes:(2 * y + 2) * row_bytes] != top:
                return None
            if top[0::6] != top[3::6] or top[1::6] != top[4::6] or top[2::6] != top[5::6]:
                return None
            for c in range(3):
                planes[c][y * frames.WIDTH:(y + 1) * frames.WIDTH] = bytes(
                    v >> 2 for v in top[c::6])
        return [bytes(p) for p in planes]


def _read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise HarnessError(f"{path}: not an 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    rgb = data[pos + 1:pos + 1 + width * height * 3]
    if len(rgb) != width * height * 3:
        raise HarnessError(f"{path}: truncated")
    return Screendump(width, height, rgb)


class Machine:
    """One QEMU PC booted from `image` (`boot` "a": as a floppy, "c": as an IDE hard disk),
    the image itself left unchanged (-snapshot)."""

    def __init__(self, image, boot="a"):
        if not shutil.which("qemu-system-i386"):
            raise HarnessError("qemu-system-i386 is missing (scripts/setup.sh qemu installs it)")
        self.work = tempfile.mkdtemp(prefix="intro-qemu-")
        self.socket_path = os.path.join(self.work, "qmp.sock")
        interface = "floppy" if boot == "a" else "ide"
        self.started = time.monotonic()
        self.process = subprocess.Popen(
            ["qemu-system-i386", "-vga", "std,retrace=precise", "-display", "none",
             "-snapshot", "-m", "16", "-icount", "shift=auto,sleep=on", "-boot", boot,
             "-drive", f"file={image},if={interface},format=raw",
             "-qmp", f"unix:{self.socket_path},server=on,wait=off"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self._connect()
        self.dumps = 0

    def _connect(self):
        deadline = time.monotonic() + QMP_TIMEOUT
        while True:
            if self.process.poll() is not None:
                raise HarnessError("QEMU ended at start: " +
                                   self.process.stderr.read().decode(errors="replace"))
            try:
                self.sock = socket.socket(socket.AF_UNIX)
                self.sock.connect(self.socket_path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline:
                    raise HarnessError("QEMU's QMP socket did not open") from None
                time.sleep(0.05)
        self.sock.settimeout(QMP_TIMEOUT)
        self.stream = self.sock.makefile("rw")
        self._answer()  # the greeting
        self.command("qmp_capabilities")

    def _answer(self):
        while True:
            line = self.stream.readline()
            if not line:
                raise HarnessError("QEMU closed its QMP socket")
            message = json.loads(line)
            if "event" not in message:
                return message

    def command(self, name, **arguments):
        request = {"execute": name}
        if arguments:
            request["arguments"] = arguments
        self.stream.write(json.dumps(request) + "\n")
        self.stream.flush()
        answer = self._answer()
        if "error" in answer:
            raise HarnessError(f"QMP {name}: {answer['error']}")
        return answer.get("return")

    def screendump(self):
        self.dumps += 1
        path = os.path.join(self.work, f"screen{self.dumps % 4}.ppm")
        self.command("screendump", filename=path)
        return _read_ppm(path)

    def text_screen(self):
        """The 25 lines of the 80-column text screen, trailing spaces cut."""
        path = os.path.join(self.work, "text.bin")
        self.command("pmemsave", val=0xB8000, size=80 * 25 * 2, filename=path)
        with open(path, "rb") as f:
            characters = f.read()[0::2]
        return [characters[r * 80:(r + 1) * 80].decode("cp437").rstrip() for r in range(25)]

    def bios_ticks(self):
        """The BIOS's count of timer ticks since midnight (0040:006Ch), 18.2 a second."""
        path = os.path.join(self.work, "ticks.bin")
        self.command("pmemsave", val=0x46C, size=4, filename=path)
        with open(path, "rb") as f:
            return int.from_bytes(f.read(), "little")

    def send_key(self, qcode):
        """Presses and releases a key (QEMU holds it 100 ms of the host's time)."""
        self.command("send-key", keys=[{"type": "qcode", "data": qcode}])

    def key(self, qcode, down):
        """Presses or releases a key, held for as long as the caller waits in between."""
        self.command("input-send-event", events=[
            {"type": "key", "data": {"down": down, "key": {"type": "qcode", "data": qcode}}}])

    def seconds(self):
        """Since QEMU was started."""
        return time.monotonic() - self.started

    def close(self):
        try:
            self.command("quit")
        except (HarnessError, OSError, ValueError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.sock.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


def wait_for(what, condition, timeout, interval=0.1):
    """Calls condition() until it returns something true, which it returns; HarnessError
    naming `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise HarnessError(f"{what}: not within {timeout:.0f} s")
        time.sleep(interval)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("image")
    parser.add_argument("--boot", choices=("a", "c"), default="a")
    parser.add_argument("--seconds", type=float, default=10)
    options = parser.parse_args()
    with Machine(options.image, options.boot) as machine:
        end = time.monotonic() + options.seconds
        while time.monotonic() < end:
            time.sleep(0.1)
        print("\n".join(machine.text_screen()).rstrip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
