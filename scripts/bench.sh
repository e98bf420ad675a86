#!/usr/bin/env bash
# Builds the benchmarks into build/, beside the programs: build/capture-bench,
# build/intro-window-bench, build/intro-changes-bench, build/intro-repaint-histogram,
# build/intro-link-bench and bench/dos's TIMING.COM, with what the scripts of bench/ run
# (intro, intro-capture, INTRO.COM). Installs what is missing first (scripts/setup.sh build
# window test dos) and turns on in build/ the tests and the benchmarks that scripts/build.sh
# leaves out of a new build/; docs/benchmarks.md lists what each measures.
# Usage: scripts/bench.sh   (then build/capture-bench, bench/window/window_bench.sh, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
    -h|--help) sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
    "") ;;
    *) echo "bench.sh: takes no arguments (bench.sh --help)" >&2; exit 2 ;;
esac
scripts/setup.sh build window test dos
cmake -S . -B build -DINTRO_TESTS=ON -DINTRO_BENCHMARKS=ON >/dev/null
cmake --build build -j "$(nproc)" --target intro intro-capture INTRO_COM capture-bench \
    intro-window-bench intro-changes-bench intro-repaint-histogram intro-link-bench TIMING_COM
