#!/usr/bin/env bash
# Browser tests: builds the client against the test sandbox, then Playwright starts the sandbox
# (in memory) and serves the build, and drives Debian's Chromium through the sign-in flows.
set -euo pipefail
cd "$(dirname "$0")/.."

export TAWINDO_API_BASE_URL="http://127.0.0.1:${TAWINDO_E2E_SANDBOX_PORT:-8787}/v1"
# Maps draw the sandbox's own tiles: tests never reach the internet.
export TAWINDO_MAP_TILE_URL="${TAWINDO_API_BASE_URL}/tiles/{z}/{x}/{y}.png"
if [ -n "${TAWINDO_E2E_CLIENT_DIST:-}" ]; then
  npx vite build --config client/vite.config.ts --outDir "$TAWINDO_E2E_CLIENT_DIST"
else
  npm run build
fi
npx playwright test -c e2e/playwright.config.ts "$@"
