#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian 12 machine, skipping what is there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build clang-format
  libgtk-4-dev libwebkitgtk-6.0-dev libcups2-dev libbrotli-dev libgtest-dev googletest nlohmann-json3-dev
  # The desktop's secret store for the chat keys; its tests run against a private GNOME Keyring.
  libsecret-1-dev gnome-keyring
  cups cups-bsd xvfb xauth dbus dbus-x11 webkit2gtk-driver x11-utils
  # The Windows back end: cross-built with mingw-w64, its tests run under wine.
  mingw-w64 wine wine64
  chromium python3 procps file
  # The client's texts use emoji (category icons, flags); without this font they show as boxes.
  fonts-noto-color-emoji
  # Status clips: the sandbox draws its WebM clips with gst-launch-1.0 at seed time, and the web
  # view plays them through GStreamer (WebM/VP8 from the good plugins, its GL video path and the
  # bad plugins it recommends).
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-gl
  gstreamer1.0-plugins-bad
)
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages, exactly as locked.
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
