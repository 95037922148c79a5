#pragma once

#include "service/BackendError.h"

#include <QCoroTask>
#include <optional>

// The outcome of one awaited client call: its value or its BackendError.
template<typename T>
struct Outcome
{
    std::optional<T> value;
    std::optional<BackendError> error;
};

template<typename T>
QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const BackendError &error) {
        outcome.error = error;
    }
    co_return outcome;
}

// Runs a task to its end in a local event loop. QCoro 0.8's waitFor never
// returns when the task throws, so the error is caught inside a coroutine first.
template<typename T>
Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}
