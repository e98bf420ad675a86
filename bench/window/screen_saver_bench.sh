#!/usr/bin/env bash
# The intro as a screen saver beside one of XScreenSaver's own: the CPU of `intro -root` and
# of the X server side by side, at 1920x1080 on an Xvfb with nothing else on it, and the same
# for XScreenSaver's rocks at its defaults (xscreensaver-data-extra), the nearest of its
# programs in kind: things flying at the viewer. Each runs 10 s after 2 s to settle; the
# figures are % of one core. For comparison also intro in a full-screen window of its own, on
# the same way of drawing. Three rounds, one after the other, in one run.
# Usage: bench/window/screen_saver_bench.sh [BUILD_DIR]   (default build)
set -euo pipefail
case "${1:-}" in -h | --help) sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
cd "$(dirname "$0")/../.."
build=${1:-build}
rocks=/usr/libexec/xscreensaver/rocks
[ -x "$rocks" ] || { echo "screen_saver_bench.sh: no $rocks (scripts/setup.sh test)" >&2; exit 1; }
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target intro >/dev/null

work=$(mktemp -d)
server_pid=
stop_server() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    server_pid=
}
trap 'stop_server; rm -rf "$work"' EXIT

start_xvfb() {
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" \
        >/dev/null 2>&1 &
    server_pid=$!
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(head -n1 "$work/display")"
}

cpu_ticks() {  # user + system time of process $1, in clock ticks
    sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}
hz=$(getconf CLK_TCK)
percent() { awk -v t="$1" -v hz="$hz" 'BEGIN { printf "%.1f", 100 * t / hz / 10 }'; }

measure() {  # LABEL PROGRAM ARGS...
    local label=$1
    shift
    start_xvfb
    "$@" >"$work/out" 2>"$work/err" &
    local pid=$!
    sleep 2
    local p0 s0 p1 s1
    p0=$(cpu_ticks "$pid"); s0=$(cpu_ticks "$server_pid")
    sleep 10
    p1=$(cpu_ticks "$pid"); s1=$(cpu_ticks "$server_pid")
    kill -TERM "$pid"
    local code=0
    wait "$pid" || code=$?
    printf "| %-24s | %7s | %8s | %8s | %4s |\n" "$label" "$(percent $((p1 - p0)))" \
        "$(percent $((s1 - s0)))" "$(percent $((p1 - p0 + s1 - s0)))" "$code"
    [ -s "$work/err" ] && sed 's/^/    stderr: /' "$work/err"
    stop_server
}

echo "== CPU, % of one core, over 10 s at 1920x1080 on the root window of an Xvfb"
echo "| program                  | program | X server | together | exit |"
echo "| ------------------------ | ------- | -------- | -------- | ---- |"
for _ in 1 2 3; do
    measure "intro -root" "$build/intro" -root
    measure "intro (its own window)" env INTRO_WINDOW_PATH=surface "$build/intro"
    measure "rocks -root (defaults)" "$rocks" -root
done
