#!/usr/bin/env bash
# Builds the web page if needed and prints its figures.
# Usage: bench/web/page_figures.sh
set -euo pipefail
case "${1:-}" in -h | --help) sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
cd "$(dirname "$0")/../.."
scripts/build-web.sh >/dev/null
exec node bench/web/page_figures.mjs build-web
