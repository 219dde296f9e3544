#!/usr/bin/env bash
# Builds the web build and plays it in chromium at a phone's size (tests/web), installing what
# that needs first. AISLE_WEB_SHOTS=DIR also saves the page's screenshots there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-web-deps.sh
node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "web-test: the browser test's playwright-core needs Node.js 20 or newer (this is $(node --version))" >&2
  exit 1
fi
scripts/build.sh web
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
node --test --test-reporter=tap play.test.mjs
