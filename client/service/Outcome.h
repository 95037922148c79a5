#pragma once

#include "service/BackendError.h"

#include <QCoroTask>

#include <exception>
#include <optional>

// The outcome of one awaited service call: its value, or what it failed with.
// Awaiting settle(call) instead of the call keeps a failure as a value, so the
// caller deals with it after its own checks (is the model still there, is the
// run still current) instead of in a catch block.
//
// Hand settle a call or a named task, never a `?:` of two calls: GCC 12
// destroys the task such a conditional makes inside a co_await twice.
template<typename T>
struct Outcome
{
    std::optional<T> value;
    // The service's own failure, when the call failed with one.
    std::optional<BackendError> error;
    // Whatever the call failed with (a BackendError included); null when it succeeded.
    std::exception_ptr failure;

    // The text a person sees when the call failed: the service's message, or
    // `actionFailure` (the action's own failure text) when that message is
    // empty or the failure is of another kind.
    QString failureText(const QString &actionFailure) const { return BackendError::textFor(failure, actionFailure); }
    // Why the call failed in the service's words (or the transport's, "网络请求失败：…"):
    // its BackendError's message; empty when it gave none or failed otherwise.
    QString reason() const { return BackendError::textFor(failure, QString()); }
};

template<typename T>
QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const BackendError &error) {
        outcome.error = error;
        outcome.failure = std::current_exception();
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}
