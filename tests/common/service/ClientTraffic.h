#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;

// The client's requests on one of its network managers, as the client makes
// them: each is seen the moment the client's code creates it, before any
// server could have it, and again once its reply has come back to the code
// that waits for it. A check that the client asks for nothing more waits until
// nothing is under way (waitQuiet), lets the client's clock run past the
// moment a request would have gone out (TestSupport::runClock), then compares
// made() counts.
class ClientTraffic final : public QObject
{
public:
    // Watches `manager` from now on; by default the service requests, on the
    // service channel (ServiceChannel).
    explicit ClientTraffic(QNetworkAccessManager *manager = nullptr);
    ~ClientTraffic() override;

    // Requests made to a URL path (as sent, e.g. "/mavelo-api/me"); without a
    // path, all of them.
    int made(const QByteArray &path) const;
    int made() const;
    // Of those, the ones whose reply has come back.
    int finished(const QByteArray &path) const;
    // Whether the request to `path` made `index`-th (from 0) has come back,
    // and how it ended.
    bool cameBack(const QByteArray &path, int index) const;
    QNetworkReply::NetworkError error(const QByteArray &path, int index) const;
    // The most requests to `path` that were under way at one time.
    int mostAtOnce(const QByteArray &path) const;
    // Waits until every request made so far has come back.
    bool waitQuiet(int timeoutMs = 30000) const;
    // Forgets what was seen so far (a test's start).
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Seen
    {
        // A manager's reply: identity only; may be gone.
        QObject *object = nullptr;
        QPointer<QObject> alive;
        // A service request: its number on the channel.
        quint64 id = 0;
        QByteArray path;
        bool finished = false;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QList<qsizetype> underWay; // the requests not back when this one was made
    };
    void resolve() const;
    // Made, not yet back, and still able to come back.
    static bool open(const Seen &seen);
    // The requests not back when one is made now.
    QList<qsizetype> underWay() const;
    const Seen *nth(const QByteArray &path, int index) const;
    void onFinished(QNetworkReply *reply);

    mutable QList<Seen> m_seen;
};
