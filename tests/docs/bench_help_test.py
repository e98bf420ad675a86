#!/usr/bin/env python3
"""Every benchmark answers --help at once with its usage, exit 0, and runs nothing: the
programs bench/ builds (each add_executable of bench/*/CMakeLists.txt but Windows') and every
script of bench/ that runs by itself, and scripts/bench.sh, which builds them. No display is
given, so that a benchmark that opens one or starts its run instead of answering fails.

Usage: bench_help_test.py SOURCE_DIR BUILD_DIR"""

import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

# Long enough for a loaded machine; a benchmark that starts its run takes far longer.
DEADLINE_S = 60


def programs(root, build):
    for cmake in sorted(root.glob("bench/**/CMakeLists.txt")):
        if "windows" in cmake.parts:
            continue  # intro.exe's, built for Windows
        for name in re.findall(r"^\s*add_executable\((\S+)", cmake.read_text(), re.M):
            yield build / name


def scripts(root):
    for path in sorted(root.glob("bench/**/*")):
        if path.suffix in (".sh", ".py") and os.access(path, os.X_OK):
            yield path
    yield root / "scripts/bench.sh"


def main():
    root, build = Path(sys.argv[1]), Path(sys.argv[2])
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")}
    failures = 0
    with tempfile.TemporaryDirectory(prefix="intro-bench-help-") as scratch:
        for command in [*programs(root, build), *scripts(root)]:
            try:
                # From a folder of its own: nothing it would write lands in the project.
                done = subprocess.run([str(command), "--help"], cwd=scratch, env=env,
                                      capture_output=True, text=True, timeout=DEADLINE_S)
                said, code = done.stdout, done.returncode
                why = "" if code == 0 else f"exit {code}: {done.stderr.strip()[:300]}"
                if not why and not re.search(r"^usage:", said, re.I | re.M):
                    why = f"no usage on stdout: {said[:300]!r}"
            except subprocess.TimeoutExpired:
                why = f"still running after {DEADLINE_S} s: it started its run"
            except OSError as error:
                why = str(error)
            print(f"{'FAIL' if why else 'ok  '} {command.relative_to(root) if command.is_relative_to(root) else command} --help"
                  + (f": {why}" if why else ""))
            failures += bool(why)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
