#!/usr/bin/env bash
# The intro program's speed under Xvfb, where there is no GPU and SDL draws in software.
# Prints: the CPU use of build/intro over 20 s of show, full screen on a 640x480 and on a
# 1280x960 display; the frame pacing over 60 s; the cost of each frame by step; the time from
# start to the first frame on screen. Takes about two and a half minutes.
# Usage: bench/window/window_bench.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target intro intro-window-bench >/dev/null

work=$(mktemp -d)
xvfb_pid=""
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    xvfb_pid=""
}
trap 'stop_xvfb; rm -rf "$work"' EXIT

# An X server of its own on a free display number, DISPLAY set to it.
start_xvfb() {
    stop_xvfb
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(head -n1 "$work/display")"
}

cpu_ticks() {  # user + system time of process $1, in clock ticks
    sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}

# CPU use of build/intro while the show runs: 20 s, after 2 s to settle.
intro_cpu() {
    start_xvfb "$1" "$2"
    "$build/intro" >"$work/out" 2>"$work/err" &
    local pid=$! hz
    hz=$(getconf CLK_TCK)
    sleep 2
    local before after
    before=$(cpu_ticks "$pid")
    sleep 20
    after=$(cpu_ticks "$pid")
    kill -TERM "$pid"
    local code=0
    wait "$pid" || code=$?
    awk -v t=$((after - before)) -v hz="$hz" -v w="$1" -v h="$2" -v c="$code" \
        'BEGIN { printf "intro, full screen %sx%s: %.2f%% of one core over 20 s (exit code %s after SIGTERM)\n", w, h, 100 * t / hz / 20, c }'
}

echo "== CPU use of build/intro (limit at 640x480: 3%)"
intro_cpu 640 480
intro_cpu 1280 960

echo
echo "== 60 s of show at 640x480: pacing and the cost of a frame"
start_xvfb 640 480
"$build/intro-window-bench" 60

echo
echo "== 10 s of show at 1280x960: where the time goes"
start_xvfb 1280 960
"$build/intro-window-bench" 10

echo
echo "== start to first frame on screen, 640x480 (limit 150 ms), five starts"
start_xvfb 640 480
for _ in 1 2 3 4 5; do
    "$build/intro-window-bench" 0.2 "$(date +%s%N)" | sed -n 's/^start to first frame *//p'
done
