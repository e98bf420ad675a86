#!/usr/bin/env bash
# Builds the web page if needed, then runs its tests against it.
# Usage: run_page_test.sh INTRO_CAPTURE
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
"$root/scripts/build-web.sh" >/dev/null
exec node "$root/tests/web/page_test.mjs" "$root/build-web" "$1"
