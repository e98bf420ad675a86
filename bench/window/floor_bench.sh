#!/usr/bin/env bash
# The intro's window on X11 against the floor of a show of 70.086 frames a second: the cost of
# waking for each frame and nothing else (build/intro-wake-floor, a loop that only sleeps to
# each frame's absolute deadline).
# Prints, at 640x480 and at 1920x1080:
#   - the CPU of build/intro, full screen on an Xvfb with openbox, and of the floor, on an Xvfb
#     of its own, both running at once: each process's threads' time on the CPU
#     (/proc/PID/task/*/schedstat) over SECONDS s, after 2 s to settle, in ROUNDS rounds, and
#     their medians and the ratio of the medians;
#   - the system calls a frame of the intro while nothing is typed (strace -c -f over 5 s of
#     show), and which calls they are.
# The machine's other load counts in both alike; say what it was with the figures.
# Usage: bench/window/floor_bench.sh [BUILD_DIR]   (default build)
#   ROUNDS (default 3), SECONDS_MEASURED (default 10); INTRO=path measures another build's intro
#   beside this build's floor; INTRO_WINDOW_PATH and INTRO_X11_SCALING pass on to it.
set -euo pipefail
case "${1:-}" in -h | --help) sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
cd "$(dirname "$0")/../.."
build=${1:-build}
rounds=${ROUNDS:-3}
seconds=${SECONDS_MEASURED:-10}
for tool in Xvfb openbox wmctrl strace; do
    command -v "$tool" >/dev/null || { echo "floor_bench.sh: $tool is missing (scripts/setup.sh test)" >&2; exit 1; }
done
cmake --build "$build" -j 6 --target intro intro-wake-floor >/dev/null
intro=${INTRO:-$build/intro}
floor=$build/intro-wake-floor

work=$(mktemp -d)
source bench/window/floor_common.sh

# Both at once: the intro on one Xvfb, the floor on another; one line of figures.
round() {  # WIDTH HEIGHT
    start_xvfb "$1" "$2" openbox
    DISPLAY=$display "$intro" >"$work/out" 2>"$work/err" &
    local intro_pid=$!
    start_xvfb "$1" "$2"
    DISPLAY=$display "$floor" >/dev/null 2>&1 &
    local floor_pid=$!
    pids+=("$floor_pid")
    sleep 2
    local i0 f0 i1 f1
    i0=$(cpu_ns "$intro_pid"); f0=$(cpu_ns "$floor_pid")
    sleep "$seconds"
    i1=$(cpu_ns "$intro_pid"); f1=$(cpu_ns "$floor_pid")
    if [ "${3:-}" = strace ]; then
        timeout -s INT 5 strace -f -c -o "$work/strace" -p "$intro_pid" >/dev/null 2>&1 || true
    fi
    kill -TERM "$intro_pid"
    wait "$intro_pid" || echo "    intro ended with $?" >&2
    [ -s "$work/err" ] && sed 's/^/    stderr: /' "$work/err" >&2
    stop_all
    awk -v i=$((i1 - i0)) -v f=$((f1 - f0)) -v s="$seconds" \
        'BEGIN { printf "%.3f %.3f\n", 100 * i / s / 1e9, 100 * f / s / 1e9 }'
}

frames_in_5s=$(awk 'BEGIN { printf "%.1f", 5 * 25175000 / (800 * 449) }')
echo "== CPU of one core, the intro full screen on Xvfb with openbox beside the floor; $seconds s, $rounds rounds"
echo "   ($(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start)"
echo "| screen    | round  | intro % | floor % | ratio |"
echo "| --------- | ------ | ------- | ------- | ----- |"
for size in "640 480" "1920 1080"; do
    set -- $size
    : >"$work/intro_cpu"
    : >"$work/floor_cpu"
    for r in $(seq "$rounds"); do
        extra=
        [ "$r" = 1 ] && extra=strace
        read -r i f < <(round "$1" "$2" $extra)
        echo "$i" >>"$work/intro_cpu"
        echo "$f" >>"$work/floor_cpu"
        printf "| %-9s | %6s | %7.2f | %7.2f | %5.2f |\n" "$1x$2" "$r" "$i" "$f" \
            "$(awk -v i="$i" -v f="$f" 'BEGIN { print (f > 0) ? i / f : 0 }')"
        [ "$r" = 1 ] && cp "$work/strace" "$work/strace.$1x$2"
    done
    mi=$(median <"$work/intro_cpu")
    mf=$(median <"$work/floor_cpu")
    printf "| %-9s | median | %7.2f | %7.2f | %5.2f |\n" "$1x$2" "$mi" "$mf" \
        "$(awk -v i="$mi" -v f="$mf" 'BEGIN { print (f > 0) ? i / f : 0 }')"
done

echo
echo "== system calls of the intro while nothing is typed: strace -c -f over 5 s ($frames_in_5s frames), round 1"
for size in 640x480 1920x1080; do
    file="$work/strace.$size"
    [ -s "$file" ] || { echo "$size: strace saw nothing"; continue; }
    calls_a_frame "$file" "$frames_in_5s" "$size:"
done
