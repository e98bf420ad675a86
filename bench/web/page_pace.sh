#!/usr/bin/env bash
# Builds the web page if needed and prints its pace and CPU beside a plain worker page's.
# Usage: page_pace.sh [SECONDS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/build-web.sh >/dev/null
exec node bench/web/page_pace.mjs build-web "$@"
