#!/usr/bin/env python3
"""The README's opening commands, one after the other as written, in a fresh copy of the
project (the files git would hold: a clone of the tree as it stands), each on an X server of its
own, and what each promises:

  scripts/run.sh         the show full screen: the stars and the red text on the X server's
                         screen; Esc ends it with the credit line, exit 0
  scripts/terminal.sh    in a terminal inside that desktop (DISPLAY set): half blocks in the
                         terminal, no window; Esc ends it with the credit line, exit 0
  scripts/video.sh       intro.mp4: H.264, 1600x1200, 1464 frames (the show, Esc, the fade)
  scripts/dos.sh         DOSBox showing the intro itself (its red text), not DOSBox's own screen
  scripts/serve-web.sh   the printed address serves the page, intro.wasm as application/wasm
  scripts/make-windows-release.sh
                         the zip it names holds intro.exe, intro-capture.exe (Windows
                         programs), INTRO.COM and the short text, and nothing else

Then the README's other commands that run here, as written: `build/intro-capture ... --png
frames/` (its 664 frames there) and the DOSBox command by hand (the intro in DOSBox).
scripts/test.sh, which runs every test and this one with them, is left out, and so is the
line for ssh, which needs another machine. The web page's npm
packages come from the project's own node_modules (a link), not from the registry again, and
the server is asked for a free port (`scripts/serve-web.sh 0`): port 8000 may be taken on a
machine that runs tests side by side.

Usage: readme_commands_test.py SOURCE_DIR"""

import os
import pathlib
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "dos"))
import dosbox_harness  # noqa: E402  (its Xvfb on a free display number)

SCREEN = (640, 480)
CREDIT = "Code by Quillbarrow."
TIMEOUT = 300.0  # for a command that builds what it needs first


class Failure(Exception):
    pass


def opening_commands(readme):
    """The commands of the README's first sh block."""
    block = re.search(r"^```sh\n(.*?)^```$", readme.read_text(), re.S | re.M).group(1)
    return [line.split("#")[0].strip() for line in block.splitlines() if line.strip()]


def fresh_copy(source, into):
    """The files git would hold, as they stand in the working tree."""
    names = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others",
                            "--exclude-standard"], check=True, capture_output=True).stdout
    for name in filter(None, names.decode().split("\0")):
        path = pathlib.Path(source, name)
        if path.is_file():
            target = pathlib.Path(into, name)
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(path, target)
    if pathlib.Path(source, "node_modules").is_dir():
        os.symlink(pathlib.Path(source, "node_modules"), pathlib.Path(into, "node_modules"))


def screen(display):
    """The X server's screen now, RGB."""
    return subprocess.run(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "x11grab", "-video_size",
         f"{SCREEN[0]}x{SCREEN[1]}", "-i", display, "-frames:v", "1", "-f", "rawvideo",
         "-pix_fmt", "rgb24", "-"], capture_output=True).stdout


def pixels_of(picture, channel):
    """Pixels of a pure colour: channel 0 the scroller's red, 2 the blue of DOSBox's own
    welcome box (whose red words are a light red, not pure)."""
    return sum(1 for i in range(0, len(picture), 3)
               if picture[i + channel] > 100 and
               all(picture[i + c] < 30 for c in range(3) if c != channel))


def red_pixels(display):
    return pixels_of(screen(display), 0)


def until(condition, what, timeout=TIMEOUT, process=None):
    deadline = time.monotonic() + timeout
    while not condition():
        if process is not None and process.poll() is not None:
            raise Failure(f"{what}: the command ended first, exit {process.returncode}")
        if time.monotonic() > deadline:
            raise Failure(f"{what}: not within {timeout:.0f} s")
        time.sleep(0.2)


def press_esc(env):
    """Esc held for some frames, as a hand would, to the window under the pointer."""
    subprocess.run(["xdotool", "keydown", "Escape"], env=env)
    time.sleep(0.1)
    subprocess.run(["xdotool", "keyup", "Escape"], env=env)


def run_sh(root, env, command, log):
    """scripts/run.sh: the show on the screen, then Esc."""
    with open(log, "wb") as out:
        run = subprocess.Popen(["scripts/run.sh"], cwd=root, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=out)
    try:
        until(lambda: red_pixels(env["DISPLAY"]) > 500, "the show on the screen", process=run)
        press_esc(env)
        said, _ = run.communicate(timeout=30)
    finally:
        if run.poll() is None:
            run.kill()
            run.wait()
    if run.returncode != 0 or CREDIT not in said.decode():
        raise Failure(f"exit {run.returncode}, said {said[-200:]!r}")
    return "the show on the screen, Esc, the credit line, exit 0"


def terminal_sh(root, env, command, log):
    """scripts/terminal.sh in a pseudo-terminal, DISPLAY set: half blocks there, no window."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(root)
        os.environ.clear()
        os.environ.update(env, TERM="xterm-256color", LC_ALL="C.UTF-8", COLUMNS="80", LINES="25")
        os.execv("scripts/terminal.sh", ["scripts/terminal.sh"])
    output = b""
    deadline, sent = time.monotonic() + TIMEOUT, None
    try:
        while True:
            if time.monotonic() > deadline:
                raise Failure("no end within the time")
            if select.select([fd], [], [], 0.2)[0]:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                output += chunk
            # Half blocks drawn, and the picture well under way: Esc, held a moment.
            if sent is None and output.count("▀".encode()) + output.count("▄".encode()) > 2000:
                if red_pixels(env["DISPLAY"]) > 0:
                    raise Failure("a window showed the show, not the terminal")
                os.write(fd, b"\x1b")
                sent = time.monotonic()
        _, status = os.waitpid(pid, 0)
    finally:
        pathlib.Path(log).write_bytes(output)
        os.close(fd)
    code = os.waitstatus_to_exitcode(status)
    if sent is None or code != 0 or CREDIT.encode() not in output:
        raise Failure(f"Esc sent: {sent is not None}, exit {code}, end {output[-200:]!r}")
    return "half blocks in the terminal, no window; Esc, the credit line, exit 0"


def video_sh(root, env, command, log):
    with open(log, "wb") as out:
        subprocess.run(["scripts/video.sh"], cwd=root, env=env, stdin=subprocess.DEVNULL,
                       stdout=out, stderr=out, check=True, timeout=TIMEOUT)
    probe = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,width,height,nb_frames", "-of", "csv=p=0",
         os.path.join(root, "intro.mp4")], capture_output=True, text=True).stdout.strip()
    # Twenty seconds of show (Esc at frame 1400), then the 64 frames of the fade.
    if probe != "h264,1600,1200,1464":
        raise Failure(f"intro.mp4 is {probe!r}, not h264,1600,1200,1464")
    return f"intro.mp4: {probe}"


def dos_sh(root, env, command, log):
    with open(log, "wb") as out:
        dos = subprocess.Popen(["scripts/dos.sh"], cwd=root, env=env, stdin=subprocess.DEVNULL,
                               stdout=out, stderr=out)
    return watch_dosbox(dos, env)


def watch_dosbox(dos, env):
    """DOSBox, started, shows the intro; then it is ended."""
    try:
        def intro_shown():
            picture = screen(env["DISPLAY"])
            return pixels_of(picture, 0) > 1000 and pixels_of(picture, 2) < 100
        until(intro_shown, "the intro in DOSBox", process=dos)
    finally:
        dos.terminate()
        dos.wait()
    return "DOSBox shows the intro's red text, not its own screen"


def serve_web_sh(root, env, command, log):
    with open(log, "wb") as errors:
        server = subprocess.Popen(["scripts/serve-web.sh", "0"], cwd=root, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=errors,
                                  start_new_session=True)
    try:
        # The build's lines come first.
        address = None
        for line in server.stdout:
            address = re.search(r"http://127\.0\.0\.1:\d+/", line.decode())
            if address:
                break
        if not address:
            raise Failure(f"no address said; exit {server.wait()}")
        got = {}
        for name in ("", "intro.js", "intro.wasm", "intro.html"):
            with urllib.request.urlopen(address.group(0) + name, timeout=10) as response:
                got[name or "/"] = response.headers["Content-Type"]
        if got["intro.wasm"] != "application/wasm" or not got["/"].startswith("text/html"):
            raise Failure(f"served as {got}")
    finally:
        os.killpg(server.pid, signal.SIGINT)
        server.wait(timeout=30)
    return f"{address.group(0)} serves the page ({got['intro.wasm']} for intro.wasm)"


def windows_release_sh(root, env, command, log):
    with open(log, "wb") as out:
        said = subprocess.run(["scripts/make-windows-release.sh"], cwd=root, env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=out,
                              check=True, timeout=TIMEOUT).stdout.decode()
    named = re.search(r"^(build-release/intro-[0-9.]+-windows-x64\.zip): (\d+) bytes$", said, re.M)
    if not named:
        raise Failure(f"no archive named: {said[-300:]!r}")
    with zipfile.ZipFile(os.path.join(root, named.group(1))) as archive:
        names = sorted(archive.namelist())
        if names != ["INTRO.COM", "README.txt", "intro-capture.exe", "intro.exe", "intro.scr"]:
            raise Failure(f"the archive holds {names}")
        for exe in ("intro.exe", "intro-capture.exe", "intro.scr"):
            if archive.read(exe)[:2] != b"MZ":
                raise Failure(f"{exe} is no Windows program")
        if not archive.read("README.txt").startswith(b"intro "):
            raise Failure("README.txt is not the short text")
    return f"{named.group(1)}, {named.group(2)} bytes: {', '.join(names)}"


def capture_png(root, env, command, log):
    with open(log, "wb") as out:
        subprocess.run(["bash", "-c", command], cwd=root, env=env, stdin=subprocess.DEVNULL,
                       stdout=out, stderr=out, check=True, timeout=TIMEOUT)
    folder = re.search(r"--png (\S+)", command).group(1)
    frames = len(list(pathlib.Path(root, folder).glob("frame-*.png")))
    if frames != 664:  # ten seconds, Esc at frame 600, and the 64 frames of the fade
        raise Failure(f"{folder} holds {frames} frames, not 664")
    return f"{folder} holds its 664 frames"


def dosbox_by_hand(root, env, command, log):
    with open(log, "wb") as out:
        dos = subprocess.Popen(["bash", "-c", "exec " + command], cwd=root, env=env,
                               stdin=subprocess.DEVNULL, stdout=out, stderr=out)
    return watch_dosbox(dos, env)


# The README's other commands, each found by how it starts.
OTHER_COMMANDS = {
    "build/intro-capture ": capture_png,
    "dosbox ": dosbox_by_hand,
}

CHECKS = {
    "scripts/run.sh": run_sh,
    "scripts/terminal.sh": terminal_sh,
    "scripts/video.sh": video_sh,
    "scripts/dos.sh": dos_sh,
    "scripts/serve-web.sh": serve_web_sh,
    "scripts/make-windows-release.sh": windows_release_sh,
}


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    commands = opening_commands(source / "README.md")
    unchecked = [c for c in commands if c not in CHECKS and c != "scripts/test.sh"]
    if unchecked:
        print(f"FAIL: the README's opening commands {unchecked} have no check here")
        return 1
    readme = (source / "README.md").read_text()
    runs = [(c, CHECKS[c]) for c in commands if c != "scripts/test.sh"]
    runs += [(c, check) for start, check in OTHER_COMMANDS.items()
             for c in re.findall(f"`({re.escape(start)}[^`]+)`", readme)]
    work = tempfile.mkdtemp(prefix="intro-readme-")
    failures = 0
    try:
        root = os.path.join(work, "intro")
        fresh_copy(source, root)
        for command, check in runs:
            env = {k: v for k, v in os.environ.items() if k in ("PATH", "LANG", "USER")}
            env.update(HOME=os.path.join(work, "home"), SDL_AUDIODRIVER="dummy")
            os.makedirs(env["HOME"], exist_ok=True)
            xvfb, env["DISPLAY"] = dosbox_harness.start_xvfb(env, f"{SCREEN[0]}x{SCREEN[1]}")
            started = time.monotonic()
            log = os.path.join(work, re.sub(r"\W+", "-", command)[:60] + ".log")
            try:
                said = check(root, env, command, log)
                print(f"ok   {command} ({time.monotonic() - started:.0f} s): {said}")
            except (Failure, subprocess.SubprocessError, OSError) as failure:
                failures += 1
                tail = pathlib.Path(log).read_bytes()[-1500:].decode("utf-8", "replace") \
                    if os.path.exists(log) else ""
                print(f"FAIL {command}: {failure}\n{tail}")
            finally:
                dosbox_harness.stop_xvfb(xvfb)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
