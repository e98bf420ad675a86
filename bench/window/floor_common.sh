# What the benchmarks beside the floor share (sourced by floor_bench.sh and
# wayland_floor_bench.sh): the processes they start, stopped at the end; an Xvfb of their own;
# a process's time on the CPU; a median. Needs $work, a folder of the script's own.

pids=()
stop_all() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# An Xvfb of its own on a free display number, its name in $display and its process in
# $xvfb_pid; with openbox where asked.
start_xvfb() {  # WIDTH HEIGHT [openbox]
    local file="$work/display.$RANDOM"
    : >"$file"
    Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp -noreset 3>"$file" >/dev/null 2>&1 &
    pids+=($!)
    xvfb_pid=$!
    for _ in $(seq 200); do [ -s "$file" ] && break; sleep 0.05; done
    display=":$(head -n1 "$file")"
    if [ "${3:-}" = openbox ]; then
        DISPLAY=$display openbox --sm-disable >/dev/null 2>&1 &
        pids+=($!)
        for _ in $(seq 200); do
            DISPLAY=$display wmctrl -m >/dev/null 2>&1 && break
            sleep 0.05
        done
    fi
}

# Nanoseconds on the CPU of every thread of process $1 so far.
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%d", t }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# strace -c's summary in $1 as system calls a frame, over $2 frames, on one line after $3:
# each call's count a frame, and of those how many failed.
calls_a_frame() {  # SUMMARY FRAMES LEAD
    # Lines of "% time, seconds, usecs/call, calls, [errors,] syscall", then the total.
    awk -v frames="$2" -v lead="$3" '
        $1 ~ /^[0-9.]+$/ && (NF == 5 || NF == 6) {
            if ($NF == "total") { total = $4; next }
            n[$NF] = $4; errors[$NF] = (NF == 6) ? $5 : 0
        }
        END {
            printf "%s %d calls, %.2f a frame:", lead, total, total / frames
            for (name in n) {
                printf " %s %.2f", name, n[name] / frames
                if (errors[name] > 0) printf " (%.2f failed)", errors[name] / frames
            }
            printf "\n"
        }' "$1"
}
