// The smoke run of a benchmark. With MAVELO_BENCH_SMOKE=1 in the environment
// (as CTest runs every benchmark in the test build) each part runs once at its
// smallest size and makes its checks (a crash or a failed check ends the run
// with a non-zero status), and no time or memory is judged: a test suite runs
// on a shared, busy machine, often under the sanitizers. Child processes
// inherit the setting with the environment.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

namespace BenchSmoke {

inline bool on()
{
    static const bool smoke = qEnvironmentVariableIntValue("MAVELO_BENCH_SMOKE") != 0;
    return smoke;
}

// The full run's figure, or the smoke run's.
template<typename T>
T pick(T full, T smoke)
{
    return on() ? smoke : full;
}

// A goal's verdict: "met" or "NOT met"; a smoke run judges none.
inline const char *verdict(bool met)
{
    if (on())
        return "not judged in a smoke run";
    return met ? "met" : "NOT met";
}

// A check: when it fails, says what failed on stderr. The caller ends the run
// with a non-zero status.
inline bool check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::fflush(stderr);
    }
    return holds;
}

} // namespace BenchSmoke
