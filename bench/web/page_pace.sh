#!/usr/bin/env bash
# Builds the web page if needed and prints its pace and CPU beside a plain worker page's.
# Usage: page_pace.sh [SECONDS] [ROUNDS]
set -euo pipefail
case "${1:-}" in -h | --help) sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
cd "$(dirname "$0")/../.."
scripts/build-web.sh >/dev/null
exec node bench/web/page_pace.mjs build-web "$@"
