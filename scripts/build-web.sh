#!/usr/bin/env bash
# Builds the intro's web page into build-web/: index.html, intro.js and intro.wasm to host, with
# its manifest, icons and offline worker (service-worker.js) that make it an app, and
# intro.html, the same page in one file. Installs what is missing first; does nothing more when
# nothing has changed.
set -euo pipefail
cd "$(dirname "$0")/.."

out="$PWD/build-web"
mkdir -p "$out"
# One build at a time, the npm packages' install included: the page's tests build the page
# each, and may run side by side.
exec 9>"$out/.lock"
flock 9

scripts/setup.sh web
# Emscripten's JavaScript optimizer looks for acorn there.
export NODE_PATH="$PWD/node_modules"
# INTRO_WERROR=ON in the environment makes warnings errors, as the tests do.
emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=MinSizeRel -DINTRO_WEB_OUTPUT="$out" \
    -DINTRO_WERROR="${INTRO_WERROR:-OFF}" >/dev/null
cmake --build "$out/cmake" -j "$(nproc)"
