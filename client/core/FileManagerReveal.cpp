/*
 * Sends one call over the session bus without waiting; a watcher that outlives the function picks
 * the outcome from the reply.
 */
#include "core/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

void revealInFileManager(const QString &path, std::function<void()> fallback)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Runs before this function returns, unlike the fallback below.
        fallback();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // No reply within 5000 ms counts as an error, so the fallback still runs.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback = std::move(fallback)](QDBusPendingCallWatcher *finished) {
                         if (finished->isError())
                             fallback();
                         // Without a parent the watcher must free itself, and not while it is
                         // still emitting finished.
                         finished->deleteLater();
                     });
}
