#!/usr/bin/env bash
# Builds the intro and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build window
cmake -S . -B build -DINTRO_TESTS=OFF -DINTRO_BENCHMARKS=OFF >/dev/null
cmake --build build -j "$(nproc)"
# Until the on-screen program exists: ten seconds of show, captured as PNG frames.
./build/intro-capture --frames 700 --esc-at 600 --png build/frames
echo "frames written to build/frames/" >&2
