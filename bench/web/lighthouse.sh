#!/usr/bin/env bash
# Builds the web page if needed and prints Lighthouse's scores for it.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/build-web.sh >/dev/null
exec node bench/web/lighthouse.mjs build-web
