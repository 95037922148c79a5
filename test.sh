#!/usr/bin/env bash
# Installs what is missing, builds the test build (ASan + UBSan) and runs every
# test through CTest, inside a private D-Bus session with a real Secret Service.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
# The C++ is laid out as .clang-format says (a second or two).
tools/check-format.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMAVELO_SANITIZE=ON -DMAVELO_BENCH=ON
cmake --build build/test
# The end-to-end tests run a few at a time beside the others (see tests/e2e/CMakeLists.txt).
tools/with-secret-service.sh ctest --test-dir build/test --output-on-failure -j "$(nproc)" \
    --resource-spec-file "$PWD/build/test/e2e-resources.json" "$@"
# The sheet importer's fuzz targets (clang, libFuzzer), about 30 s each.
fuzz/run.sh 30
