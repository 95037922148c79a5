#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring
# Secret Service, under a throwaway HOME so no real keyring is touched.
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: $0 command [args...]" >&2; exit 2; }
export MAVELO_KEYRING_HOME
MAVELO_KEYRING_HOME=$(mktemp -d)
trap 'rm -rf "$MAVELO_KEYRING_HOME"' EXIT
# The session's own runtime folder, as a login session has: the services its
# bus starts put their sockets there (the accessibility bus, which the
# end-to-end tests read the client's controls on, would otherwise take a path
# under ~/.cache that every session of the user shares, and a second session
# would take it over from the first).
export XDG_RUNTIME_DIR="$MAVELO_KEYRING_HOME/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A child, not exec: the trap above removes the throwaway HOME once it ends.
dbus-run-session -- bash -c '
    export HOME="$MAVELO_KEYRING_HOME" XDG_DATA_HOME="$MAVELO_KEYRING_HOME/data" XDG_CONFIG_HOME="$MAVELO_KEYRING_HOME/config"
    mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
    eval "$(printf throwaway | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    "$@"' bash "$@"
