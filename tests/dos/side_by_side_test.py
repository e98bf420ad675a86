#!/usr/bin/env python3
"""INTRO.COM in DOSBox against the intro on the virtual PC (intro-capture), with arguments on
the DOS command line that must change nothing.

With enough cycles a frame's work ends inside the vertical blank, so every DOSBox screenshot
is one consistent picture: two taken while the show runs, more than a second apart, must each
equal a frame of the capture in palette and every pixel. One taken during the fade must equal a
fade frame of a capture whose Esc came at the same frame, with a palette darker than the
show's. The run must still end with the credit line and return code 0.

DOS leaves memory past a program's file as the program before left it, so a small program first
fills the segment with garbage: INTRO.COM must start from the state its image defines all the
same."""

import argparse
import os
import subprocess
import sys
import tempfile

import dosbox_harness
import frames

CREDIT = b"\r\nCode by Quillbarrow.\r\n"
ARGUMENTS = "/x FOO.TXT -- bar"
CYCLES = 100000
SHOW_SHOTS = (2.0, 4.0)  # seconds after the DOSBox window appears
ESC_AT = 5.0
FADE_SHOT = ESC_AT + 0.35  # the fade takes 64 frames, about 0.9 s
CAPTURE_FRAMES = 700  # ten seconds, more than DOSBox can show by the last screenshot
BAND_ROWS = (90, 101)  # scroller band and the cleared strip: the only rows a pass changes
                       # before its retrace


# Fills offsets 200h to EFFFh of its segment, where INTRO.COM's zeroed state will lie, with A5h:
# mov di,200h / mov cx,0EE00h / mov al,0A5h / cld / rep stosb / mov ax,4C00h / int 21h
DIRTY_MEMORY = bytes.fromhex("bf0002 b900ee b0a5 fc f3aa b8004c cd21")


class Failure(Exception):
    pass


def capture(tool, work, name, *options):
    dump = os.path.join(work, name)
    subprocess.run([tool, *options, "--dump", dump], check=True, stdout=subprocess.DEVNULL)
    return dump


def outside_band(picture):
    return picture.rows(0, BAND_ROWS[0] - 1) + picture.rows(BAND_ROWS[1] + 1, frames.HEIGHT - 1)


def check_show(shots, show_dump):
    """Returns the frame numbers the show screenshots equal."""
    numbers = [None] * len(shots)
    for number, picture in frames.read_dump(show_dump):
        for i, shot in enumerate(shots):
            if numbers[i] is None and shot == picture:
                numbers[i] = number
    if None in numbers:
        raise Failure(f"show screenshot {numbers.index(None) + 1} equals no frame of the "
                      f"capture's first {CAPTURE_FRAMES} frames")
    if numbers[1] - numbers[0] < 70:
        raise Failure(f"the show screenshots are frames {numbers}, less than a second apart")
    return numbers


def last_show_frame(fade_shot, show_dump):
    """The frame at which the intro saw Esc: during the fade the Screen stays as the last pass
    left it, which is frame E + 1 of an uninterrupted show outside the band rows."""
    wanted = outside_band(fade_shot)
    for number, picture in frames.read_dump(show_dump):
        if outside_band(picture) == wanted:
            return number - 1
    raise Failure("the fade screenshot matches no frame of the show outside the text band")


def check_fade(fade_shot, esc_frame, fade_dump, show_palette):
    fade = list(frames.read_dump(fade_dump, first=esc_frame + 1))
    if len(fade) != 64:
        raise Failure(f"the capture with Esc at frame {esc_frame} has {len(fade)} fade frames")
    if any(picture.pixels != fade_shot.pixels for _, picture in fade):
        raise Failure(f"the fade screenshot's pixels differ from the fade after frame {esc_frame}")
    steps = [number for number, picture in fade if picture.palette == fade_shot.palette]
    if not steps:
        raise Failure("the fade screenshot's palette is none of the fade's palettes")
    darker = all(a <= b for a, b in zip(fade_shot.palette, show_palette))
    if not darker or fade_shot.palette == show_palette:
        raise Failure("the fade screenshot's palette is not darker than the show's")
    return steps[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--com", required=True)
    parser.add_argument("--capture", required=True, help="the intro-capture program")
    options = parser.parse_args()

    work = tempfile.mkdtemp(prefix="intro-side-by-side-")
    actions = [(t, "shot") for t in SHOW_SHOTS] + [(ESC_AT, "esc"), (FADE_SHOT, "shot")]
    result = dosbox_harness.run(options.com, cycles=CYCLES, args=ARGUMENTS, actions=actions,
                                timeout=90, shots_dir=work,
                                before=[("DIRTY.COM", DIRTY_MEMORY)])
    try:
        if result.output != CREDIT:
            raise Failure(f"console output {result.output!r}, expected {CREDIT!r}")
        if result.return_code != 0:
            raise Failure(f"return code {result.return_code}, expected 0")
        try:
            shots = [frames.read_indexed_png(path) for path in result.screenshots]
        except ValueError as error:  # a screenshot of the text mode: the show had ended
            raise Failure(str(error)) from None

        show_dump = capture(options.capture, work, "show.dump", "--frames", str(CAPTURE_FRAMES))
        numbers = check_show(shots[:2], show_dump)
        esc_frame = last_show_frame(shots[2], show_dump)
        fade_dump = capture(options.capture, work, "fade.dump", "--esc-at", str(esc_frame),
                            "--frames", str(esc_frame + 100), "--from", str(esc_frame + 1))
        step = check_fade(shots[2], esc_frame, fade_dump, shots[0].palette)
    except Failure as failure:
        print(f"FAIL: {failure}\n(screenshots and captures kept in {work})")
        return 1
    print(f"show screenshots = capture frames {numbers[0]} and {numbers[1]}; Esc seen at frame "
          f"{esc_frame}; fade screenshot = capture frame {step}, fade step {step - esc_frame}")
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    os.rmdir(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
