// Every test of the service floor and above: once the test functions have
// run, the process's network managers are ended before exit, their worker
// threads finished and their connections freed.
#include "TestSupport.h"
#include "service/ServiceChannel.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

namespace {

void finishNetwork()
{
    const auto managers =
        QCoreApplication::instance()->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly);
    const auto channels = QCoreApplication::instance()->findChildren<ServiceChannel *>(Qt::FindDirectChildrenOnly);
    // Requests still out (the quiet account reload after a run, say) come back
    // first: the code awaiting one then ends, instead of waiting for ever on a
    // reply deleted with its manager.
    (void)QTest::qWaitFor(
        [&] {
            for (ServiceChannel *channel : channels) {
                if (channel->underWay() > 0)
                    return false;
            }
            for (QNetworkAccessManager *manager : managers) {
                const auto replies = manager->findChildren<QNetworkReply *>();
                if (std::any_of(replies.cbegin(), replies.cend(),
                                [](QNetworkReply *reply) { return reply->isRunning(); }))
                    return false;
            }
            return true;
        },
        30000);
    // Ends the service requests' thread and its manager there, and waits for
    // the thread to finish.
    qDeleteAll(channels);
    for (QNetworkAccessManager *manager : managers) {
        // Ends the manager's worker thread and waits for it to finish: the
        // connections it held are closed and freed there, and none is left.
        manager->clearConnectionCache();
        delete manager;
    }
    // What the managers handed to deleteLater on this thread goes now, while
    // the application still stands.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

[[maybe_unused]] const bool added = (TestSupport::addAtEnd(finishNetwork), true);

}
