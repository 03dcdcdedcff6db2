#!/usr/bin/env bash
# End-to-end test of the counter till in the real desktop host, printing to a TCP listener.
# Builds the client and a private copy of the host against a sandbox on its own port (the first
# host build compiles everything; later runs only embed the new client), then runs the test in
# a private X server and D-Bus session under the shared browser-test lock.
set -euo pipefail
cd "$(dirname "$0")/.."

port="${TAWINDO_COUNTER_E2E_PORT:-8797}"
out="build/counter-e2e"
api="http://127.0.0.1:${port}/v1"

TAWINDO_API_BASE_URL="$api" npx vite build --config client/vite.config.ts \
  --outDir "../${out}/client" --emptyOutDir --logLevel warn
cmake -S host -B "${out}/host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAWINDO_CLIENT_DIST="${PWD}/${out}/client" -DTAWINDO_API_BASE_URL="$api" \
  -DTAWINDO_BUILD_TESTS=OFF >/dev/null
ninja -C "${out}/host" tawindo-desktop

PYTHONDONTWRITEBYTECODE=1 flock /tmp/tawindo-e2e.lock \
  xvfb-run -a -s "-screen 0 1600x1000x24" \
  dbus-run-session -- python3 host/tests/e2e/counter_till_e2e_test.py \
  "${out}/host/tawindo-desktop" "$port"
