// Every test of the service floor and above: once the test functions have
// run, the process's network managers are ended while the event loop can
// still run, so their worker threads finish and free their connections
// before exit.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

namespace {

void finishNetwork()
{
    const auto managers = qApp->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly);
    // Requests still out (the quiet account reload after a run, say) come back
    // first: the code awaiting one then ends, instead of waiting for ever on a
    // reply deleted with its manager.
    (void)QTest::qWaitFor(
        [&] {
            for (QNetworkAccessManager *manager : managers) {
                const auto replies = manager->findChildren<QNetworkReply *>();
                if (std::any_of(replies.cbegin(), replies.cend(), [](QNetworkReply *reply) { return reply->isRunning(); }))
                    return false;
            }
            return true;
        },
        30000);
    for (QNetworkAccessManager *manager : managers) {
        manager->clearConnectionCache();
        QTest::qWait(20);
        delete manager;
    }
    // The managers' worker threads delete their last objects on their way out.
    QTest::qWait(managers.isEmpty() ? 0 : 50);
}

[[maybe_unused]] const bool added = (TestSupport::addAtEnd(finishNetwork), true);

}
