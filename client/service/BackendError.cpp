/*
 * Carries a failure's text and optional status, and turns a caught exception into words to show.
 */
#include "service/BackendError.h"

// m_what converts this->message, the member, because the parameter of that name has been moved
// from; message must stay declared before m_what.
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

QString BackendError::textFor(const std::exception_ptr &error, const QString &fallback)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const BackendError &backendError) {
        // Spaces and line breaks alone say nothing.
        const QString said = backendError.message.trimmed();
        if (!said.isEmpty())
            return said;
    } catch (...) {
    }
    return fallback;
}
