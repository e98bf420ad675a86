#!/usr/bin/env bash
# Builds the programs into build/: intro, intro-capture, the DOS program build/dos/INTRO.COM and
# the boot disk build/dos/intro.img, without the tests. Installs what is missing first
# (scripts/setup.sh build window), and does nothing more when nothing has changed. The other
# scripts start with it.
# A new build/ is configured without the tests and the benchmarks (their packages may be
# missing); one already configured keeps its options, so that after scripts/bench.sh (or
# cmake -S . -B build -DINTRO_TESTS=ON -DINTRO_BENCHMARKS=ON) they stay on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build window
if [ -f build/CMakeCache.txt ]; then
    cmake -S . -B build >/dev/null
else
    cmake -S . -B build -DINTRO_TESTS=OFF -DINTRO_BENCHMARKS=OFF >/dev/null
fi
cmake --build build -j "$(nproc)" --target intro intro-capture INTRO_COM intro_img
