#pragma once

#include "service/Outcome.h"

// Runs a service call to its end in a local event loop. QCoro 0.8's waitFor
// never returns when the task throws, so the failure is settled inside a
// coroutine first.
template<typename T>
Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}
