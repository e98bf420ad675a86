#!/usr/bin/env bash
# Builds the boot disk build/dos/intro.img (scripts/build.sh) and boots it in QEMU's PC, in a
# window on the desktop, with the VGA's real retrace: the intro starts by itself, Esc ends it
# with the credit line, a key restarts the PC; closing the window ends QEMU. The image itself
# is left unchanged. Installs what is missing first (scripts/setup.sh qemu).
# Usage: scripts/boot-disk.sh [--hard-disk]   (--hard-disk: as a USB stick would boot, DL = 80h)
set -euo pipefail
cd "$(dirname "$0")/.."
drive=floppy boot=a
case "${1:-}" in
    "") ;;
    --hard-disk) drive=ide boot=c ;;
    *) echo "usage: scripts/boot-disk.sh [--hard-disk]" >&2; exit 2 ;;
esac
scripts/setup.sh qemu
scripts/build.sh
if [ ! -f build/dos/intro.img ]; then
    echo "boot-disk.sh: build/dos/intro.img was not built" >&2
    exit 1
fi
# A comma in a -drive option's value is written twice, so the folder's name cannot add options.
image="${PWD//,/,,}/build/dos/intro.img"
exec qemu-system-i386 -name "intro boot disk" -vga std,retrace=precise -m 16 -snapshot \
    -boot "$boot" -drive "file=$image,if=$drive,format=raw"
