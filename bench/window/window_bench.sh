#!/usr/bin/env bash
# The intro program's speed on the desktop. There is no GPU here: SDL's renderer draws with
# Mesa's software OpenGL (llvmpipe), so the renderer's figures are those of a CPU doing a GPU's
# work.
# Prints:
#   - the CPU use of build/intro and of the display server side by side, over 10 s of show full
#     screen at 640x480 and at 1920x1080, for each way of drawing (INTRO_WINDOW_PATH): on Xvfb
#     with openbox, and on Weston (its X11 back end, on an Xvfb of its own, drawing with OpenGL
#     on llvmpipe or with its software renderer, pixman) through Wayland, as the intro's own
#     Wayland client and through SDL's renderer; the renderer also with llvmpipe's own choice
#     of threads, one a CPU (LP_NUM_THREADS=nproc), against the intro's (a thread for each
#     million pixels of the screen);
#   - the frame pacing over 30 s, and the cost of each step of a frame, at 640x480 and
#     1920x1080 (build/intro-window-bench);
#   - the time from start to the first frame on screen;
#   - for each pace (INTRO_PACE) and way of drawing, on Xvfb with openbox and on Weston, at
#     320x240: the frames drawn a second, how far the picture on the screen moved on at each of
#     Weston's repaints (x11-probe reads Weston's window at each), and the CPU; and the same
#     for the terminal (bench/terminal_bytes.py), which keeps the VGA's pace.
# Takes about nine minutes.
# Usage: bench/window/window_bench.sh [BUILD_DIR]   (default build)
set -euo pipefail
case "${1:-}" in -h | --help) sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake -S . -B "$build" -DINTRO_TESTS=ON -DINTRO_BENCHMARKS=ON >/dev/null  # x11-probe is a test's
cmake --build "$build" -j "$(nproc)" --target intro intro-window-bench intro-capture x11-probe \
    intro-repaint-histogram >/dev/null

work=$(mktemp -d)
pids=()
stop_desktop() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    pids=()
}
trap 'stop_desktop; rm -rf "$work"' EXIT

# An X server of its own on a free display number, DISPLAY set to it; with openbox, unless
# told "bare".
start_xvfb() {
    stop_desktop
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    server_pid=$!
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(head -n1 "$work/display")"
    unset WAYLAND_DISPLAY
    if [ "${3:-}" != bare ]; then
        openbox --sm-disable >/dev/null 2>&1 &
        pids+=($!)
        for _ in $(seq 200); do
            wmctrl -m >/dev/null 2>&1 && break
            sleep 0.05
        done
    fi
}

# Weston with its X11 back end, its output the whole of an Xvfb of its own; WAYLAND_DISPLAY
# set to it and DISPLAY removed, as on a Wayland-only session. With "pixman", it draws with its
# software renderer instead of OpenGL.
start_weston() {
    start_xvfb "$1" "$2" bare
    local renderer=()
    [ "${3:-}" = pixman ] && renderer=(--use-pixman)
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    local socket="intro-bench-$$"
    weston --backend=x11-backend.so --socket="$socket" --width="$1" --height="$2" \
        --idle-time=0 "${renderer[@]}" >"$work/weston.log" 2>&1 &
    pids+=($!)
    xvfb_pid=$server_pid
    server_pid=$!
    for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.05; done
    sleep 1  # its shell and panel start
    export WAYLAND_DISPLAY="$socket"
    weston_display=$DISPLAY
    unset DISPLAY
}

cpu_ticks() {  # user + system time of process $1, in clock ticks
    sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}

hz=$(getconf CLK_TCK)
percent() { awk -v t="$1" -v hz="$hz" 'BEGIN { printf "%.1f%%", 100 * t / hz / 10 }'; }

# One row of the table: the show full screen for 10 s, after 2 s to settle, with the CPU of
# build/intro and of the display server (and, under Weston, of the Xvfb beneath it).
# With a fifth argument, llvmpipe draws on that many threads.
measure() {  # PATH WIDTH HEIGHT SERVER [THREADS]
    case $4 in
        weston) start_weston "$2" "$3" ;;
        weston-pixman) start_weston "$2" "$3" pixman ;;
        *) start_xvfb "$2" "$3" ;;
    esac
    local label=$1 env=()
    if [ -n "${5:-}" ]; then label="$1, $5 threads"; env=("LP_NUM_THREADS=$5"); fi
    env "${env[@]}" INTRO_WINDOW_PATH="$1" "$build/intro" >"$work/out" 2>"$work/err" &
    local pid=$!
    sleep 2
    local i0 s0 x0=0 i1 s1 x1=0
    i0=$(cpu_ticks "$pid"); s0=$(cpu_ticks "$server_pid")
    [[ $4 = weston* ]] && x0=$(cpu_ticks "$xvfb_pid")
    sleep 10
    i1=$(cpu_ticks "$pid"); s1=$(cpu_ticks "$server_pid")
    [[ $4 = weston* ]] && x1=$(cpu_ticks "$xvfb_pid")
    kill -TERM "$pid"
    local code=0
    wait "$pid" || code=$?
    local beneath="-"
    [[ $4 = weston* ]] && beneath=$(percent $((x1 - x0)))
    printf "| %-20s | %-22s | %5s | %14s | %19s | %12s | %4s |\n" "$label" "$4 $2x$3" \
        "$(percent $((i1 - i0)))" "$(percent $((s1 - s0)))" "$beneath" \
        "$(percent $((i1 - i0 + s1 - s0 + x1 - x0)))" "$code"
    [ -s "$work/err" ] && sed 's/^/    stderr: /' "$work/err"
    stop_desktop
}

echo "== CPU of one core over 10 s of show, full screen; no GPU: the renderer runs on llvmpipe"
echo "| path                 | desktop, screen        | intro | display server | Xvfb beneath Weston | all together | exit |"
echo "| -------------------- | ---------------------- | ----- | -------------- | ------------------- | ------------ | ---- |"
for size in "640 480" "1920 1080"; do
    for path in surface renderer; do measure "$path" $size xvfb+openbox; done
    measure renderer $size xvfb+openbox "$(nproc)"
done
for size in "640 480" "1920 1080"; do
    measure renderer $size weston
    measure renderer $size weston "$(nproc)"
done

echo
echo "== the same, side by side: the intro's own Wayland client, SDL's renderer on Wayland, and the"
echo "   surface on X11"
echo "| path                 | desktop, screen        | intro | display server | Xvfb beneath Weston | all together | exit |"
echo "| -------------------- | ---------------------- | ----- | -------------- | ------------------- | ------------ | ---- |"
for size in "640 480" "1920 1080"; do
    measure wayland $size weston-pixman
    measure wayland $size weston
    measure renderer $size weston-pixman
    measure renderer $size weston
    measure surface $size xvfb+openbox
done

for size in "640 480" "1920 1080"; do
    for path in surface renderer; do
        echo
        echo "== 30 s of show at ${size/ /x} on Xvfb with openbox, $path: pacing and the cost of a frame"
        start_xvfb $size
        INTRO_WINDOW_PATH=$path "$build/intro-window-bench" 30
        stop_desktop
    done
done

for size in "640 480" "1920 1080"; do
    echo
    echo "== 30 s of show at ${size/ /x} on Weston (pixman), the own Wayland client: pacing and the cost of a frame"
    start_weston $size pixman
    INTRO_WINDOW_PATH=wayland "$build/intro-window-bench" 30
    stop_desktop
done

echo
echo "== start to first frame on screen, 640x480 on Xvfb with openbox (limit 150 ms), five starts"
start_xvfb 640 480
for path in surface renderer; do
    printf "%-9s" "$path"
    for _ in 1 2 3 4 5; do
        INTRO_WINDOW_PATH=$path "$build/intro-window-bench" 0.2 "$(date +%s%N)" |
            sed -n 's/^start to first frame *//p' | tr '\n' ' '
    done
    echo
done

echo
echo "== the pace, 8 s of show full screen at 320x240: frames drawn a second, frames the picture"
echo "   on the screen moved on at each of Weston's repaints (how often each), CPU of intro"
"$build/intro-capture" --frames 1400 --dump "$work/dump" >/dev/null 2>&1
echo "| way of drawing | desktop | INTRO_PACE | pace taken | frames/s | frames per repaint | CPU |"
echo "| -------------- | ------- | ---------- | ---------- | -------- | ------------------ | --- |"
pace_row() {  # PATH SERVER PACE
    if [ "$2" = weston ]; then start_weston 320 240; else start_xvfb 320 240; fi
    env ${3:+INTRO_PACE=$3} INTRO_WINDOW_PATH="$1" "$build/intro-window-bench" 8 >"$work/bench" \
        2>"$work/err" &
    local pid=$! histogram="none: no refresh"
    if [ "$2" = weston ]; then
        sleep 2
        local window
        window=$(DISPLAY=$weston_display xdotool search --class '^Weston' | head -n1)
        DISPLAY=$weston_display "$build/x11-probe" repaints "$window" 4 0 0 320 240 \
            "$work/records"
        histogram=$("$build/intro-repaint-histogram" "$work/dump" "$work/records" 320 240 || true)
        rm -f "$work/records"
    fi
    wait "$pid" || true
    local pace rate cpu
    pace=$(sed -n 's/^pace  *//p' "$work/bench")
    rate=$(sed -n 's/^frame rate  *\([0-9.]*\).*/\1/p' "$work/bench")
    cpu=$(sed -n 's/^cpu  *\([0-9.]*%\).*/\1/p' "$work/bench")
    printf "| %s | %s | %s | %s | %s | %s | %s |\n" "$1" "$2" "${3:-(unset)}" "$pace" "$rate" \
        "$histogram" "$cpu"
    [ -s "$work/err" ] && sed 's/^/    stderr: /' "$work/err"
    stop_desktop
}
for pace in "" display vga; do
    pace_row surface xvfb+openbox "$pace"
    pace_row renderer xvfb+openbox "$pace"
    pace_row renderer weston "$pace"
done
echo
echo "terminal (no refresh to follow), 160x50 cells:"
for pace in "" display; do
    echo "INTRO_PACE=${pace:-(unset)}"
    env ${pace:+INTRO_PACE=$pace} python3 bench/terminal_bytes.py --program "$build/intro" \
        --seconds 8 --modes kitty sixel blocks
done
