#!/usr/bin/env bash
# Builds the sheet importer's fuzz targets with clang and runs each of them for
# the given number of seconds (30 by default), all three at once. Fails when
# any target finds a crash, a sanitizer report, a leak, a broken check or a hang.
#   fuzz/run.sh [seconds]
#   fuzz/run.sh --build-only    (builds them and runs nothing)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
build=build/fuzz

CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4
[[ "$seconds" != --build-only ]] || exit 0
rm -rf "$build/seeds"
"$build/make_seeds" "$build/seeds"
mkdir -p "$build/findings"

pids=()
for target in zip sheet text; do
    mkdir -p "$build/corpus/$target"
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -max_len=65536 -dict="fuzz/$target.dict" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" \
        "$build/corpus/$target" "$build/seeds/$target" >"$build/$target.log" 2>&1 &
    pids+=("$!")
done

status=0
targets=(zip sheet text)
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz_${targets[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/${targets[$i]}.log" | grep -o '[0-9]*$') runs, no findings"
    else
        status=1
        echo "fuzz_${targets[$i]}: FINDING (input saved under $build/findings/)"
        tail -n 60 "$build/${targets[$i]}.log"
    fi
done
exit "$status"
