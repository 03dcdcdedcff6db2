#!/usr/bin/env bash
# Builds the client, starts the sandbox platform with demo data and serves the client.
set -euo pipefail
# The demo's maps draw the sandbox's own tiles, so they work without the internet.
export TAWINDO_MAP_TILE_URL="${TAWINDO_MAP_TILE_URL:-http://127.0.0.1:8787/v1/tiles/{z}/{x}/{y}.png}"
npm run build

# The sandbox seeds its demo accounts on first start and keeps its data in .sandbox/.
node --import tsx sandbox/src/main.ts --port 8787 --db .sandbox/sandbox.db &
sandbox_pid=$!
trap 'kill "$sandbox_pid" 2>/dev/null || true' EXIT
# `exec` below keeps this script's process id, so this watcher stops the sandbox when the client server ends.
( while kill -0 $$ 2>/dev/null; do sleep 1; done; kill "$sandbox_pid" 2>/dev/null || true ) &

for _ in $(seq 1 60); do
  if node -e "fetch('http://127.0.0.1:8787/v1/geo/countries').then((r) => process.exit(r.ok ? 0 : 1), () => process.exit(1))"; then
    break
  fi
  kill -0 "$sandbox_pid" 2>/dev/null || { echo "The sandbox did not start." >&2; exit 1; }
  sleep 0.5
done

# --- Desktop host ---------------------------------------------------------------------------
# Opens the Tawindo window around the client just built. Without a display (a bare server or
# CI) the client is served to a browser instead.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  TAWINDO_SKIP_CLIENT_BUILD=1 exec bash scripts/run-host.sh
fi
echo "No display: serving the client at http://127.0.0.1:4173 instead of opening the window."
exec npx vite preview --config client/vite.config.ts
