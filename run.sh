#!/usr/bin/env bash
# Installs what is missing, builds the release client and starts it.
#
#   ./run.sh [client arguments]            against the stand-in service on this machine
#   ./run.sh --service [client arguments]  against the built-in service host
#
# By default the stand-in service (tools/stand-in-service) is built too and
# started on a free loopback port; it stops when the client ends.
set -euo pipefail
cd "$(dirname "$0")"

useStandIn=1
if [[ ${1:-} == --service ]]; then
    useStandIn=0
    shift
fi

tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMAVELO_TESTS=OFF
if ((!useStandIn)); then
    cmake --build build/release --target mavelo-ai
    exec build/release/mavelo-ai "$@"
fi
cmake --build build/release --target mavelo-ai stand-in-service

work=$(mktemp -d)
standIn=
stopStandIn() {
    if [[ -n $standIn ]]; then
        kill "$standIn" 2>/dev/null || true
        wait "$standIn" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stopStandIn EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

QT_QPA_PLATFORM=offscreen build/release/stand-in-service --port 0 >"$work/stand-in.out" &
standIn=$!
root=
for _ in $(seq 1 100); do
    root=$(sed -n 's/^MAVELO_SERVICE_ROOT=//p' "$work/stand-in.out")
    [[ -n $root ]] && break
    kill -0 "$standIn" 2>/dev/null || break
    sleep 0.1
done
if [[ -z $root ]]; then
    echo "run.sh: the stand-in service did not start" >&2
    exit 1
fi

echo "映岚 AI runs against the stand-in service at $root (it stops with the client; ./run.sh --service uses the real service)." \
     "Sign in with the phone number 13800138000 and the SMS code 123456 (or the password mavelo123)."
status=0
MAVELO_SERVICE_ROOT=$root build/release/mavelo-ai "$@" || status=$?
exit "$status"
