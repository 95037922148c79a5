/*
 * Keeps a list of the client's requests and answers questions about them by URL path: how many
 * were made, how they ended, how many ran at once. A given manager is watched through its child
 * events and finished signal; without one, the ServiceChannel's signals fill the same list.
 * Entries from a manager start without a path, so queries call resolve() first and pass over those
 * still lacking one. Each entry holds list positions of others, so entries must not be removed
 * singly or reordered.
 */
#include "ClientTraffic.h"

#include "service/ServiceChannel.h"

#include <QChildEvent>
#include <QNetworkAccessManager>
#include <QTest>

#include <algorithm>

ClientTraffic::ClientTraffic(QNetworkAccessManager *manager)
{
    if (!manager) {
        // Told on the main thread, inside the call that sends the request,
        // and again once the answer is back there.
        ServiceChannel *channel = ServiceChannel::instance();
        // The path is known at once here, and the id, not an object, ties the answer to its entry.
        // underWay() runs before the append, so a request is not among its own companions.
        connect(channel, &ServiceChannel::made, this, [this](quint64 id, const QUrl &url) {
            m_seen.append({nullptr, nullptr, id, url.path(QUrl::FullyEncoded).toUtf8(), false, QNetworkReply::NoError,
                           underWay()});
        });
        connect(channel, &ServiceChannel::cameBack, this, [this](quint64 id, QNetworkReply::NetworkError error) {
            for (Seen &seen : m_seen) {
                if (seen.id == id && !seen.finished) {
                    seen.finished = true;
                    seen.error = error;
                    return;
                }
            }
        });
        return;
    }
    // A reply is created as a child of its manager, inside the call that
    // sends the request.
    manager->installEventFilter(this);
    connect(manager, &QNetworkAccessManager::finished, this, &ClientTraffic::onFinished);
}

ClientTraffic::~ClientTraffic() = default;

bool ClientTraffic::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        // Still being constructed: its URL is read later.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        // Any child of the manager lands here. One that is not a reply never gets a path and so is
        // never counted.
        m_seen.append({child, child, 0, {}, false, QNetworkReply::NoError, underWay()});
    }
    return QObject::eventFilter(watched, event);
}

// Whether a request still awaits its answer. Without an id the object must also be alive, so a
// reply deleted before it finished does not hold up waitQuiet().
bool ClientTraffic::open(const Seen &seen)
{
    return !seen.path.isEmpty() && !seen.finished && (seen.id != 0 || seen.alive);
}

QList<qsizetype> ClientTraffic::underWay() const
{
    resolve();
    QList<qsizetype> underWay;
    for (qsizetype i = 0; i < m_seen.size(); ++i) {
        if (open(m_seen[i]))
            underWay.append(i);
    }
    return underWay;
}

void ClientTraffic::onFinished(QNetworkReply *reply)
{
    for (Seen &seen : m_seen) {
        // A new reply may get the address of a deleted one; skipping finished entries keeps the
        // older one's result intact.
        if (seen.object == reply && !seen.finished) {
            seen.path = reply->url().path(QUrl::FullyEncoded).toUtf8();
            seen.finished = true;
            seen.error = reply->error();
            return;
        }
    }
}

void ClientTraffic::resolve() const
{
    for (Seen &seen : m_seen) {
        if (!seen.path.isEmpty() || seen.id != 0 || !seen.alive)
            continue;
        // The cast fails while the reply is still under construction; the path stays empty and the
        // next query tries again.
        if (auto *reply = qobject_cast<QNetworkReply *>(seen.alive.data()))
            seen.path = reply->url().path(QUrl::FullyEncoded).toUtf8();
    }
}

const ClientTraffic::Seen *ClientTraffic::nth(const QByteArray &path, int index) const
{
    resolve();
    for (const Seen &seen : std::as_const(m_seen)) {
        // The index counts from 0 and goes down only on a matching path, so nth("/a", 1) is the
        // second request to "/a".
        if (seen.path == path && index-- == 0)
            return &seen;
    }
    return nullptr;
}

int ClientTraffic::made(const QByteArray &path) const
{
    resolve();
    return int(std::count_if(m_seen.cbegin(), m_seen.cend(), [&](const Seen &s) { return s.path == path; }));
}

int ClientTraffic::made() const
{
    resolve();
    return int(std::count_if(m_seen.cbegin(), m_seen.cend(), [](const Seen &s) { return !s.path.isEmpty(); }));
}

int ClientTraffic::finished(const QByteArray &path) const
{
    resolve();
    return int(
        std::count_if(m_seen.cbegin(), m_seen.cend(), [&](const Seen &s) { return s.finished && s.path == path; }));
}

bool ClientTraffic::cameBack(const QByteArray &path, int index) const
{
    const Seen *seen = nth(path, index);
    return seen && seen->finished;
}

// NoError also stands for a request not made or not yet answered; cameBack() tells these apart.
QNetworkReply::NetworkError ClientTraffic::error(const QByteArray &path, int index) const
{
    const Seen *seen = nth(path, index);
    return seen ? seen->error : QNetworkReply::NoError;
}

int ClientTraffic::mostAtOnce(const QByteArray &path) const
{
    resolve();
    int most = 0;
    for (const Seen &seen : std::as_const(m_seen)) {
        if (seen.path != path)
            continue;
        // The number running can only reach its peak when a request starts, so looking at the
        // starts is enough. With two others open at that moment, this one makes three.
        const int others = int(std::count_if(seen.underWay.cbegin(), seen.underWay.cend(),
                                             [&](qsizetype i) { return m_seen[i].path == path; }));
        most = std::max(most, others + 1);
    }
    return most;
}

bool ClientTraffic::waitQuiet(int timeoutMs) const
{
    return QTest::qWaitFor(
        [this] {
            // Paths are filled in on each try, because open() takes an entry without one as not
            // waiting. With nothing sent, the wait succeeds at once.
            resolve();
            return std::none_of(m_seen.cbegin(), m_seen.cend(), open);
        },
        timeoutMs);
}

void ClientTraffic::clear()
{
    // Requests still running are forgotten too; their later answers match no entry and change
    // nothing.
    m_seen.clear();
}
