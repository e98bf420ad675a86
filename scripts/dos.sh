#!/usr/bin/env bash
# Builds the DOS program build/dos/INTRO.COM (scripts/build.sh) and runs it in DOSBox, its
# folder as drive C: Esc ends the show at the DOS prompt with the credit line; `exit` or
# closing the window ends DOSBox. Installs what is missing first (scripts/setup.sh dos).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh dos
scripts/build.sh
if [ ! -f build/dos/INTRO.COM ]; then
    echo "dos.sh: build/dos/INTRO.COM was not built" >&2
    exit 1
fi
# C:\INTRO.COM by its full name: DOSBox never runs a program of its own of that name instead.
exec dosbox -c "mount c \"$PWD/build/dos\"" -c "c:" -c 'C:\INTRO.COM'
