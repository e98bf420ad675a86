#!/usr/bin/env bash
# Builds the Windows programs, intro.exe and intro-capture.exe, with mingw-w64, their icon
# taken from a Linux build (which must have been built: its packaging/icons).
# Usage: scripts/build-windows.sh LINUX_BUILD WINDOWS_BUILD [CMAKE_OPTION...]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: scripts/build-windows.sh LINUX_BUILD WINDOWS_BUILD [CMAKE_OPTION...]" >&2; exit 2; }
host=$(realpath "$1") dir=$2
shift 2
scripts/setup.sh windows
cmake -S . -B "$dir" --toolchain cmake/windows-x64.toolchain.cmake -DINTRO_HOST_BUILD="$host" \
    "$@" >/dev/null
cmake --build "$dir" -j "${INTRO_JOBS:-$(nproc)}"
