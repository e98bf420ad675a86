#!/usr/bin/env bash
# What the Windows programs are as files: each needs no DLL but Windows' own (static, nothing
# to install beside it), holds its icon, its version information and its manifest; intro.exe
# and intro.scr are programs of the GUI subsystem (no console window comes up), intro-capture.exe
# of the console's; intro.scr names itself for Windows' list of screen savers (its string 1).
# Usage: exe_files.sh INTRO_EXE INTRO_CAPTURE_EXE INTRO_SCR VERSION
set -euo pipefail
status=0
fail() { echo "$1: $2" >&2; status=1; }
windows_own=" KERNEL32.dll USER32.dll GDI32.dll dwmapi.dll WINMM.dll msvcrt.dll "
check() {
    local exe=$1 subsystem=$2 headers resources dll
    headers=$(x86_64-w64-mingw32-objdump -p "$exe")
    for dll in $(sed -n 's/^\tDLL Name: //p' <<<"$headers"); do
        [[ $windows_own == *" $dll "* ]] || fail "$exe" "needs $dll, which Windows does not have"
    done
    grep -q "^Subsystem.*($subsystem)" <<<"$headers" || fail "$exe" "is not of the $subsystem subsystem"
    resources=$(wrestool -l "$exe")
    for kind in group_icon version; do
        grep -q "type=$kind " <<<"$resources" || fail "$exe" "holds no $kind resource"
    done
    grep -q -- "--type=24 " <<<"$resources" || fail "$exe" "holds no manifest"
    wrestool -x --raw --type=16 "$exe" | tr -d '\0' | grep -q "FileVersion$3" ||
        fail "$exe" "does not say it is version $3"
}
check "$1" "Windows GUI" "$4"
check "$2" "Windows CUI" "$4"
check "$3" "Windows GUI" "$4"
wrestool -x --raw --type=6 "$3" | tr -d '\0' | grep -q "intro" ||
    fail "$3" "holds no name for the list of screen savers"
exit $status
