#!/usr/bin/env bash
# Builds the programs (scripts/build.sh) and runs the intro: full screen on the desktop, or in
# this terminal where there is no display. Esc ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec ./build/intro
