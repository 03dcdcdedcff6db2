#!/usr/bin/env bash
# The counter till through power cuts: the real program and the sandbox killed at random
# moments (a fixed list of seeds, a few minutes at most).
#
# Needs a program that carries the current client, built for the sandbox on the given port:
#   TAWINDO_POWER_CUT_E2E_BINARY=host/build/tawindo-desktop TAWINDO_POWER_CUT_E2E_PORT=8787 \
#     scripts/test-till-power-cut-e2e.sh [--measure]
# The test runs in a private X server and D-Bus session under the shared browser-test lock,
# since it starts a sandbox on that port.
set -euo pipefail
cd "$(dirname "$0")/.."

port="${TAWINDO_POWER_CUT_E2E_PORT:-8787}"
binary="${TAWINDO_POWER_CUT_E2E_BINARY:-host/build/tawindo-desktop}"

unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export GTK_A11Y=none NO_AT_BRIDGE=1
flock /tmp/tawindo-e2e.lock \
  timeout --kill-after=10 420 dbus-run-session -- \
  xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24 -nolisten tcp" \
  python3 -B host/tests/e2e/till_power_cut_e2e_test.py "$binary" "$port" "$@" \
  2> >(grep -v -E 'dbus-daemon|SpiRegistry|RemoteInspector failed to connect' >&2)
