#!/usr/bin/env bash
# Builds the web page (scripts/build-web.sh) and serves it on this computer only, at
# http://127.0.0.1:PORT/ (the address is printed), until Ctrl+C.
# Usage: scripts/serve-web.sh [PORT]   PORT defaults to 8000; 0 takes any free one.
set -euo pipefail
case "${1:-}" in
    -h|--help) sed -n '2,4s/^# \{0,1\}//p' "$0"; exit 0 ;;
esac
port="${1:-8000}"
if [ $# -gt 1 ] || ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -gt 65535 ]; then
    echo "serve-web.sh: PORT is '$*', not a port number (scripts/serve-web.sh [PORT])" >&2
    exit 2
fi
cd "$(dirname "$0")/.."
scripts/build-web.sh
# Python's own server, bound to the loopback address only, the address said once it listens.
exec python3 - "$PWD/build-web" "$port" <<'PYTHON'
import functools, http.server, sys

folder, port = sys.argv[1], int(sys.argv[2])
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
handler.func.extensions_map[".wasm"] = "application/wasm"
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
except OSError as error:
    sys.exit(f"serve-web.sh: cannot listen on 127.0.0.1:{port}: {error.strerror}"
             " (scripts/serve-web.sh PORT takes another port, 0 any free one)")
print(f"serve-web.sh: the page is at http://127.0.0.1:{server.server_port}/ "
      "(intro.html there too); Ctrl+C stops the server", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PYTHON
