#!/usr/bin/env bash
# Builds the programs (scripts/build.sh) and shows the intro in this terminal, also inside a
# desktop: in pictures where the terminal has them (kitty, sixel), else in half blocks. Esc
# ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec ./build/intro --terminal
