#!/usr/bin/env bash
# Builds the intro and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build window
cmake -S . -B build -DINTRO_TESTS=OFF -DINTRO_BENCHMARKS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target intro
exec ./build/intro
