// The end of a benchmark process that talked to a service: the requests still
// out (the account's quiet reload after a run, say) come back first, then the
// process's network managers end. The code awaiting a reply then ends instead
// of waiting for ever on a reply deleted with its manager, which the leak
// check of the sanitizer build reports at exit.
#pragma once

#include "service/ServiceChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

namespace BenchNetwork {

inline void finish(int limitMs = 30000)
{
    const auto managers =
        QCoreApplication::instance()->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly);
    const auto channels = QCoreApplication::instance()->findChildren<ServiceChannel *>(Qt::FindDirectChildrenOnly);
    const auto running = [&managers, &channels] {
        if (std::any_of(channels.cbegin(), channels.cend(),
                        [](ServiceChannel *channel) { return channel->underWay() > 0; }))
            return true;
        return std::any_of(managers.cbegin(), managers.cend(), [](QNetworkAccessManager *manager) {
            const auto replies = manager->findChildren<QNetworkReply *>();
            return std::any_of(replies.cbegin(), replies.cend(),
                               [](QNetworkReply *reply) { return reply->isRunning(); });
        });
    };
    QElapsedTimer limit;
    limit.start();
    while (running() && limit.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // What the replies' ends set going runs before the managers go.
    QCoreApplication::processEvents();
    // The service requests' thread ends, its manager with it.
    qDeleteAll(channels);
    for (QNetworkAccessManager *manager : managers) {
        manager->clearConnectionCache();
        delete manager;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace BenchNetwork
