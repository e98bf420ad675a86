#!/usr/bin/env bash
# Builds the programs (scripts/build.sh) and shows the intro in this terminal, also inside a
# desktop (INTRO_WINDOW_PATH=terminal): in pictures where the terminal has them (kitty, sixel),
# else in half blocks. Esc ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
INTRO_WINDOW_PATH=terminal exec ./build/intro
