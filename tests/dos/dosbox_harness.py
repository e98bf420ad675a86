#!/usr/bin/env python3
"""Runs a DOS program in DOSBox under a private Xvfb: a chosen cycle count, keys pressed and
screenshots taken at given times, then the program's console output (redirected to a file) and
its return code.

As a command:
  dosbox_harness.py PROGRAM [--cycles N] [--args TEXT] [--at SECONDS:ACTION]... [--shots DIR]
ACTION is `shot` (Ctrl+F5), `esc` (Esc pressed and released), `key:NAME` (an X key name) or
`mark` (note the CPU time DOSBox has used so far). Times count from the moment the DOSBox window
appears. Prints what it collected as JSON.
"""

import argparse
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

WINDOW_TIMEOUT = 20.0
SHOT_TIMEOUT = 10.0
KEY_HOLD = 0.1


class HarnessError(Exception):
    pass


class Result:
    def __init__(self):
        self.output = b""          # what the program printed, from its redirected console
        self.after_outputs = {}    # what each program run after it printed, by its file name
        self.return_code = None    # 0 to 255, None if the batch line never ran
        self.screenshots = []      # paths of the PNGs, in the order taken
        self.marks = []            # (seconds since the window appeared, DOSBox CPU seconds)
        self.server_marks = []     # the CPU seconds of DOSBox's X server at the same marks
        self.cpu_seconds = None    # DOSBox's CPU for the whole run (user + system)
        self.wall_seconds = None   # from the start of DOSBox to its end


def _return_code_batch():
    """A batch file that writes the last program's return code to RC.TXT. IF ERRORLEVEL n
    holds for every code >= n, so the highest match jumps to a line that writes just that."""
    lines = [f"if errorlevel {n} goto rc{n}" for n in range(255, 0, -1)]
    lines += ["echo 0>RC.TXT", "goto done"]
    for n in range(1, 256):
        lines += [f":rc{n}", f"echo {n}>RC.TXT", "goto done"]
    lines.append(":done")
    return "\r\n".join(lines) + "\r\n"


def _config(drive, captures, program, args, cycles, core, before, after):
    run = "\n".join(before + [f"{program} {args}".strip() + " > OUT.TXT", "call RC.BAT"] +
                    [f"{name} > {_output_of(name)}" for name in after])
    return f"""[sdl]
fullscreen=false
output=surface
[dosbox]
captures={captures}
[cpu]
core={core}
cycles=fixed {cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "{drive}"
c:
{run}
exit
"""


def _output_of(name):
    """The file that the console output of the program NAME, run after the main one, goes to."""
    return os.path.splitext(name)[0] + ".TXT"


def start_xvfb(env, screen="640x480"):
    """A new Xvfb on a free display number, its screen WIDTHxHEIGHT: (process, ":N")."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen}x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + WINDOW_TIMEOUT
    with os.fdopen(read_end, "rb", buffering=0) as pipe:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([pipe], [], [], left)[0]:
                break
            chunk = pipe.read(16)
            if not chunk:
                break
            number += chunk
    if not number.strip().isdigit():
        xvfb.kill()
        xvfb.wait()
        raise HarnessError("Xvfb did not start")
    return xvfb, ":" + number.strip().decode()


def stop_xvfb(xvfb):
    """Ends an Xvfb so that it takes its lock file and socket with it."""
    xvfb.terminate()
    try:
        xvfb.wait(timeout=5)
    except subprocess.TimeoutExpired:
        xvfb.kill()
        xvfb.wait()


def cpu_seconds(pid):
    """CPU of a running process, all its threads: to the nanosecond from the scheduler's
    figures where the kernel keeps them, else user + system time in clock ticks."""
    try:
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total / 1e9
    except (OSError, ValueError, IndexError):
        pass
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def _xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


def press_key(env, window, key):
    """Presses KEY (an X key name) in WINDOW and holds it for KEY_HOLD seconds: a tap that is let
    go within one frame (14 ms) may go unseen, on a PC as in the intro."""
    _xdotool(env, "keydown", "--window", window, key)
    time.sleep(KEY_HOLD)
    _xdotool(env, "keyup", "--window", window, key)


def _find_window(env, dosbox, log):
    deadline = time.monotonic() + WINDOW_TIMEOUT
    while time.monotonic() < deadline:
        if dosbox.poll() is not None:
            with open(log, "rb") as f:
                said = f.read()[-2000:].decode("latin-1")
            raise HarnessError(
                f"DOSBox ended before its window appeared on {env['DISPLAY']} "
                f"(exit {dosbox.returncode}):\n{said}")
        found = _xdotool(env, "search", "--class", "dosbox").stdout.split()
        if found:
            return found[0]
        time.sleep(0.05)
    raise HarnessError("the DOSBox window did not appear")


def _wait_for_screenshot(captures, known):
    deadline = time.monotonic() + SHOT_TIMEOUT
    while time.monotonic() < deadline:
        for name in sorted(os.listdir(captures)):
            path = os.path.join(captures, name)
            if name.endswith(".png") and name not in known:
                with open(path, "rb") as f:
                    if f.read().endswith(b"IEND\xaeB`\x82"):
                        known.add(name)
                        return path
        time.sleep(0.02)
    raise HarnessError("DOSBox wrote no screenshot")


def run(program, cycles=3000, args="", actions=(), timeout=60.0, core="auto", shots_dir=None,
        before=(), after=(), screen="640x480"):
    """Runs PROGRAM (a path) in DOSBox; actions are (seconds, action) pairs as described above.
    The program must end by itself (press Esc in the actions). Screenshots are written to
    shots_dir as shot-01.png, shot-02.png, ... `before` lists (file name, bytes) of DOS
    programs to run first, one after the other, `after` those to run after it, once its return
    code is noted, each one's console output in `after_outputs`. `screen` is the size of the X
    server's screen."""
    if shots_dir is None and any(action == "shot" for _, action in actions):
        raise HarnessError("screenshots need a directory to go to")
    work = tempfile.mkdtemp(prefix="dosbox-harness-")
    try:
        return _run(work, program, cycles, args, sorted(actions, key=lambda a: a[0]), timeout,
                    core, shots_dir, before, after, screen)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def _run(work, program, cycles, args, actions, timeout, core, shots_dir, before, after, screen):
    drive, captures = os.path.join(work, "c"), os.path.join(work, "captures")
    os.makedirs(drive)
    os.makedirs(captures)
    name = os.path.basename(program).upper()
    shutil.copyfile(program, os.path.join(drive, name))
    for extra_name, extra_bytes in [*before, *after]:
        with open(os.path.join(drive, extra_name), "wb") as f:
            f.write(extra_bytes)
    with open(os.path.join(drive, "RC.BAT"), "w", newline="") as f:
        f.write(_return_code_batch())
    conf = os.path.join(work, "dosbox.conf")
    with open(conf, "w") as f:
        f.write(_config(drive, captures, name, args, cycles, core,
                        [name for name, _ in before], [name for name, _ in after]))

    # A home of its own, so that DOSBox reads and writes no settings of the user's.
    env = dict(os.environ, HOME=work, SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)
    xvfb, display = start_xvfb(env, screen)
    env["DISPLAY"] = display
    result = Result()
    dosbox = None
    try:
        started = time.monotonic()
        log = os.path.join(work, "dosbox.log")
        with open(log, "wb") as log_file:
            dosbox = subprocess.Popen(["dosbox", "-conf", conf, "-noconsole"], cwd=work, env=env,
                                      stdin=subprocess.DEVNULL, stdout=log_file, stderr=log_file)
        window = _find_window(env, dosbox, log)
        shown = time.monotonic()
        known = set()
        for at, action in actions:
            delay = shown + at - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            if dosbox.poll() is not None:
                raise HarnessError(f"DOSBox ended before the action at {at} s ({action})")
            if action == "shot":
                _xdotool(env, "key", "--window", window, "ctrl+F5")
                shot = _wait_for_screenshot(captures, known)
                kept = os.path.join(shots_dir, f"shot-{len(result.screenshots) + 1:02d}.png")
                shutil.copyfile(shot, kept)
                result.screenshots.append(kept)
            elif action == "esc" or action.startswith("key:"):
                press_key(env, window, "Escape" if action == "esc" else action[4:])
            elif action == "mark":
                result.marks.append((time.monotonic() - shown, cpu_seconds(dosbox.pid)))
                result.server_marks.append(cpu_seconds(xvfb.pid))
            else:
                raise HarnessError(f"unknown action '{action}'")

        remaining = started + timeout - time.monotonic()
        try:
            _, status, usage = _wait4(dosbox.pid, max(remaining, 0.0))
        except TimeoutError:
            raise HarnessError(f"DOSBox was still running after {timeout} s") from None
        dosbox.returncode = os.waitstatus_to_exitcode(status)
        result.wall_seconds = time.monotonic() - started
        result.cpu_seconds = usage.ru_utime + usage.ru_stime
    finally:
        if dosbox is not None and dosbox.returncode is None:
            dosbox.kill()
            dosbox.wait()
        stop_xvfb(xvfb)

    out = os.path.join(drive, "OUT.TXT")
    if os.path.exists(out):
        with open(out, "rb") as f:
            result.output = f.read()
    for after_name, _ in after:
        path = os.path.join(drive, _output_of(after_name))
        if os.path.exists(path):
            with open(path, "rb") as f:
                result.after_outputs[after_name] = f.read()
    rc = os.path.join(drive, "RC.TXT")
    if os.path.exists(rc):
        with open(rc) as f:
            text = f.read().strip()
        result.return_code = int(text) if text.isdigit() else None
    return result


def _wait4(pid, timeout):
    deadline = time.monotonic() + timeout
    while True:
        waited, status, usage = os.wait4(pid, os.WNOHANG)
        if waited == pid:
            return waited, status, usage
        if time.monotonic() >= deadline:
            raise TimeoutError
        time.sleep(0.02)


def _parse_action(text):
    at, sep, action = text.partition(":")
    if not sep:
        raise argparse.ArgumentTypeError(f"expected SECONDS:ACTION, got '{text}'")
    return float(at), action


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("--cycles", type=int, default=3000)
    parser.add_argument("--core", default="auto")
    parser.add_argument("--args", default="")
    parser.add_argument("--at", type=_parse_action, action="append", default=[],
                        metavar="SECONDS:ACTION")
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--shots", help="directory for the screenshots (default: a new one)")
    options = parser.parse_args()
    shots = options.shots or tempfile.mkdtemp(prefix="dosbox-shots-")
    os.makedirs(shots, exist_ok=True)
    try:
        result = run(options.program, options.cycles, options.args, options.at,
                     options.timeout, options.core, shots)
    except HarnessError as e:
        print(f"dosbox_harness: {e}", file=sys.stderr)
        return 1
    print(json.dumps({
        "output": result.output.decode("latin-1"),
        "return_code": result.return_code,
        "screenshots": result.screenshots,
        "marks": result.marks,
        "cpu_seconds": result.cpu_seconds,
        "wall_seconds": result.wall_seconds,
    }, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
