#!/usr/bin/env python3
"""What the intro installs, and its Debian package.

  install_test.py tree --build DIR --version V --web-dir DIR [--web FILE...]
      cmake --install into a scratch DESTDIR: exactly the files expected, with their modes;
      the installed intro-capture runs from PATH; the desktop entries, the AppStream metadata,
      the screen saver's description and the manual pages pass their validators; no installed
      file is one that a Debian package here holds (manpages among them), and man finds the
      manual pages by the names the docs give. An install onto the system (no DESTDIR), then
      the uninstall target: what that install put in place goes, and nothing else, not even
      a file the install's record names but a package holds.
  install_test.py deb --build DIR --version V --web-dir DIR [--web FILE...]
      cpack -G DEB: one intro_V_ARCH.deb holding the same files, owned by root, the programs
      stripped, the libraries it needs found by dpkg-shlibdeps, XScreenSaver suggested; lintian
      finds no error or warning; cpack leaves the build folder's record of what cmake
      --install put in place alone.
"""

import argparse
import fcntl
import gzip
import shutil
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

APP_ID = "org.quillbarrow.intro"
ICON_SIZES = (16, 32, 48, 64, 128, 256)
PROGRAMS = ("bin/intro", "bin/intro-capture")
# The screen saver's program for XScreenSaver: a link to intro, relative within the prefix.
SAVER_LINK = ("libexec/xscreensaver/intro", "../../bin/intro")
# The libraries the programs link, as Debian packages them: what dpkg-shlibdeps must find.
LIBRARIES = ("libc6", "libdecor-0-0", "libgcc-s1", "libpng16-16", "libsdl2-2.0-0", "libstdc++6",
             "libtinfo6", "libwayland-client0", "libx11-6", "libx11-xcb1", "libxcb1", "libxext6",
             "libxrender1", "zlib1g")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def expected_files(web_files):
    """The files under the prefix, as paths relative to it."""
    files = set(PROGRAMS)
    files |= {
        f"share/applications/{APP_ID}.desktop",
        f"share/metainfo/{APP_ID}.metainfo.xml",
        "share/doc/intro/changelog.gz",
        "share/doc/intro/copyright",
        "share/man/man1/intro-capture.1.gz",
        "share/man/man6/intro.6x.gz",
        "share/intro/INTRO.COM",
        "share/applications/screensavers/intro.desktop",
        "share/xscreensaver/config/intro.xml",
        SAVER_LINK[0],
    }
    files |= {f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES}
    files |= {f"share/intro/web/{name}" for name in web_files}
    return files


def png_size(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def check_tree(prefix, options):
    """The installed files under `prefix` (DESTDIR + /usr), their modes and contents."""
    found = {str(p.relative_to(prefix)) for p in prefix.rglob("*") if not p.is_dir()}
    want = expected_files(options.web)
    check(found == want, f"installed files: missing {sorted(want - found)}, "
                         f"not expected {sorted(found - want)}")
    link = prefix / SAVER_LINK[0]
    check(link.is_symlink() and os.readlink(link) == SAVER_LINK[1],
          f"{SAVER_LINK[0]} is not a link to {SAVER_LINK[1]}")
    for path in prefix.rglob("*"):
        if path.is_symlink():
            continue
        mode = path.stat().st_mode & 0o7777
        relative = str(path.relative_to(prefix))
        wanted = 0o755 if path.is_dir() or relative in PROGRAMS else 0o644
        check(mode == wanted, f"{relative}: mode {mode:o}, expected {wanted:o}")
    check((prefix / "share/intro/INTRO.COM").read_bytes() ==
          (options.build / "dos/INTRO.COM").read_bytes(), "INTRO.COM differs from the build's")
    for n in ICON_SIZES:
        icon = prefix / f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png"
        if icon.exists():
            check(png_size(icon) == (n, n), f"{icon.name} at {n}x{n} is {png_size(icon)}")


def check_validators(prefix):
    desktop = run(["desktop-file-validate", str(prefix / f"share/applications/{APP_ID}.desktop")])
    check(desktop.returncode == 0 and desktop.stdout + desktop.stderr == "",
          f"desktop-file-validate: {desktop.stdout}{desktop.stderr}")
    # mate-screensaver's category is its own: the validator gives a hint that it is not one of
    # the menu's, nothing more.
    saver = run(["desktop-file-validate",
                 str(prefix / "share/applications/screensavers/intro.desktop")])
    said = [line for line in (saver.stdout + saver.stderr).splitlines()
            if ": hint: " not in line]
    check(saver.returncode == 0 and said == [], f"desktop-file-validate: {said}")
    try:
        config = ElementTree.parse(prefix / "share/xscreensaver/config/intro.xml").getroot()
        check(config.tag == "screensaver" and config.get("name") == "intro" and
              config.find("command").get("arg") == "--root",
              "the screen saver's description does not run intro --root")
    except (ElementTree.ParseError, AttributeError) as error:
        check(False, f"the screen saver's description: {error}")
    metainfo = run(["appstreamcli", "validate", "--no-net", "--pedantic",
                    str(prefix / f"share/metainfo/{APP_ID}.metainfo.xml")])
    check(metainfo.returncode == 0, f"appstreamcli validate: {metainfo.stdout}{metainfo.stderr}")
    for page in ("man1/intro-capture.1.gz", "man6/intro.6x.gz"):
        source = gzip.decompress((prefix / "share/man" / page).read_bytes()).decode()
        groff = run(["groff", "-man", "-ww", "-z", "-Tutf8"], input=source)
        check(groff.returncode == 0 and groff.stderr == "", f"groff on {page}: {groff.stderr}")
    intro_page = gzip.decompress((prefix / "share/man/man6/intro.6x.gz").read_bytes()).decode()
    for place in ("/usr/share/intro/INTRO.COM", "/usr/libexec/xscreensaver/intro"):
        check(place in intro_page.replace("\\-", "-"), f"intro(6x) does not name {place}")


def check_beside_debian(prefix):
    """No file is one that a Debian package on this system holds, and man finds ours."""
    check(run(["dpkg-query", "-W", "manpages"]).returncode == 0,
          "the manpages package is not installed (scripts/setup.sh package)")
    for relative in sorted(str(p.relative_to(prefix)) for p in prefix.rglob("*")
                           if not p.is_dir()):
        owner = run(["dpkg-query", "-S", f"/usr/{relative}"])
        packages = {line.split(":")[0] for line in owner.stdout.splitlines()} - {"intro"}
        check(owner.returncode != 0 or not packages,
              f"/usr/{relative} is a file of {sorted(packages)}")
    env = dict(os.environ, MANPATH=str(prefix / "share/man"))
    for asked, page in ((["6x", "intro"], "man6/intro.6x.gz"),
                        (["intro-capture"], "man1/intro-capture.1.gz")):
        found = run(["man", "-w", *asked], env=env)
        check(found.stdout.strip() == str(prefix / "share/man" / page),
              f"man -w {' '.join(asked)}: {found.stdout.strip()} {found.stderr.strip()}")


def install_onto_system(options, scratch):
    """cmake --install without DESTDIR into a prefix that holds another package's file where
    the intro's page would have collided, a DESTDIR install after it (as cpack's is), then the
    uninstall target, with a dpkg-query that says a package holds one of the files."""
    prefix = scratch / "system"
    theirs = prefix / "share/man/man6/intro.6.gz"
    theirs.parent.mkdir(parents=True)
    theirs.write_bytes(b"the manpages package's intro(6)")
    install = run([options.cmake, "--install", str(options.build), "--prefix", str(prefix)],
                  env={k: v for k, v in os.environ.items() if k != "DESTDIR"})
    if not check(install.returncode == 0, f"cmake --install --prefix: {install.stderr}"):
        return
    record = options.build / "installed_files.txt"
    recorded = record.read_text().splitlines()
    check(sorted(str(Path(f).relative_to(prefix)) for f in recorded) ==
          sorted(expected_files(options.web)),
          f"the install's record: {recorded}")
    staged = run([options.cmake, "--install", str(options.build), "--prefix", "/usr"],
                 env=dict(os.environ, DESTDIR=str(scratch / "staged")))
    check(staged.returncode == 0 and record.read_text().splitlines() == recorded,
          "a DESTDIR install changed the record of the install onto the system")

    # dpkg-query as Debian's, but for the one file it says a package holds.
    fake = scratch / "fake-bin"
    fake.mkdir()
    held = prefix / "share/doc/intro/copyright"
    (fake / "dpkg-query").write_text(
        f'#!/bin/sh\n[ "$2" = "{held}" ] && {{ echo "someone: $2"; exit 0; }}\n'
        f'exec {shutil.which("dpkg-query")} "$@"\n')
    (fake / "dpkg-query").chmod(0o755)
    removed = run([options.cmake, "--build", str(options.build), "--target", "uninstall"],
                  env=dict(os.environ, PATH=f"{fake}:{os.environ['PATH']}"))
    check(removed.returncode == 0, f"the uninstall target: {removed.stdout}{removed.stderr}")
    left = {str(p.relative_to(prefix)) for p in prefix.rglob("*") if not p.is_dir()}
    check(left == {"share/man/man6/intro.6.gz", "share/doc/intro/copyright"},
          f"left after the uninstall target: {sorted(left)}")
    check(theirs.read_bytes() == b"the manpages package's intro(6)",
          "another package's intro(6) was changed")
    check(not (prefix / "share/intro").exists(), "share/intro is still there")


def check_programs_run(prefix, version, scratch):
    """intro-capture from PATH, as a user runs it once installed."""
    env = dict(os.environ, PATH=f"{prefix / 'bin'}:/usr/bin:/bin")
    shown = run(["intro-capture", "--version"], env=env)
    check(shown.returncode == 0 and shown.stdout == f"intro-capture {version}\n",
          f"intro-capture --version: {shown.returncode} {shown.stdout!r} {shown.stderr!r}")
    frames = scratch / "frames"
    frames.mkdir()
    capture = run(["intro-capture", "--frames", "3", "--png", str(frames)], env=env)
    check(capture.returncode == 0 and sorted(p.name for p in frames.iterdir()) ==
          [f"frame-00000{k}.png" for k in (1, 2, 3)], f"a short capture: {capture.stderr}")


def test_tree(options, scratch):
    dest = scratch / "dest"
    env = dict(os.environ, DESTDIR=str(dest))
    install = run([options.cmake, "--install", str(options.build), "--prefix", "/usr"], env=env)
    if not check(install.returncode == 0, f"cmake --install: {install.stderr}"):
        return
    prefix = dest / "usr"
    check_tree(prefix, options)
    check_validators(prefix)
    check_beside_debian(prefix)
    check_programs_run(prefix, options.version, scratch)
    install_onto_system(options, scratch)


def test_deb(options, scratch):
    record = options.build / "installed_files.txt"
    record.write_text("/usr/local/bin/intro\n")
    made = run([options.cpack, "--config", str(options.build / "CPackConfig.cmake"), "-G", "DEB",
                "-B", str(scratch)])
    check(record.read_text() == "/usr/local/bin/intro\n",
          "cpack changed the record of what cmake --install put in place")
    debs = list(scratch.glob("*.deb"))
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    name = f"intro_{options.version}_{arch}.deb"
    if not check(made.returncode == 0 and [d.name for d in debs] == [name],
                 f"cpack made {[d.name for d in debs]}, expected {name}: {made.stderr}"):
        return
    deb = debs[0]

    def field(name):
        return run(["dpkg-deb", "--field", str(deb), name]).stdout.strip()

    check(field("Package") == "intro" and field("Version") == options.version,
          f"package {field('Package')} {field('Version')}")
    check(field("Section") == "misc" and field("Architecture") == arch,
          f"section {field('Section')}, architecture {field('Architecture')}")
    depends = {re.sub(r"\s*\(.*\)", "", d).strip() for d in field("Depends").split(",")}
    check(depends == set(LIBRARIES), f"Depends: {field('Depends')}")
    check(field("Suggests") == "xscreensaver", f"Suggests: {field('Suggests')}")

    listing = run(["dpkg-deb", "--contents", str(deb)]).stdout.splitlines()
    owners = {line.split()[1] for line in listing}
    check(owners == {"root/root"}, f"owners in the package: {owners}")
    files = {line.split()[5].removeprefix("./usr/") for line in listing
             if not line.startswith("d")}
    links = {line.split()[5].removeprefix("./usr/"): line.split()[-1] for line in listing
             if line.startswith("l")}
    check(links == dict([SAVER_LINK]), f"links in the package: {links}")
    want = expected_files(options.web)
    check(files == want, f"packaged files: missing {sorted(want - files)}, "
                         f"not expected {sorted(files - want)}")

    unpacked = scratch / "unpacked"
    run(["dpkg-deb", "--extract", str(deb), str(unpacked)])
    for program in PROGRAMS:
        kind = run(["file", "-b", str(unpacked / "usr" / program)]).stdout
        check("ELF" in kind and ", stripped" in kind, f"{program}: {kind}")
    changelog = gzip.decompress((unpacked / "usr/share/doc/intro/changelog.gz").read_bytes())
    check(changelog.decode().startswith(f"intro ({options.version}) "),
          "the changelog's first entry is not this version")

    lint = run(["lintian", "--fail-on", "error,warning", "--display-info", str(deb)])
    print(lint.stdout, end="")
    check(lint.returncode == 0, f"lintian: {lint.stdout}{lint.stderr}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=("tree", "deb"))
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--web-dir", type=Path, required=True)
    parser.add_argument("--web", nargs="*", default=[])
    options = parser.parse_args()

    # The build folder's record of an install onto this system, as the developer left it.
    record = options.build / "installed_files.txt"
    kept_record = record.read_bytes() if record.exists() else None
    with tempfile.TemporaryDirectory(prefix="intro-install-") as scratch:
        if options.web:
            # The page's build (scripts/build-web.sh, also run by its test) holds this lock
            # while it writes the page: it is installed whole.
            lock = open(options.web_dir / ".lock", "a")
            fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            (test_tree if options.what == "tree" else test_deb)(options, Path(scratch))
        finally:
            if kept_record is None:
                record.unlink(missing_ok=True)
            else:
                record.write_bytes(kept_record)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"{options.what}: as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
