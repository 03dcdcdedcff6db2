#!/usr/bin/env bash
# Runs a test program against a secret service of its own, never the user's:
#   keyring     a private session bus with GNOME Keyring unlocked on a fresh login keyring
#   no-keyring  a private session bus whose keyring daemon has no keyring at all
#   no-bus      no session bus to reach
# Usage: with_secret_service.sh MODE PROGRAM [ARGUMENTS...]
set -euo pipefail
mode=$1
shift
home=$(mktemp -d /tmp/tawindo-secrets.XXXXXX)
trap 'rm -rf "$home"' EXIT
chmod 0700 "$home"
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY

case $mode in
  no-bus)
    DBUS_SESSION_BUS_ADDRESS=unix:path=$home/no-bus exec "$@"
    ;;
  keyring | no-keyring)
    # The daemon is started here so that the bus never starts one of its own; the fixed
    # password unlocks (and so creates) the login keyring.
    exec dbus-run-session -- bash -c '
      if [ "$0" = keyring ]; then
        printf %s tawindo-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
      else
        gnome-keyring-daemon --start --components=secrets >/dev/null
      fi
      shift_args=("$@")
      exec "${shift_args[@]}"' "$mode" "$@" 2> >(grep -v "dbus-daemon" >&2)
    ;;
  *)
    echo "unknown mode: $mode" >&2
    exit 2
    ;;
esac
