#!/usr/bin/env bash
# The Wine prefix of one test run: made fresh before the first of the Windows programs' tests
# (about 10 s and 700 MB), ended and removed after the last.
#   wine_prefix.sh make DIR    a new prefix in DIR whose windows Wine's X11 driver leaves
#                              unmanaged, so that keys reach them wherever the pointer is
#   wine_prefix.sh end DIR     its server ended, DIR removed
set -euo pipefail
action=$1 dir=$2
export WINEPREFIX=$dir WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
case $action in
    make)
        [ -d "$dir" ] && { timeout 30 wineserver -k 2>/dev/null || true; rm -rf "$dir"; }
        timeout 120 wineboot -i >/dev/null 2>&1
        timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        timeout 60 wineserver -w
        [ -f "$dir/user.reg" ] && grep -q '"Managed"="N"' "$dir/user.reg" ||
            { echo "wine_prefix.sh: the prefix in $dir was not made" >&2; exit 1; }
        ;;
    end)
        timeout 30 wineserver -k 2>/dev/null || true
        rm -rf "$dir"
        ;;
    *) echo "usage: wine_prefix.sh make|end DIR" >&2; exit 2 ;;
esac
