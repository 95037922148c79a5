#!/usr/bin/env bash
# Runs ./test.sh in a folder laid out as the repository, with stand-ins for
# cmake, ctest and the scripts it calls, which record their arguments, leave a
# mark when they start and fail or hang on demand. Each case checks the exit
# status, the output and that no process the script started is left.
#   check-test-script.sh <path of test.sh>
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }

mkdir -p "$work/bin" "$work/repo/tools" "$work/repo/fuzz"
cp "$script" "$work/repo/test.sh"
# A stage: records its arguments and does what STAGE_<name> says: ends well,
# fails, or hangs in a program that marks it started.
cat >"$work/bin/stage" <<'STAGE'
#!/usr/bin/env bash
name=$1; shift
echo "$name $*" >>"$FAKE_DIR/calls"
# The program: it dies of SIGINT as a compiler or an X server does, and marks
# the stage started once it would.
child() { python3 -c 'import signal, sys, time; signal.signal(signal.SIGINT, signal.SIG_DFL); open(sys.argv[1], "w").close(); time.sleep(1000)' "$FAKE_DIR/started-$name"; }
var="STAGE_$name"
case ${!var:-ok} in
    ok) echo "$name output"; touch "$FAKE_DIR/ended-$name" ;;
    fail) echo "$name output"; exit 3 ;;
    hang) child ;;
esac
STAGE
cat >"$work/bin/cmake" <<'CMAKE'
#!/usr/bin/env bash
case "$*" in
    -S*) exit 0 ;;
    *build/fuzz*) exec stage fuzzbuild "$@" ;;
    *--target*) exec stage client "$@" ;;
    *) exec stage rest "$@" ;;
esac
CMAKE
cat >"$work/bin/ctest" <<'CTEST'
#!/usr/bin/env bash
if [[ " $* " == *" -LE e2e "* ]]; then exec stage unit "$@"; else exec stage e2e "$@"; fi
CTEST
printf '#!/bin/sh\nexit 0\n' >"$work/repo/tools/install-deps.sh"
cp "$work/repo/tools/install-deps.sh" "$work/repo/tools/check-format.sh"
printf '#!/bin/sh\nexec "$@"\n' >"$work/repo/tools/with-secret-service.sh"
cat >"$work/repo/fuzz/run.sh" <<'FUZZ'
#!/usr/bin/env bash
if [[ $1 == --build-only ]]; then exec cmake --build build/fuzz; fi
exec stage fuzzrun "$@"
FUZZ
chmod +x "$work"/bin/* "$work"/repo/tools/* "$work"/repo/fuzz/run.sh "$work/repo/test.sh"

# What is left of a case: every process whose command line names the scratch
# folder (the script, its subshells, the stages and their children).
leftovers() { pgrep -a -f -- "$work/" || true; }
wait_for() { # <seconds> <command...>
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do ((SECONDS < deadline)) || return 1; sleep 0.1; done
}
no_leftovers() { [[ -z $(leftovers) ]]; }
ended() { ! kill -0 "$pid" 2>/dev/null; }

# run <case> <none | MARK:SIGNAL:WHOM: the signal to the script or its group once MARK (started-STAGE, ended-STAGE) is there> <expected status: 0 | nonzero> [STAGE_x=...]
run() {
    case=$1 act=$2 expect=$3; shift 3
    rm -rf "$work/repo/build" "$work/fake"; mkdir -p "$work/repo/build/test" "$work/fake"
    # A job of a terminal: a session of its own, SIGINT not ignored.
    env "$@" FAKE_DIR="$work/fake" PATH="$work/bin:$PATH" python3 -c '
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
os.execv(sys.argv[1], sys.argv[1:])' "$work/repo/test.sh" -R tst_x >"$work/out" 2>&1 &
    pid=$!
    if [[ $act != none ]]; then
        IFS=: read -r mark sig whom <<<"$act"
        wait_for 60 test -e "$work/fake/$mark" || fail "no $mark"
        if [[ $whom == group ]]; then kill -"$sig" -- "-$pid"; else kill -"$sig" "$pid"; fi
        wait_for 10 ended || fail "still running 10 s after SIG$sig"
    fi
    wait_for 120 ended || fail "did not end"
    kill -0 "$pid" 2>/dev/null && kill -9 -- "-$pid"
    wait "$pid" 2>/dev/null
    local status=$?
    if [[ $expect == 0 ]]; then
        [[ $status -eq 0 ]] || fail "exit status $status, expected 0"
    else
        [[ $status -ne 0 ]] || fail "exit status 0 after a failure"
    fi
    wait_for 10 no_leftovers || { fail "processes left:"; leftovers; }
    for p in $(pgrep -f -- "$work/"); do kill -9 "$p"; done
}

run all-pass none 0
grep -q "^e2e .*-R tst_x" "$work/fake/calls" || fail "the arguments do not reach the end-to-end run"
grep -q "^unit .*-R tst_x" "$work/fake/calls" || fail "the arguments do not reach the other run"
grep -q "^fuzzrun" "$work/fake/calls" || fail "the fuzzers did not run"

# A failure anywhere fails the script; the end-to-end log is printed whatever the other run did.
for failing in client rest unit e2e fuzzbuild; do
    run "$failing-fails" none nonzero "STAGE_$failing=fail"
done
run unit-fails none nonzero STAGE_unit=fail
grep -q "e2e output" "$work/out" || fail "the end-to-end log was not printed after the unit run failed"

# Ctrl-C, SIGTERM to the script, or the whole group killed, at each place the script waits.
for sig in INT:group TERM:script KILL:group; do
    run "client-build-${sig%:*}" "started-client:$sig" nonzero STAGE_client=hang
    run "rest-build-${sig%:*}" "started-rest:$sig" nonzero STAGE_rest=hang STAGE_e2e=hang
    run "unit-run-${sig%:*}" "started-unit:$sig" nonzero STAGE_unit=hang STAGE_e2e=hang
    run "e2e-wait-${sig%:*}" "ended-unit:$sig" nonzero STAGE_e2e=hang
    run "fuzz-build-wait-${sig%:*}" "ended-e2e:$sig" nonzero STAGE_fuzzbuild=hang
done

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "all cases passed"
