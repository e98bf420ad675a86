#!/usr/bin/env bash
# Builds the web page if needed and prints its figures.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/build-web.sh >/dev/null
exec node bench/web/page_figures.mjs build-web
