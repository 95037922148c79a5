#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <future>

namespace {

const QString objectPath = QStringLiteral("/cn/mavelo/MaveloAI");
const QString interfaceName = QStringLiteral("cn.mavelo.MaveloAI");
const QByteArray activateLine = "activate\n";
const QByteArray answerLine = "ok\n";

QString folderDigest(const QString &folder)
{
    const QByteArray digest =
        QCryptographicHash::hash(QDir::cleanPath(folder).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest.left(16));
}

}

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) { }

SingleInstance::~SingleInstance()
{
    // The bus's part uses this object: it ends first.
    if (m_onBus.valid())
        m_onBus.wait();
    releaseBusName();
    if (m_server)
        m_server->close();
}

QString SingleInstance::busName(const QString &folder)
{
    return interfaceName + QStringLiteral(".Folder_") + folderDigest(folder);
}

QString SingleInstance::socketPath(const QString &folder)
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/mavelo-ai-") + folderDigest(folder);
}

SingleInstance::Claim SingleInstance::claim(const QString &folder, int answerTimeoutMs)
{
    beginClaim(folder, answerTimeoutMs);
    return finishClaim();
}

void SingleInstance::beginClaim(const QString &folder, int answerTimeoutMs)
{
    m_folder = folder;
    m_answerTimeoutMs = answerTimeoutMs;
    // Connecting to the session bus and the round trips after it take tens
    // of milliseconds on a busy machine, before anything else of the launch
    // could be built: they run beside it instead.
    m_onBus =
        std::async(std::launch::async, [this, folder, answerTimeoutMs] { return claimOnBus(folder, answerTimeoutMs); });
}

SingleInstance::Claim SingleInstance::finishClaim()
{
    // A client holds both channels, and a launch asks on both: a client
    // started without a session bus (from a shell without one, or before the
    // bus came up) is found on its socket by a launch that has a bus, and the
    // other way round.
    if (const auto onBus = m_onBus.get(); onBus && *onBus != Claim::Primary)
        return *onBus;
    const Claim onSocket = claimSocket(m_folder, m_answerTimeoutMs);
    if (onSocket != Claim::Primary)
        releaseBusName();
    return onSocket;
}

void SingleInstance::releaseBusName()
{
    if (m_busName.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath);
    bus.unregisterService(m_busName);
    m_busName.clear();
}

std::optional<SingleInstance::Claim> SingleInstance::claimOnBus(const QString &folder, int answerTimeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return std::nullopt;
    const QString name = busName(folder);
    // Twice: the holder may end between a failed claim and the call.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The object first, so a caller that finds the name finds the object.
        bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
        if (bus.registerService(name)) {
            m_busName = name;
            return Claim::Primary;
        }
        bus.unregisterObject(objectPath);
        QDBusMessage call = QDBusMessage::createMethodCall(name, objectPath, interfaceName, QStringLiteral("Activate"));
        call.setAutoStartService(false);
        const QDBusMessage reply = bus.call(call, QDBus::Block, answerTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return Claim::HandedOver;
        const QString error = reply.errorName();
        if (error != QDBusError::errorString(QDBusError::ServiceUnknown)
            && error != QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return Claim::NoAnswer;
    }
    return Claim::NoAnswer;
}

SingleInstance::Claim SingleInstance::claimSocket(const QString &folder, int answerTimeoutMs)
{
    const QString path = socketPath(folder);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(answerTimeoutMs)) {
        socket.write(activateLine);
        if (socket.waitForBytesWritten(answerTimeoutMs)) {
            QByteArray answer;
            while (!answer.endsWith('\n') && socket.waitForReadyRead(answerTimeoutMs))
                answer += socket.readAll();
            if (answer == answerLine)
                return Claim::HandedOver;
        }
        return Claim::NoAnswer;
    }
    if (socket.error() != QLocalSocket::ServerNotFoundError && socket.error() != QLocalSocket::ConnectionRefusedError)
        return Claim::NoAnswer;
    // Nobody listens: a socket file left by a client that ended is stale.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path))
        return Claim::Primary; // still the one client; later launches just cannot reach it
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answerSocket);
    return Claim::Primary;
}

void SingleInstance::answerSocket()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine(64) == activateLine) {
                socket->write(answerLine);
                socket->flush();
                emit activationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

void SingleInstance::Activate()
{
    emit activationRequested();
}
