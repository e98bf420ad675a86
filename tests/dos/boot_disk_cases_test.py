#!/usr/bin/env python3
"""The boot disk's file system and its loader on disks other than the one the build writes.

mtools, a FAT reader of its own, must read INTRO.COM back from intro.img byte for byte. Then
copies of the image, changed as a table below says, are booted in QEMU: INTRO.COM in pieces
scattered over the disk (which mtools must also read back) must still load and show the intro;
a FAT whose chain ends before the file's size, a disk cut short inside the file (a sector the
BIOS cannot read) and a disk without INTRO.COM must each give their message and the line that
says how to restart, never a hang or a crash. And INTRO.COM made to take its check's branch for
an 8086 must print its message through the loader's INT 21h and end there, as on an old PC."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import frames
import qemu_harness
from qemu_harness import wait_for

RESTART = "Press any key to restart."
TIMEOUT = 120.0


class Failure(Exception):
    pass


class Disk:
    """The FAT12 layout of an image, from its boot sector's parameter block."""

    def __init__(self, image):
        self.image = bytearray(image)
        word = lambda at: self.image[at] | self.image[at + 1] << 8
        self.reserved, self.fats, self.fat_sectors = word(14), self.image[16], word(22)
        self.root = (self.reserved + self.fats * self.fat_sectors) * 512
        self.data = self.root + word(17) * 32
        self.entry = next(self.root + n * 32 for n in range(word(17))
                          if self.image[self.root + n * 32:self.root + n * 32 + 11] ==
                          b"INTRO   COM")
        self.size = int.from_bytes(self.image[self.entry + 28:self.entry + 32], "little")

    def set_fat(self, cluster, value):
        for copy in range(self.fats):
            at = (self.reserved + copy * self.fat_sectors) * 512 + cluster * 3 // 2
            pair = self.image[at] | self.image[at + 1] << 8
            pair = (pair & 0xF000 | value) if cluster % 2 == 0 else (pair & 0x000F | value << 4)
            self.image[at:at + 2] = pair.to_bytes(2, "little")


def scattered(disk):
    """INTRO.COM's clusters moved to every other cluster from 40 on, in reverse order."""
    count = (disk.size + 511) // 512
    data = bytes(disk.image[disk.data:disk.data + count * 512])
    places = [40 + 2 * (count - 1 - n) for n in range(count)]
    disk.image[disk.data:disk.data + count * 512] = bytes(count * 512)
    for n in range(count):
        disk.set_fat(2 + n, 0)
    for n, cluster in enumerate(places):
        start = disk.data + (cluster - 2) * 512
        disk.image[start:start + 512] = data[n * 512:(n + 1) * 512]
        disk.set_fat(cluster, places[n + 1] if n + 1 < count else 0xFFF)
    disk.image[disk.entry + 26:disk.entry + 28] = places[0].to_bytes(2, "little")
    return disk.image


def chain_cut(disk):
    disk.set_fat(2, 0xFFF)  # the file's first cluster is its last
    return disk.image


def cut_short(disk):
    return disk.image[:disk.data + 512]  # the file's first sector only


def without_file(disk):
    disk.image[disk.entry] = 0xE5  # deleted, as DOS marks it
    return disk.image


def before_386(disk):
    """INTRO.COM as a processor before the 386 runs it: the check's first branch (JE at 10Dh,
    taken on an 8086) made a JMP, so the loader's INT 21h prints the message and ends it."""
    at = disk.data + 0x0D
    if disk.image[at] != 0x74:
        raise Failure(f"INTRO.COM has {disk.image[at]:02x}h at 10Dh, not the check's JE")
    disk.image[at] = 0xEB
    return disk.image


# (name, change, boot, what the screen must show: "show" or a line of the text screen)
CASES = [
    ("INTRO.COM in scattered clusters", scattered, "a", "show"),
    ("the FAT's chain ends before the file's size", chain_cut, "a",
     "INTRO.COM is damaged: its clusters end before its size."),
    ("the disk ends inside the file", cut_short, "c", "The disk cannot be read."),
    ("no INTRO.COM on the disk", without_file, "a", "INTRO.COM is not on this disk."),
    ("a processor before the 386", before_386, "a", "INTRO.COM needs a 386 or later."),
]


def read_back(image, work):
    path = os.path.join(work, "read-back.com")
    subprocess.run(["mcopy", "-n", "-i", image, "::INTRO.COM", path], check=True,
                   stdout=subprocess.DEVNULL)
    with open(path, "rb") as f:
        return f.read()


def shows_intro(machine, show):
    planes = machine.screendump().planes()
    return planes is not None and frames.match_frame(planes, show) is not None


def shows_text(machine, line):
    screen = machine.text_screen()
    return line in "\n".join(screen) and RESTART in "\n".join(screen)


def check(case, image, program, show, work):
    name, change, boot, expected = case
    changed = change(Disk(image))
    path = os.path.join(work, "case.img")
    with open(path, "wb") as f:
        f.write(changed)
    if change is scattered and read_back(path, work) != program:
        raise Failure(f"{name}: mtools reads another INTRO.COM back")
    with qemu_harness.Machine(path, boot) as machine:
        if expected == "show":
            wait_for(f"{name}: the show", lambda: shows_intro(machine, show), TIMEOUT, 0.2)
        else:
            wait_for(f"{name}: {expected!r} and {RESTART!r}",
                     lambda: shows_text(machine, expected), TIMEOUT, 0.2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--image", required=True)
    parser.add_argument("--com", required=True, help="the INTRO.COM the image holds")
    parser.add_argument("--capture", required=True, help="the intro-capture program")
    options = parser.parse_args()
    with open(options.image, "rb") as f:
        image = f.read()
    with open(options.com, "rb") as f:
        program = f.read()
    work = tempfile.mkdtemp(prefix="intro-boot-cases-")
    try:
        dump = os.path.join(work, "show.dump")
        subprocess.run([options.capture, "--frames", "700", "--dump", dump], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        show = frames.read_dump_6bit(dump)
        if read_back(options.image, work) != program:
            raise Failure("mtools reads another INTRO.COM back from the image")
        for case in CASES:
            check(case, image, program, show, work)
            print(f"{case[0]}: {'the show' if case[3] == 'show' else repr(case[3])}")
    except (Failure, qemu_harness.HarnessError, subprocess.CalledProcessError) as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("mtools read INTRO.COM back; every case as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
