#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

// The one failure the service client throws of its own making.
//
// `message` is the user-facing text (it may be empty when the service sent an
// empty "error" text); models show it through textFor, which gives an empty
// one the action's own failure text. `statusCode` is the HTTP status
// of a reply outside 200-299 (0 for a reply that was not HTTP) and absent for
// every other failure: an invalid address, a transport failure or timeout, or
// a failure the client raises itself about a reply's content.
class BackendError : public std::exception
{
public:
    explicit BackendError(QString message, std::optional<int> statusCode = std::nullopt);

    // The message as UTF-8.
    const char *what() const noexcept override;

    // The text a person sees when a service action fails: the BackendError's
    // message without spaces or line breaks at either end, or `fallback` (the
    // action's own failure text) when that leaves nothing or the failure is
    // of another kind. A failure is never silent.
    static QString textFor(const std::exception_ptr &error, const QString &fallback);

    QString message;
    std::optional<int> statusCode;

private:
    QByteArray m_what;
};
