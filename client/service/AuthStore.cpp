#include "service/AuthStore.h"

#include "core/AtomicFile.h"
#include "core/ClientLog.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QFile>
#include <QJsonDocument>
#include <qt6keychain/keychain.h>

#include <chrono>

namespace {

// Runs one keychain job to its end or until the timeout. The job is set up for
// the remembered sign-in item and never falls back to plain-text storage.
// Returns the finished job, owned by the caller, or nothing on a timeout (the
// job then deletes itself whenever it ends, or goes with the application).
template<typename Job>
QCoro::Task<std::unique_ptr<Job, QScopedPointerDeleteLater>> runKeychainJob(Job *job)
{
    std::unique_ptr<Job, QScopedPointerDeleteLater> owned(job);
    job->setParent(QCoreApplication::instance());
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(QString::fromLatin1(AuthStore::keychainAccount));

    // Listen before starting: a job without a usable backend ends inside start().
    auto finished = qCoro(job, &QKeychain::Job::finished, std::chrono::milliseconds(AuthStore::keychainTimeoutMs));
    job->start();
    const auto result = co_await std::move(finished);
    if (!result) {
        owned.release()->setAutoDelete(true);
        co_return std::unique_ptr<Job, QScopedPointerDeleteLater>();
    }
    co_return owned;
}

QCoro::Task<> deleteRememberedItem()
{
    co_await runKeychainJob(new QKeychain::DeletePasswordJob(QString::fromLatin1(AuthStore::keychainService)));
}

} // namespace

std::optional<QString> AuthStore::sessionFilePath()
{
    const auto folder = maveloSupportDirectory();
    if (!folder)
        return std::nullopt;
    return *folder + QString::fromUtf8("/backend-session.json");
}

std::optional<QJsonObject> AuthStore::read() const
{
    const auto path = sessionFilePath();
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

void AuthStore::write(const QString &token, const QString &expiresAt, const QJsonValue &user) const
{
    const auto path = sessionFilePath();
    if (!path)
        return;
    const QJsonObject session{
        {QString::fromUtf8("token"), token},
        {QString::fromUtf8("expiresAt"), expiresAt},
        {QString::fromUtf8("user"), user.isUndefined() ? QJsonValue(QJsonValue::Null) : user},
    };
    // The token is a secret: owner only, before a byte is written.
    AtomicFile::write(*path, QJsonDocument(session).toJson(QJsonDocument::Indented),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void AuthStore::clear() const
{
    if (const auto path = sessionFilePath())
        QFile::remove(*path);
}

QString AuthStore::token() const
{
    const auto session = read();
    if (!session)
        return {};
    const QJsonValue token = session->value(QLatin1String("token"));
    return token.isString() ? token.toString() : QString();
}

QCoro::Task<> AuthStore::saveRemembered(QString phone, QString password) const
{
    const QByteArray data =
        QJsonDocument(QJsonObject{{QString::fromUtf8("phone"), phone}, {QString::fromUtf8("password"), password}})
            .toJson(QJsonDocument::Compact);
    // One job: the Secret Service replaces an item of the same attributes.
    auto *job = new QKeychain::WritePasswordJob(QString::fromLatin1(keychainService));
    job->setBinaryData(data);
    co_await runKeychainJob(job);
}

QCoro::Task<std::optional<RememberedLogin>> AuthStore::readRemembered() const
{
    const auto job = co_await runKeychainJob(new QKeychain::ReadPasswordJob(QString::fromLatin1(keychainService)));
    if (!job || job->error() != QKeychain::NoError)
        co_return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(job->binaryData());
    if (!document.isObject())
        co_return std::nullopt;
    const QJsonValue phone = document.object().value(QLatin1String("phone"));
    const QJsonValue password = document.object().value(QLatin1String("password"));
    if (!phone.isString() || !password.isString() || phone.toString().isEmpty() || password.toString().isEmpty())
        co_return std::nullopt;
    co_return RememberedLogin{phone.toString(), password.toString()};
}

QCoro::Task<> AuthStore::clearRemembered() const
{
    co_await deleteRememberedItem();
}
