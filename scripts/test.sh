#!/usr/bin/env bash
# Builds everything and runs every test: a plain build, then one with AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build window test dos web package
jobs=$(nproc)

for variant in plain sanitize; do
    dir=build
    flags=(-DINTRO_TESTS=ON -DINTRO_BENCHMARKS=ON -DINTRO_SANITIZE=OFF)
    if [ "$variant" = sanitize ]; then
        dir=build-sanitize
        flags=(-DINTRO_TESTS=ON -DINTRO_BENCHMARKS=OFF -DINTRO_SANITIZE=ON)
    fi
    echo "== $variant build ($dir)"
    cmake -S . -B "$dir" "${flags[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs"
    echo "== $variant tests"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
