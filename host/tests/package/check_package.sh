#!/usr/bin/env bash
# Checks the Debian package: its control fields, and, unpacked into a throwaway root, that the
# program, the menu entry with the tawindo scheme handler and the icons land where the desktop
# looks for them.
# Usage: check_package.sh PACKAGE.deb
set -euo pipefail
deb=$1
root=$(mktemp -d /tmp/tawindo-package.XXXXXX)
trap 'rm -rf "$root"' EXIT

fail() {
  echo "not ok - $*" >&2
  exit 1
}
field() { dpkg-deb -f "$deb" "$1"; }

[ "$(field Package)" = tawindo-desktop ] || fail "package name $(field Package)"
[ "$(field Version)" = 3.2.7 ] || fail "version $(field Version)"
field Depends | grep -q 'libwebkitgtk-6.0' || fail "no dependency on the web view: $(field Depends)"
field Depends | grep -q 'libcups2' || fail "no dependency on CUPS: $(field Depends)"
field Depends | grep -q 'libsecret-1-0' || fail "no dependency on libsecret: $(field Depends)"
echo "ok - control fields"

dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/bin/tawindo-desktop" ] || fail "no executable /usr/bin/tawindo-desktop"
entry="$root/usr/share/applications/com.tawindo.desktop.desktop"
[ -f "$entry" ] || fail "no desktop entry in /usr/share/applications"
for line in 'Exec="/usr/bin/tawindo-desktop" %u' 'MimeType=x-scheme-handler/tawindo;' \
  'StartupWMClass=com.tawindo.desktop' 'Icon=com.tawindo.desktop'; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks: $line"
done
for size in 32x32 128x128 256x256; do
  icon="$root/usr/share/icons/hicolor/$size/apps/com.tawindo.desktop.png"
  [ -f "$icon" ] || fail "no $size icon"
  file -b "$icon" | grep -q "PNG image data, ${size/x/ x }" || fail "$size icon is $(file -b "$icon")"
done
unexpected=$(cd "$root" && find . -type f | grep -v -E '^\./usr/(bin/tawindo-desktop|share/applications/com\.tawindo\.desktop\.desktop|share/icons/hicolor/[0-9x]+/apps/com\.tawindo\.desktop\.png)$' || true)
[ -z "$unexpected" ] || fail "unexpected files in the package: $unexpected"
echo "ok - files in their system locations"

# The desktop's own lookup (GIO, as a launcher or a browser uses it) must find the program as
# the handler of the scheme once the package's share folder is among the data folders. GIO
# drops an entry whose program does not exist, so in this throwaway root the entry's Exec is
# pointed at the unpacked program.
sed -i "s|^Exec=\"/usr/bin/|Exec=\"$root/usr/bin/|" "$entry"
home="$root/home"
mkdir -p "$home/data" "$home/config"
gio_in_root() {
  env -i PATH="$PATH" HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_DIRS="$root/usr/share" gio "$@" 2>&1
}
# Making it the default fails unless GIO finds the entry by its id; the answer then lists the
# applications registered for the scheme by their MimeType.
gio_in_root mime x-scheme-handler/tawindo com.tawindo.desktop.desktop >/dev/null ||
  fail "GIO finds no entry com.tawindo.desktop.desktop"
handlers=$(gio_in_root mime x-scheme-handler/tawindo || true)
sed -n '/^Registered applications:/,/^Recommended/p' <<<"$handlers" | grep -q 'com.tawindo.desktop.desktop' ||
  fail "the entry is not registered for the tawindo scheme: $handlers"
echo "ok - the tawindo scheme handler is found from the installed entry"
