#pragma once

#include "service/AuthStore.h"
#include "service/BackendClient.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The service client bound to a signed-in session: BackendClient's operations
// that need the seller's token, sent with the token of the session that handed
// it out. A plain value: copy it freely; a coroutine that holds one keeps using
// the token it was handed even after a sign-out.
class SessionClient
{
public:
    SessionClient(BackendClient backend, QString token)
        : m_backend(std::move(backend)), m_token(std::move(token)) {}

    const BackendClient &backend() const { return m_backend; }
    // The token's length: the one thing about it the client log may show.
    qsizetype tokenLength() const { return m_token.size(); }

    QCoro::Task<QJsonObject> me() const { return m_backend.me(m_token); }
    QCoro::Task<QJsonObject> generateImage(QJsonObject payload, double timeoutSeconds = 300) const
    {
        return m_backend.generateImage(std::move(payload), m_token, timeoutSeconds);
    }
    QCoro::Task<QJsonObject> generateImage(QByteArray payloadJson, double timeoutSeconds = 300) const
    {
        return m_backend.generateImage(std::move(payloadJson), m_token, timeoutSeconds);
    }
    QCoro::Task<QJsonObject> collectProductLink(QString url) const
    {
        return m_backend.collectProductLink(std::move(url), m_token);
    }
    QCoro::Task<QString> aiText(QString prompt) const { return m_backend.aiText(std::move(prompt), m_token); }
    QCoro::Task<VideoSubmission> submitVideo(QJsonObject payload) const
    {
        return m_backend.submitVideo(std::move(payload), m_token);
    }
    QCoro::Task<VideoStatus> videoStatus(QString taskId, QString reqKey, QString generationId) const
    {
        return m_backend.videoStatus(std::move(taskId), std::move(reqKey), std::move(generationId), m_token);
    }
    QCoro::Task<QJsonObject> createOrder(QString type, QString itemKey) const
    {
        return m_backend.createOrder(std::move(type), std::move(itemKey), m_token);
    }
    QCoro::Task<QJsonObject> orderStatus(QString id) const { return m_backend.orderStatus(std::move(id), m_token); }
    QCoro::Task<QJsonObject> cancelOrder(QString id) const { return m_backend.cancelOrder(std::move(id), m_token); }
    QCoro::Task<QJsonObject> payOrder(QString id) const { return m_backend.payOrder(std::move(id), m_token); }
    QCoro::Task<QJsonObject> billingSummary() const { return m_backend.billingSummary(m_token); }

private:
    BackendClient m_backend;
    QString m_token;
};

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
    // the session; nothing when no one is signed in.
    std::optional<SessionClient> client() const;

signals:
    void signedInChanged();

private:
    void setToken(const QString &token);

    AuthStore m_store;
    QString m_token;
};
