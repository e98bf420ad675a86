#!/usr/bin/env bash
# Builds everything and runs every test: a plain build, one with AddressSanitizer and
# UndefinedBehaviorSanitizer, and one with clang; warnings are errors in all three. Then the
# fuzz targets, built by clang with the sanitizers, each run for a short time. Installs what is
# missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build window test dos qemu web web-test package windows
jobs=$(nproc)

for variant in plain sanitize clang fuzz; do
    tests=()
    targets=()
    case $variant in
        # The plain build's tests take in the Windows programs too, under Wine.
        plain) dir=build flags=(-DINTRO_BENCHMARKS=ON -DINTRO_SANITIZE=OFF
                                -DINTRO_WINDOWS_DIR="$PWD/build-windows") ;;
        # The release built twice (label release) only in the plain build: it builds its own.
        sanitize) dir=build-sanitize flags=(-DINTRO_BENCHMARKS=OFF -DINTRO_SANITIZE=ON)
                  tests=(-LE release) ;;
        # clang builds everything, INTRO.COM too, and runs every test but the host programs'
        # real-time ones, which the two builds above have run; so the DOS tests hold clang's
        # INTRO.COM against clang's virtual PC.
        clang) dir=build-clang flags=(-DCMAKE_CXX_COMPILER=clang++ -DINTRO_BENCHMARKS=ON
                                      -DINTRO_SANITIZE=OFF)
               tests=(-LE 'realtime|release') ;;
        # The fuzz targets under clang with the sanitizers, each for a short, fixed time.
        fuzz) dir=build-fuzz flags=(-DCMAKE_CXX_COMPILER=clang++ -DINTRO_BENCHMARKS=OFF
                                    -DINTRO_FUZZ=ON)
              targets=(--target key_decoder_fuzz answers_fuzz options_fuzz)
              tests=(-L fuzz) ;;
    esac
    echo "== $variant build ($dir)"
    cmake -S . -B "$dir" -DINTRO_TESTS=ON -DINTRO_WERROR=ON "${flags[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs" "${targets[@]}"
    if [ $variant = plain ]; then
        echo "== Windows build (build-windows)"
        scripts/build-windows.sh build build-windows -DINTRO_WERROR=ON
    fi
    echo "== $variant tests"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${tests[@]}"
done
