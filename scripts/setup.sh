#!/usr/bin/env bash
# Installs the Debian packages that a part of the project needs, only those still missing.
# Usage: scripts/setup.sh GROUP...   with GROUP one of: build, window, test, dos, web
set -euo pipefail

packages_for() {
    case "$1" in
        build) echo "cmake make g++ binutils pkg-config libpng-dev" ;;
        window) echo "libsdl2-dev libx11-dev" ;;
        test) echo "libgtest-dev libgmock-dev libbenchmark-dev python3 xvfb xdotool tmux ffmpeg" ;;
        dos) echo "dosbox xvfb xdotool" ;;
        web) echo "emscripten chromium" ;;
        *) echo "setup.sh: unknown group '$1' (build, window, test, dos, web)" >&2; exit 2 ;;
    esac
}

wanted=()
for group in "$@"; do
    for p in $(packages_for "$group"); do wanted+=("$p"); done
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
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup.sh: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
fi
echo "setup.sh: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
