#!/usr/bin/env bash
# Serves the page from build/web on this machine only: http://127.0.0.1:${PORT:-8080}/
set -euo pipefail
cd "$(dirname "$0")/../build/web" 2>/dev/null || { echo "serve-web: no build/web: run scripts/build.sh web" >&2; exit 1; }
exec python3 -m http.server --bind 127.0.0.1 "${PORT:-8080}"
