#!/usr/bin/env bash
# Builds the web page if needed and prints Lighthouse's scores for it.
# Usage: bench/web/lighthouse.sh
set -euo pipefail
case "${1:-}" in -h | --help) sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
cd "$(dirname "$0")/../.."
scripts/build-web.sh >/dev/null
exec node bench/web/lighthouse.mjs build-web
