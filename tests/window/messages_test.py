#!/usr/bin/env python3
"""What intro says where it has no display to show the show on, in a table: the environment
(nothing else set; standard input /dev/null, standard output a pipe, so no terminal either) ->
the exact line on stderr and the exit status. Every line on stderr is the program's own, one
line starting with "intro: ": no library's words (libwayland's "error: XDG_RUNTIME_DIR is
invalid or not set in the environment." among them).

Usage: messages_test.py INTRO"""

import os
import subprocess
import sys
import tempfile

NO_DISPLAY = "intro: no display to show the intro on: "
NO_TERMINAL = "; and stdout is not a terminal"
NO_X = "no X display (DISPLAY is not set)"
NO_WAYLAND = "no Wayland compositor (WAYLAND_DISPLAY and XDG_RUNTIME_DIR are not set)"


def cases(runtime):
    """(environment, exit status, line) for each situation; `runtime` is a folder with no
    compositor in it."""
    shown = lambda why: (1, NO_DISPLAY + why + NO_TERMINAL)  # noqa: E731
    return [
        ({}, *shown(f"{NO_X}; {NO_WAYLAND}")),
        ({"XDG_RUNTIME_DIR": runtime},
         *shown(f"{NO_X}; no Wayland compositor at '{runtime}/wayland-0': No such file or directory")),
        ({"DISPLAY": ":999"},
         *shown("cannot connect to the X display ':999' (DISPLAY): Connection refused")),
        ({"WAYLAND_DISPLAY": "wayland-9"},
         *shown("cannot find the Wayland compositor 'wayland-9' (WAYLAND_DISPLAY): "
                "XDG_RUNTIME_DIR is not set")),
        ({"WAYLAND_DISPLAY": "wayland-9", "XDG_RUNTIME_DIR": runtime},
         *shown(f"cannot connect to the Wayland compositor '{runtime}/wayland-9' (WAYLAND_DISPLAY): "
                "No such file or directory")),
        ({"DISPLAY": ":999", "WAYLAND_DISPLAY": "wayland-9", "XDG_RUNTIME_DIR": runtime},
         *shown("cannot connect to the X display ':999' (DISPLAY): Connection refused; cannot "
                f"connect to the Wayland compositor '{runtime}/wayland-9' (WAYLAND_DISPLAY): "
                "No such file or directory")),
        ({"SDL_VIDEODRIVER": "bogus"},
         *shown("SDL_VIDEODRIVER is 'bogus', not one of SDL's video drivers (x11, wayland, "
                "KMSDRM)")),
        ({"SDL_VIDEODRIVER": "dummy"}, *shown("SDL_VIDEODRIVER is 'dummy', a driver that shows nothing")),
        ({"SDL_VIDEODRIVER": "wayland"}, *shown(f"SDL_VIDEODRIVER is 'wayland', and {NO_WAYLAND}")),
        ({"SDL_VIDEODRIVER": "x11"}, *shown(f"SDL_VIDEODRIVER is 'x11', and {NO_X}")),
        ({"SDL_VIDEODRIVER": "x11", "DISPLAY": ":999"},
         *shown("SDL_VIDEODRIVER is 'x11', and cannot connect to the X display ':999' (DISPLAY): "
                "Connection refused")),
        ({"SDL_VIDEODRIVER": "x11,wayland"},
         *shown(f"SDL_VIDEODRIVER is 'x11,wayland', 'x11': {NO_X}; 'wayland': {NO_WAYLAND}")),
        ({"INTRO_WINDOW_PATH": "wayland"},
         *shown(f"INTRO_WINDOW_PATH is 'wayland', and {NO_WAYLAND}")),
        ({"INTRO_WINDOW_PATH": "wayland", "XDG_RUNTIME_DIR": runtime},
         *shown(f"INTRO_WINDOW_PATH is 'wayland', and no Wayland compositor at '{runtime}/wayland-0': "
                "No such file or directory")),
        ({"INTRO_WINDOW_PATH": "x11-render"}, *shown(f"{NO_X}; {NO_WAYLAND}")),
        ({"INTRO_WINDOW_PATH": "sixel"}, 1,
         "intro: no terminal to show the intro on (INTRO_WINDOW_PATH=sixel): stdout is not a terminal"),
        ({"INTRO_TERMINAL": "kity"}, 2,
         "intro: INTRO_TERMINAL is 'kity', not auto, kitty, sixel, blocks or ascii"),
        ({"INTRO_WINDOW_PATH": "x11"}, 2,
         "intro: INTRO_WINDOW_PATH is 'x11', not auto, wayland, x11-render, x11-shared, sdl-surface, "
         "sdl-renderer, kitty, sixel, blocks, ascii, surface, renderer or terminal"),
        ({"INTRO_WINDOW_PATH": "sixel", "INTRO_TERMINAL": "kitty"}, 2,
         "intro: INTRO_WINDOW_PATH is 'sixel' and INTRO_TERMINAL 'kitty': they ask for different "
         "pictures"),
    ]


def sanitizer_options():
    """The sanitizers' settings of the test's own environment, which the sanitizer build needs."""
    return {k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")}


def main():
    intro = sys.argv[1]
    if os.path.exists("/tmp/.X11-unix/X999"):
        print("FAIL: an X server is at :999, which the table takes to be refused")
        return 1
    failures = 0
    with tempfile.TemporaryDirectory(prefix="intro-messages-") as runtime:
        for env, status, line in cases(runtime):
            run = subprocess.run([intro], env={"PATH": os.environ["PATH"], **sanitizer_options(), **env},
                                 stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                 timeout=30)
            said = run.stderr.splitlines()
            ok = run.returncode == status and said == [line]
            failures += not ok
            setting = " ".join(f"{k}={v}" for k, v in env.items()) or "(nothing set)"
            print(f"{'ok  ' if ok else 'FAIL'} {setting} -> exit {run.returncode}")
            if not ok:
                print(f"     wanted exit {status}: {line}")
                for got in said:
                    print(f"     got: {got}")
            stray = [got for got in said if not got.startswith("intro: ")]
            if stray:
                failures += 1
                print(f"     lines not the program's own: {stray}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
