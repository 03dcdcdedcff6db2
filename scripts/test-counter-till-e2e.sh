#!/usr/bin/env bash
# End-to-end test of the counter till in the real desktop host, printing to a TCP listener.
#
# By default it builds the client and a private copy of the host against a sandbox on its own
# port (the first host build compiles everything; later runs only embed the new client). To run
# it against a program that already carries the current client, name it and the sandbox port
# that client was built for:
#   TAWINDO_COUNTER_E2E_BINARY=host/build/tawindo-desktop TAWINDO_COUNTER_E2E_PORT=8787 \
#     scripts/test-counter-till-e2e.sh
# The test runs in a private X server and D-Bus session under the shared browser-test lock,
# since it starts a sandbox on that port.
set -euo pipefail
cd "$(dirname "$0")/.."

port="${TAWINDO_COUNTER_E2E_PORT:-8797}"
binary="${TAWINDO_COUNTER_E2E_BINARY:-}"

if [ -z "$binary" ]; then
  out="build/counter-e2e"
  api="http://127.0.0.1:${port}/v1"
  TAWINDO_API_BASE_URL="$api" npx vite build --config client/vite.config.ts \
    --outDir "../${out}/client" --emptyOutDir --logLevel warn
  cmake -S host -B "${out}/host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAWINDO_CLIENT_DIST="${PWD}/${out}/client" -DTAWINDO_API_BASE_URL="$api" \
    -DTAWINDO_BUILD_TESTS=OFF -DTAWINDO_ALLOW_AUTOMATION=ON >/dev/null
  cmake --build "${out}/host" -j2 --target tawindo-desktop
  binary="${out}/host/tawindo-desktop"
fi

# Nothing of the user's desktop may leak in: its own bus, its own display.
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export GTK_A11Y=none NO_AT_BRIDGE=1
flock /tmp/tawindo-e2e.lock \
  timeout --kill-after=10 600 dbus-run-session -- \
  xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24 -nolisten tcp" \
  python3 -B host/tests/e2e/counter_till_e2e_test.py "$binary" "$port" \
  2> >(grep -v -E 'dbus-daemon|SpiRegistry|RemoteInspector failed to connect' >&2)
