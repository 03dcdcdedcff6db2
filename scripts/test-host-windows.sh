#!/usr/bin/env bash
# The Windows build of the host: cross-builds the portable core, the Windows back ends and their
# tests with mingw-w64 (warnings are errors), then runs the tests under wine in a throwaway wine
# prefix (its first start costs about 25 s here), with a CUPS scheduler of its own whose raw
# queue wine's spooler offers as a Windows printer.
set -euo pipefail
cd "$(dirname "$0")/.."

build=host/build-windows
echo "== host (Windows): cross-build with mingw-w64"
cmake -S host/windows -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/host/windows/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTAWINDO_WERROR=ON >/dev/null
cmake --build "$build" -j2

work=$(mktemp -d /tmp/tawindo-wine.XXXXXX)
chmod 0755 "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko download prompts: the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
# shellcheck source=../host/tests/platform/cups/private_cupsd.sh
source host/tests/platform/cups/private_cupsd.sh
cleanup() {
  wineserver -k 2>/dev/null || true
  stop_private_cupsd
  rm -rf "$work"
}
trap cleanup EXIT
# Nothing of the user's desktop leaks in; the tests open no window.
unset DISPLAY WAYLAND_DISPLAY

start_private_cupsd "$work/cups"
export TAWINDO_WINDOWS_PRINTER="$TAWINDO_TEST_CUPS_QUEUE" TAWINDO_WINDOWS_PRINTER_SINK
TAWINDO_WINDOWS_PRINTER_SINK="Z:$(sed 's|/|\\|g' <<<"$TAWINDO_TEST_CUPS_OUTPUT")"

echo "== host (Windows): wine prefix"
start=$(date +%s)
timeout --kill-after=10 180 wine wineboot --init >/dev/null 2>&1
echo "created in $(($(date +%s) - start)) s"

echo "== host (Windows): tests under wine"
timeout --kill-after=10 300 wine "$build/tawindo_windows_tests.exe" --gtest_brief=1
