#!/usr/bin/env bash
# Builds the programs into build/: intro, intro-capture, the DOS program build/dos/INTRO.COM and
# the boot disk build/dos/intro.img, without the tests. Installs what is missing first
# (scripts/setup.sh build window), and does nothing more when nothing has changed. The other
# scripts start with it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build window
cmake -S . -B build -DINTRO_TESTS=OFF -DINTRO_BENCHMARKS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target intro intro-capture INTRO_COM intro_img
