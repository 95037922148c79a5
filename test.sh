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

# Every build and test run below is a job in a process group of its own, and
# ends with this script: on Ctrl-C, SIGTERM or SIGHUP the script stops them
# all at once, whatever it was waiting for, and a job whose script was killed
# outright (SIGKILL to its process group, as a CI runner may send) stops itself
# within a second. Two of them run beside the build: the fuzz targets' clang
# build, and the end-to-end scripts, the suite's longest chain, which need only
# the client and the stand-in service and so start as soon as those two are
# built.
started=()
stop_jobs() {
    local pid
    for pid in "${started[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap stop_jobs EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# start <command...>: runs the command as such a job; its process group is $!.
start() {
    set -m
    (
        "$@" &
        job=$!
        while kill -0 $$ 2>/dev/null && kill -0 "$job" 2>/dev/null; do sleep 1; done
        kill -0 $$ 2>/dev/null || kill -- "-$BASHPID"
        wait "$job"
    ) &
    set +m
    started+=("$!")
}

start fuzz/run.sh --build-only >build/fuzz-build.log 2>&1
fuzz=$!
start cmake --build build/test --target mavelo-ai stand-in-service
wait $!
# The scripts run from their own folder of the build (tests/e2e), so their
# CTest records stay apart from the other run's; it leaves them out (-LE e2e).
start tools/with-secret-service.sh ctest --test-dir build/test/tests/e2e --output-on-failure -j "$(nproc)" \
    --resource-spec-file "$PWD/build/test/e2e-resources.json" "$@" >build/test/e2e-tests.log 2>&1
e2e=$!

start cmake --build build/test
wait $!
status=0
start tools/with-secret-service.sh ctest --test-dir build/test --output-on-failure -j "$(nproc)" -LE e2e \
    --resource-spec-file "$PWD/build/test/e2e-resources.json" "$@"
wait $! || status=$?
echo "== End-to-end tests (build/test/e2e-tests.log)"
wait "$e2e" || status=1
cat build/test/e2e-tests.log
[[ $status -eq 0 ]] || exit "$status"
# The sheet importer's fuzz targets (clang, libFuzzer), about 30 s each.
wait "$fuzz" || { cat build/fuzz-build.log; exit 1; }
start fuzz/run.sh 30
wait $!
