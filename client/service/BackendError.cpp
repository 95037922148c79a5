#include "service/BackendError.h"

BackendError::BackendError(QString message, std::optional<int> statusCode)
    : message(std::move(message))
    , statusCode(statusCode)
    , m_what(this->message.toUtf8())
{
}

const char *BackendError::what() const noexcept
{
    return m_what.constData();
}
