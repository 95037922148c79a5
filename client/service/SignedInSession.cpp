/*
 * Updates the session file before the held token, so signedInChanged comes after both.
 */
#include "service/SignedInSession.h"

// Reads through m_store, which must stay declared before m_token.
SignedInSession::SignedInSession(QObject *parent) : QObject(parent), m_token(m_store.token()) { }

void SignedInSession::signIn(const QString &token, const QString &expiresAt, const QJsonValue &user)
{
    m_store.write(token, expiresAt, user);
    setToken(token);
}

void SignedInSession::signOut()
{
    m_store.clear();
    setToken(QString());
}

std::optional<BackendClient> SignedInSession::client() const
{
    if (m_token.isEmpty())
        return std::nullopt;
    return BackendClient().withToken(m_token);
}

void SignedInSession::setToken(const QString &token)
{
    const bool was = signedIn();
    m_token = token;
    // Swapping one non-empty token for another emits nothing.
    if (signedIn() != was)
        emit signedInChanged();
}
