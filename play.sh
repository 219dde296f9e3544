#!/usr/bin/env bash
# Sets everything up and plays: in a window when there is a display, else the headless autoplay.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh release --target aisle-service
exe=build/release/src/aisle-service
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$exe" --help 2>/dev/null | grep -q -- '--autoplay'; then
  exec "$exe" "$@"
fi
if "$exe" --help 2>/dev/null | grep -q -- '--autoplay'; then
  exec "$exe" --headless --autoplay "$@"
fi
# Until the autoplay exists: the opening of the game, told by its trace.
exec "$exe" --headless --seconds 6 --trace - "$@"
