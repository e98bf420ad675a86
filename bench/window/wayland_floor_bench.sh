#!/usr/bin/env bash
# The intro's own Wayland client against the floor of a show of 70.086 frames a second (the
# cost of waking for each frame and nothing else: build/intro-wake-floor) and against the X11
# path, all three at once, at 640x480 and at 1920x1080:
#   - the CPU of build/intro full screen on Weston's headless back end drawing with its
#     software renderer (pixman), and of that Weston; of the floor; and of build/intro full
#     screen on an Xvfb with openbox and of that Xvfb: each process's threads' time on the CPU
#     (/proc/PID/task/*/schedstat) over SECONDS s, after 2 s to settle, in ROUNDS rounds, their
#     medians, the client's median over the floor's, and the whole (client and Weston) over the
#     X11 path's (intro and Xvfb);
#   - the frames the Wayland client shows a second (build/intro-window-bench, 5 s: paced by the
#     display, those are Weston's repaints) and its system calls a frame while nothing is
#     typed (strace -c -f over 5 s of show, round 1), and which calls they are.
# The machine's other load counts in all alike; say what it was with the figures.
# Usage: bench/window/wayland_floor_bench.sh [BUILD_DIR]   (default build)
#   ROUNDS (default 3), SECONDS_MEASURED (default 10); INTRO=path measures another build's
#   intro (on Weston) beside this build's; INTRO_PACE passes on to both.
set -euo pipefail
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
    sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
fi
cd "$(dirname "$0")/../.."
build=${1:-build}
rounds=${ROUNDS:-3}
seconds=${SECONDS_MEASURED:-10}
for tool in weston Xvfb openbox wmctrl strace; do
    command -v "$tool" >/dev/null || {
        echo "wayland_floor_bench.sh: $tool is missing (scripts/setup.sh test)" >&2
        exit 1
    }
done
cmake --build "$build" -j 6 --target intro intro-wake-floor intro-window-bench >/dev/null
intro=${INTRO:-$build/intro}

work=$(mktemp -d)
source bench/window/floor_common.sh

# Weston headless with pixman, a socket and runtime folder of its own, its name in $socket.
start_weston() {  # WIDTH HEIGHT
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    socket="intro-floor-$$-$RANDOM"
    weston --backend=headless-backend.so --use-pixman --socket="$socket" --width="$1" \
        --height="$2" --idle-time=0 >"$work/weston.log" 2>&1 &
    pids+=($!)
    weston_pid=$!
    for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.05; done
    sleep 1  # its shell starts
}

wayland_intro() {  # PROGRAM [ARGS...]: on the Weston started last, as on a Wayland-only desktop;
    # run in the background or a pipe, so that the program takes the place of its subshell
    exec env -u DISPLAY WAYLAND_DISPLAY="$socket" INTRO_WINDOW_PATH=wayland "$@"
}

# All at once: the client on Weston, the floor, the intro on X11; one line of percentages:
# client, Weston, floor, X11 intro, Xvfb.
round() {  # WIDTH HEIGHT [strace]
    start_weston "$1" "$2"
    wayland_intro "$intro" >/dev/null 2>"$work/err" &
    local client=$! weston=$weston_pid
    start_xvfb "$1" "$2" openbox
    DISPLAY=$display "$build/intro" >/dev/null 2>>"$work/err" &
    local x11=$! xvfb=$xvfb_pid
    "$build/intro-wake-floor" &
    local floor=$!
    pids+=("$floor")
    sleep 2
    local p before=() after=()
    for p in $client $weston $floor $x11 $xvfb; do before+=("$(cpu_ns "$p")"); done
    sleep "$seconds"
    for p in $client $weston $floor $x11 $xvfb; do after+=("$(cpu_ns "$p")"); done
    if [ "${3:-}" = strace ]; then
        timeout -s INT 5 strace -f -c -o "$work/strace" -p "$client" >/dev/null 2>&1 || true
    fi
    kill -TERM "$client" "$x11"
    wait "$client" || echo "    the Wayland client ended with $?" >&2
    wait "$x11" || echo "    the X11 intro ended with $?" >&2
    [ -s "$work/err" ] && sed 's/^/    stderr: /' "$work/err" >&2
    stop_all
    local i
    for i in 0 1 2 3 4; do
        awk -v d=$((after[i] - before[i])) -v s="$seconds" 'BEGIN { printf "%.3f ", 100 * d / s / 1e9 }'
    done
    echo
}

# The frames the client shows a second on Weston at this size.
frame_rate() {  # WIDTH HEIGHT
    start_weston "$1" "$2"
    wayland_intro "$build/intro-window-bench" 5 2>/dev/null |
        sed -n 's/^frame rate  *\([0-9.]*\).*/\1/p'
    stop_all
}

echo "== CPU of one core: the own Wayland client full screen on Weston (headless, pixman), the floor,"
echo "   and the intro full screen on Xvfb with openbox, all at once; $seconds s, $rounds rounds"
echo "   ($(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start)"
echo "| screen    | round  | client % | Weston % | floor % | client / floor | X11 intro % | Xvfb % | whole / X11 |"
echo "| --------- | ------ | -------- | -------- | ------- | -------------- | ----------- | ------ | ----------- |"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }
row() {  # SIZE ROUND CLIENT WESTON FLOOR X11 XVFB
    printf "| %-9s | %6s | %8.2f | %8.2f | %7.2f | %14s | %11.2f | %6.2f | %11s |\n" "$1" "$2" \
        "$3" "$4" "$5" "$(ratio "$3" "$5")" "$6" "$7" \
        "$(ratio "$(awk -v a="$3" -v b="$4" 'BEGIN { print a + b }')" \
            "$(awk -v a="$6" -v b="$7" 'BEGIN { print a + b }')")"
}
for size in "640 480" "1920 1080"; do
    set -- $size
    for column in 1 2 3 4 5; do : >"$work/column$column"; done
    for r in $(seq "$rounds"); do
        extra=
        [ "$r" = 1 ] && extra=strace
        read -r c w f x s < <(round "$1" "$2" $extra)
        for column in 1 2 3 4 5; do
            echo "$c $w $f $x $s" | cut -d' ' -f"$column" >>"$work/column$column"
        done
        row "$1x$2" "$r" "$c" "$w" "$f" "$x" "$s"
        [ "$r" = 1 ] && cp "$work/strace" "$work/strace.$1x$2"
    done
    row "$1x$2" median $(for column in 1 2 3 4 5; do median <"$work/column$column"; done)
    frame_rate "$1" "$2" >"$work/rate.$1x$2"
done

echo
echo "== the client's system calls while nothing is typed: strace -c -f over 5 s of show, round 1"
for size in 640x480 1920x1080; do
    file="$work/strace.$size"
    rate=$(cat "$work/rate.$size")
    [ -s "$file" ] && [ -n "$rate" ] || { echo "$size: strace or the frame rate saw nothing"; continue; }
    calls_a_frame "$file" "$(awk -v r="$rate" 'BEGIN { print 5 * r }')" \
        "$(printf '%s: %.1f frames a second shown,' "$size" "$rate")"
done
