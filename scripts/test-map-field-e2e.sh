#!/usr/bin/env bash
# End-to-end test in the real desktop host of the parcel map's tiles and the picture policy, a
# status clip played by the web view, and a field agent's pickup, all against the sandbox.
#
# It builds the client and a private copy of the host for a sandbox and a tile server on their own
# ports (the first host build compiles everything; later runs only embed the new client):
#   scripts/test-map-field-e2e.sh
#   TAWINDO_MAP_E2E_PORT=8819 TAWINDO_MAP_E2E_TILE_PORT=4319 scripts/test-map-field-e2e.sh
# The test runs in a private X server and D-Bus session under the shared browser-test lock, since
# it starts a sandbox on that port; run it by hand under `flock /tmp/tawindo-host.lock`.
set -euo pipefail
cd "$(dirname "$0")/.."

port="${TAWINDO_MAP_E2E_PORT:-8798}"
tile_port="${TAWINDO_MAP_E2E_TILE_PORT:-8799}"
out="${TAWINDO_MAP_E2E_BUILD:-build/map-field-e2e}"
api="http://127.0.0.1:${port}/v1"
tiles="http://127.0.0.1:${tile_port}/tiles/{z}/{x}/{y}.png"

TAWINDO_API_BASE_URL="$api" TAWINDO_MAP_TILE_URL="$tiles" npx vite build \
  --config client/vite.config.ts --outDir "../${out}/client" --emptyOutDir --logLevel warn
cmake -S host -B "${out}/host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAWINDO_CLIENT_DIST="${PWD}/${out}/client" -DTAWINDO_API_BASE_URL="$api" \
  -DTAWINDO_MAP_TILE_URL="$tiles" -DTAWINDO_BUILD_TESTS=OFF -DTAWINDO_ALLOW_AUTOMATION=ON >/dev/null
cmake --build "${out}/host" -j2 --target tawindo-desktop

# Nothing of the user's desktop may leak in: its own bus, its own display.
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export GTK_A11Y=none NO_AT_BRIDGE=1
flock /tmp/tawindo-e2e.lock \
  timeout --kill-after=10 600 dbus-run-session -- \
  xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24 -nolisten tcp" \
  python3 -B host/tests/e2e/map_and_field_e2e_test.py "${out}/host/tawindo-desktop" "$port" "$tile_port" \
  2> >(grep -v -E 'dbus-daemon|SpiRegistry|RemoteInspector failed to connect' >&2)
