#!/usr/bin/env bash
# The desktop host's tests: format check, build, unit tests (with a CUPS scheduler of their own
# for the print queue tests), then the end-to-end test of the real program under Xvfb in a
# private D-Bus session.
set -euo pipefail
cd "$(dirname "$0")/.."

build=host/build
generator=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$build/Makefile" ] && generator=(-G Ninja)

echo "== host: format check"
find host/src host/tests host/tools -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror

echo "== host: Release build (warnings are errors here)"
cmake -S host -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DTAWINDO_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DTAWINDO_BUILD_TESTS=ON -DTAWINDO_ALLOW_AUTOMATION=ON >/dev/null
cmake --build "$build" -j2

work=$(mktemp -d /tmp/tawindo-host-test.XXXXXX)
# The scheduler's backends run as the lp user and must reach the spooled files.
chmod 0755 "$work"
# shellcheck source=../host/tests/platform/cups/private_cupsd.sh
source host/tests/platform/cups/private_cupsd.sh
cleanup() {
  stop_private_cupsd
  rm -rf "$work"
}
trap cleanup EXIT

echo "== host: unit tests"
start_private_cupsd "$work/cups"
ctest --test-dir "$build" --output-on-failure -j2 --timeout 120
stop_private_cupsd

echo "== host: Debian package"
rm -f "$build"/tawindo-desktop_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
bash host/tests/package/check_package.sh "$build"/tawindo-desktop_*.deb

echo "== host: end-to-end test"
# Nothing of the user's desktop may leak in: its own bus, its own display.
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export GTK_A11Y=none NO_AT_BRIDGE=1
timeout --kill-after=10 600 dbus-run-session -- \
  xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24 -nolisten tcp" \
  python3 host/tests/e2e/host_e2e_test.py "$build/tawindo-desktop" "$build/tests/tawindo-storage-probe" \
  2> >(grep -v -E 'dbus-daemon|SpiRegistry|RemoteInspector failed to connect' >&2)

echo "== host: client links end-to-end test"
# These checks follow links into the client, so the program must carry the current client: build
# it and embed it again (only the embedding and the final link run again).
npm run build --silent >/dev/null
cmake --build "$build" -j2 --target tawindo-desktop >/dev/null
timeout --kill-after=10 300 dbus-run-session -- \
  xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24 -nolisten tcp" \
  python3 -B host/tests/e2e/client_links_e2e_test.py "$build/tawindo-desktop" \
  2> >(grep -v -E 'dbus-daemon|SpiRegistry|RemoteInspector failed to connect' >&2)

echo "== host: counter till end-to-end test"
# The program just built carries the current client, built for the sandbox on the default port.
TAWINDO_COUNTER_E2E_BINARY="$build/tawindo-desktop" TAWINDO_COUNTER_E2E_PORT=8787 \
  bash scripts/test-counter-till-e2e.sh

echo "== host: till power-cut end-to-end test"
# The program and the sandbox killed at random moments (fixed seeds, a few minutes at most).
TAWINDO_POWER_CUT_E2E_BINARY="$build/tawindo-desktop" TAWINDO_POWER_CUT_E2E_PORT=8787 \
  bash scripts/test-till-power-cut-e2e.sh

echo "== host: map, status clip and field agent end-to-end test"
# A private build: its client is built for a sandbox and a tile server on ports of its own.
bash scripts/test-map-field-e2e.sh
