#!/usr/bin/env bash
# Installs what is missing, builds the test build (ASan + UBSan) and runs every
# test through CTest, inside a private D-Bus session with a real Secret Service.
# Arguments go to both CTest runs (e.g. -R tst_postertool).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
# The C++ is laid out as .clang-format says (a second or two).
tools/check-format.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMAVELO_SANITIZE=ON -DMAVELO_BENCH=ON

# Two jobs run beside the build, each in a process group of its own, stopped
# if this script ends before them: the fuzz targets' clang build, and the
# end-to-end scripts, the suite's longest chain, which need only the client and
# the stand-in service and so start as soon as those two are built.
beside=()
stop_beside() {
    local pid
    for pid in "${beside[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap stop_beside EXIT
set -m
fuzz/run.sh --build-only >build/fuzz-build.log 2>&1 &
beside+=("$!")
set +m
cmake --build build/test --target mavelo-ai stand-in-service
# The scripts run from their own folder of the build (tests/e2e), so their
# CTest records stay apart from the other run's; it leaves them out (-LE e2e).
set -m
tools/with-secret-service.sh ctest --test-dir build/test/tests/e2e --output-on-failure -j "$(nproc)" \
    --resource-spec-file "$PWD/build/test/e2e-resources.json" "$@" >build/test/e2e-tests.log 2>&1 &
e2e=$!
beside+=("$e2e")
set +m

cmake --build build/test
status=0
tools/with-secret-service.sh ctest --test-dir build/test --output-on-failure -j "$(nproc)" -LE e2e \
    --resource-spec-file "$PWD/build/test/e2e-resources.json" "$@" || status=$?
echo "== End-to-end tests (build/test/e2e-tests.log)"
wait "$e2e" || status=1
cat build/test/e2e-tests.log
[[ $status -eq 0 ]] || exit "$status"
# The sheet importer's fuzz targets (clang, libFuzzer), about 30 s each.
wait "${beside[0]}" || { cat build/fuzz-build.log; exit 1; }
fuzz/run.sh 30
