#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring
# Secret Service, under a throwaway HOME so no real keyring is touched.
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: $0 command [args...]" >&2; exit 2; }
export MAVELO_KEYRING_HOME
MAVELO_KEYRING_HOME=$(mktemp -d)
trap 'rm -rf "$MAVELO_KEYRING_HOME"' EXIT
exec dbus-run-session -- bash -c '
    export HOME="$MAVELO_KEYRING_HOME" XDG_DATA_HOME="$MAVELO_KEYRING_HOME/data" XDG_CONFIG_HOME="$MAVELO_KEYRING_HOME/config"
    mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
    eval "$(printf throwaway | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    "$@"' bash "$@"
