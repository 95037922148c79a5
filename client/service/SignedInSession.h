#pragma once

#include "service/AuthStore.h"
#include "service/BackendClient.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The seller's session while the client runs: the one place that knows whether
// someone is signed in. Its token is read from the session file once, when the
// object is made (the launch), replaced by a sign-in and cleared by a sign-out;
// both keep the session file in step. Features never read the token: they ask
// for a client bound to it. The shell makes one and hands it to every page.
class SignedInSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the shell hands out its one session")
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)

public:
    // Reads the session file's token (none when there is no file).
    explicit SignedInSession(QObject *parent = nullptr);

    bool signedIn() const { return !m_token.isEmpty(); }

    // Stores what a sign-in granted in the session file and holds its token.
    void signIn(const QString &token, const QString &expiresAt, const QJsonValue &user = QJsonValue());
    // Forgets the session and removes the session file.
    void signOut();

    // A client of the service root as it is now (BackendClient()) bound to
    // the session's token; nothing when no one is signed in.
    std::optional<BackendClient> client() const;

signals:
    void signedInChanged();

private:
    void setToken(const QString &token);

    AuthStore m_store;
    QString m_token;
};
