#pragma once

// Helpers shared by the shell's tests: a scripted stand-in for the modal
// alerts, a delegate wired to it, and a small HTTP server with a fixed answer.

#include "app/AppDelegate.h"

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>

// Records every alert and answers with the next scripted button index (0 when
// none is left), without showing anything.
struct AlertScript
{
    QList<AlertRequest> shown;
    QList<int> answers;
    std::function<void(const AlertRequest &)> onPresent;

    QStringList titles() const
    {
        QStringList out;
        for (const AlertRequest &alert : shown)
            out << alert.title;
        return out;
    }
};

class ScriptedAlerts : public AlertPresenter
{
public:
    explicit ScriptedAlerts(std::shared_ptr<AlertScript> script)
        : m_script(std::move(script))
    {
    }
    int present(const AlertRequest &alert) override
    {
        m_script->shown << alert;
        if (m_script->onPresent)
            m_script->onPresent(alert);
        return m_script->answers.isEmpty() ? 0 : m_script->answers.takeFirst();
    }

private:
    std::shared_ptr<AlertScript> m_script;
};

// A delegate whose alerts, link opening and screen are the test's.
struct ShellFixture
{
    std::shared_ptr<AlertScript> alerts = std::make_shared<AlertScript>();
    std::shared_ptr<QList<QUrl>> opened = std::make_shared<QList<QUrl>>();
    std::unique_ptr<AppDelegate> delegate;

    explicit ShellFixture(std::optional<QRect> screen = QRect(0, 0, 1920, 1080))
        : delegate(std::make_unique<AppDelegate>())
    {
        delegate->setAlertPresenter(std::make_unique<ScriptedAlerts>(alerts));
        delegate->setVisibleFrameProvider([screen] { return screen; });
        delegate->setUrlOpener([list = opened](const QUrl &url) {
            *list << url;
            return true;
        });
    }
};

// Answers every HTTP request with `status` and `body`, and records the request
// targets ("/path?query"). `onRequest` runs when a request has arrived.
class FixedHttpServer : public QTcpServer
{
public:
    int status = 200;
    QByteArray body;
    QStringList targets;
    std::function<void()> onRequest;

    FixedHttpServer() { listen(QHostAddress::LocalHost); }

    QString root() const { return QStringLiteral("http://127.0.0.1:%1/mavelo-api").arg(serverPort()); }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            targets << QString::fromUtf8(requestLine.value(1));
            if (onRequest)
                onRequest();
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            socket->write(answer);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};
