#!/bin/sh
# Runs a window test binary on its own virtual display. Without Xvfb the tests still run and
# skip themselves, saying what to install.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1280x24" "$@"
fi
exec "$@"
