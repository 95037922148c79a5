#!/usr/bin/env bash
# Installs what is missing, builds the release client and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMAVELO_TESTS=OFF
cmake --build build/release --target mavelo-ai
exec build/release/mavelo-ai "$@"
