#!/usr/bin/env bash
# Installs the Debian packages that a part of the project needs, only those still missing, and
# for the web page its npm packages.
# Usage: scripts/setup.sh GROUP...   with GROUP one of: build, window, test, dos, web, web-test,
# package, chroot, picture, windows, coverage, qemu
set -euo pipefail

packages_for() {
    case "$1" in
        build) echo "cmake make g++ binutils pkg-config libpng-dev zlib1g-dev libncurses-dev" ;;
        window) echo "libsdl2-dev libx11-dev libxext-dev libxrender-dev libx11-xcb-dev libgl1-mesa-dri libegl-mesa0 libdecor-0-plugin-1-cairo libwayland-dev libwayland-bin wayland-protocols libdecor-0-dev" ;;
        test) echo "git clang libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev python3 xvfb xdotool tmux libxfixes-dev libxdamage-dev ffmpeg openbox wmctrl weston kwin-wayland kitty libgl1-mesa-dri xterm fonts-dejavu-core konsole mlterm foot xscreensaver xscreensaver-data-extra openssh-server openssh-client strace" ;;
        dos) echo "dosbox xvfb xdotool" ;;
        # The boot disk in QEMU's PC (tests/dos; scripts/boot-disk.sh, in a window: the GUI
        # package), mtools to read its files.
        qemu) echo "qemu-system-x86 qemu-system-gui mtools" ;;
        # Building the web page and serving it (scripts/serve-web.sh).
        web) echo "emscripten python3" ;;
        # The browsers of the page's tests: Chromium, and WebKitGTK through Debian's Python.
        web-test) echo "chromium gir1.2-webkit2-4.1 python3-gi" ;;
        # The Debian package (cpack -G DEB) and the checks of what is installed.
        package) echo "dpkg-dev file lintian desktop-file-utils appstream groff-base man-db manpages" ;;
        # A fresh Debian system to try the package in (packaging/fresh_install.sh).
        chroot) echo "debootstrap" ;;
        # The README's animated picture (scripts/make-readme-picture.sh).
        picture) echo "ffmpeg" ;;
        # The Windows programs, built with mingw-w64 and tested under Wine on an Xvfb
        # (dpkg-dev unpacks libpng's source package, icoutils makes the icon, zip the archive).
        windows) echo "g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 xvfb xdotool dpkg-dev icoutils zip" ;;
        # The lines the fuzz targets cover, by hand (llvm-profdata, llvm-cov; docs/testing.md).
        coverage) echo "llvm" ;;
        *) echo "setup.sh: unknown group '$1' (build, window, test, dos, web, web-test, package, chroot, picture, windows, coverage, qemu)" >&2; exit 2 ;;
    esac
}

wanted=()
for group in "$@"; do
    list=$(packages_for "$group") || exit 2  # an unknown group, said on stderr
    for p in $list; do wanted+=("$p"); done
done

# Node.js may come from elsewhere than Debian, with npm inside it; Debian's npm would clash.
for group in "$@"; do
    if [ "$group" = web ] && ! command -v npm >/dev/null; then wanted+=(nodejs npm); fi
done

missing=()
for p in "${wanted[@]}"; do
    if [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" != "installed" ]; then
        missing+=("$p")
    fi
done

install_missing() {
    [ $# -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "setup.sh: need root or sudo to install: $*" >&2; exit 1; }
        sudo="sudo"
    fi
    echo "setup.sh: installing $*" >&2
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$@" >/dev/null
}
install_missing "${missing[@]}"

# The web page's npm packages (package-lock.json): the JavaScript parser that Emscripten's
# optimizer needs, the browser driver of the page's tests and Lighthouse, which audits it. Installed again only when the
# lock file has changed since the last install.
for group in "$@"; do
    [ "$group" = web ] || continue
    root="$(cd "$(dirname "$0")/.." && pwd)"
    if ! cmp -s "$root/package-lock.json" "$root/node_modules/.installed-lock.json" 2>/dev/null; then
        echo "setup.sh: installing the npm packages of package-lock.json" >&2
        (cd "$root" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
        cp "$root/package-lock.json" "$root/node_modules/.installed-lock.json"
    fi
    break
done

# Debian has no libpng for mingw: the Windows programs build the one the Linux build links
# from Debian's source package, unpacked with Debian's patches into .deps/libpng. Fetched
# through apt with a source list of its own (deb-src of the same archive, checked against
# Debian's keys), so the system's own apt configuration is left as it is.
fetch_libpng_source() {
    local root dir work opts
    root="$(cd "$(dirname "$0")/.." && pwd)"
    dir="$root/.deps/libpng"
    [ -f "$dir/png.h" ] && return 0
    echo "setup.sh: fetching the source of libpng1.6 from Debian's archive" >&2
    work="$(mktemp -d)"
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' \
        'Suites: bookworm bookworm-updates' 'Components: main' \
        'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' > "$work/debian.sources"
    opts=(-o "Dir::Etc::SourceList=$work/debian.sources" -o Dir::Etc::SourceParts=/nonexistent
          -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache"
          -o DPkg::Lock::Timeout=600)
    # As root, apt would download as its own user, who cannot write into this folder.
    [ "$(id -u)" -eq 0 ] && opts+=(-o APT::Sandbox::User=root)
    apt-get "${opts[@]}" update -qq
    (cd "$work" && apt-get "${opts[@]}" source --download-only -qq libpng1.6 >/dev/null)
    rm -rf "$dir"
    mkdir -p "$root/.deps"
    # Unpacked only where the files match the checksums of the signed source index.
    (cd "$work" && dpkg-source -x libpng1.6_*.dsc "$dir" >/dev/null 2>&1) ||
        { echo "setup.sh: cannot unpack libpng's source package" >&2; exit 1; }
    rm -rf "$work"
}
for group in "$@"; do
    if [ "$group" = windows ]; then fetch_libpng_source; fi
done
