#pragma once

#include <QByteArray>
#include <QFuture>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QThread;

// The way the service requests go out: a network manager of their own on a
// thread of their own. The main thread draws the window; were the manager
// there, Qt's network thread would wait for it for every piece of a request's
// body (a body that may be sent only once is read piece by piece from the
// manager's thread), and a 20 MB request with a seller's photos would crawl
// while the window draws. On the channel's thread nothing else runs: a body
// goes to the socket as fast as the connection takes it, and a reply is read
// up to its bound and by its deadline there, whatever the main thread does.
// The caller (ServiceTransport::send) awaits the answer on the main thread.
//
// One channel for the process, made on first use as a child of the
// application object, on the main thread. Deleting it (the application's
// end, the tests' end of the network) aborts what is still under way, ends
// its manager on its own thread and waits for the thread to finish; the
// next use makes a new one.
class ServiceChannel final : public QObject
{
    Q_OBJECT

public:
    // What came back of one request.
    struct Answer
    {
        // Set when no usable HTTP answer came (the transport's text for a
        // seller: see ServiceTransport::request); the rest is then empty.
        std::optional<QString> failure;
        int status = 0;
        QByteArray body;
        // Qt's error of the reply (the tests' account of the traffic).
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
    };

    // The process's channel. Main thread only.
    static ServiceChannel *instance();
    ~ServiceChannel() override;

    // Sends `request` with `verb` on the channel's thread. `body`, when given,
    // is sent once: a request whose connection drops after it went out fails
    // and is never sent again. The request ends at `deadline` after it was
    // sent, however slowly its reply comes, and its reply is read up to
    // `replyLimitBytes`, with no more than a small piece beside it held by
    // Qt's network thread, whatever the service sends. The future always gets
    // one answer, also when the channel is deleted or its thread stopped
    // first ("请求已取消"). Main thread only.
    QFuture<Answer> send(const QNetworkRequest &request, const QByteArray &verb, std::optional<QByteArray> body,
                         std::chrono::milliseconds deadline, qint64 replyLimitBytes);

    // Requests sent and not yet come back to the main thread.
    int underWay() const { return m_underWay; }

    // Whether the channel's thread still takes requests: false once it has
    // stopped (the channel's end, or its thread ended by any other means).
    // A request sent then is answered at once as cancelled; instance() makes
    // a new channel in place of a closed one.
    bool isOpen() const;

    struct Gate;

signals:
    // On the main thread: `made` the moment a request is handed to the
    // channel (before any service could have it), `cameBack` once its answer
    // is back on the main thread. `id` numbers the requests of the process.
    void made(quint64 id, const QUrl &url);
    void cameBack(quint64 id, QNetworkReply::NetworkError error);

private:
    explicit ServiceChannel(QObject *parent);

    const std::shared_ptr<Gate> m_gate;
    QThread *m_thread = nullptr;
    // Lives on m_thread: the parent of the manager, deleted there.
    QObject *m_home = nullptr;
    quint64 m_lastId = 0;
    int m_underWay = 0;
};
