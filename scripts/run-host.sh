#!/usr/bin/env bash
# Builds the client and the desktop host, then opens the Tawindo window. Arguments go to the
# program (for example a tawindo:// link). The API base URL is TAWINDO_API_BASE_URL, the same
# setting the client is built with (default http://127.0.0.1:8787/v1).
# TAWINDO_SKIP_CLIENT_BUILD=1 embeds client/dist as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

export TAWINDO_API_BASE_URL="${TAWINDO_API_BASE_URL:-http://127.0.0.1:8787/v1}"
# Map tiles: the public OpenStreetMap server unless named (scripts/run.sh names the sandbox's).
export TAWINDO_MAP_TILE_URL="${TAWINDO_MAP_TILE_URL:-https://tile.openstreetmap.org/{z}/{x}/{y}.png}"
if [ "${TAWINDO_SKIP_CLIENT_BUILD:-0}" != 1 ]; then
  npm run build
fi

build=host/build
generator=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$build/Makefile" ] && generator=(-G Ninja)
cmake -S host -B "$build" "${generator[@]}" -DTAWINDO_API_BASE_URL="$TAWINDO_API_BASE_URL" \
  -DTAWINDO_MAP_TILE_URL="$TAWINDO_MAP_TILE_URL" >/dev/null
cmake --build "$build" -j2 --target tawindo-desktop

exec "$build/tawindo-desktop" "$@"
