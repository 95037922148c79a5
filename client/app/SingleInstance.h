#pragma once

#include <QObject>
#include <QString>

#include <future>
#include <optional>

class QLocalServer;

// One running client per user. The first client of a client folder claims a
// well-known name on the session bus (object /cn/mavelo/MaveloAI, method
// Activate), when a session bus runs, and a local socket in $XDG_RUNTIME_DIR;
// a later launch asks on both, so that it finds the running client whichever
// of them the two processes can reach, and the client that answers shows its
// window; the later launch then ends. The
// name carries a digest of the client folder, so clients that cannot
// overwrite each other's files (another HOME or XDG_DATA_HOME) do not meet.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "cn.mavelo.MaveloAI")

public:
    enum class Claim {
        Primary, // this process is the one client; activationRequested reports later launches
        HandedOver, // a running client took the launch: end this process, writing nothing
        NoAnswer, // a client holds the name but did not answer in time
    };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Claims the client folder `folder` for this process, or hands the launch
    // to the client that holds it, waiting at most `answerTimeoutMs` for it.
    // Writes nothing in the client folder or the settings.
    Claim claim(const QString &folder, int answerTimeoutMs = 2000);

    // The same claim in two halves, so that the launch builds what writes
    // nothing and shows nothing meanwhile: beginClaim starts the session
    // bus's part (connecting to the bus, asking for the name, calling its
    // holder) on a thread of its own and returns at once; finishClaim waits
    // for it, asks on the socket and returns the outcome. A later launch's
    // call reaches this object on its own thread's event loop, as before.
    void beginClaim(const QString &folder, int answerTimeoutMs = 2000);
    Claim finishClaim();

    // The bus name and the socket path for `folder`.
    static QString busName(const QString &folder);
    static QString socketPath(const QString &folder);

public slots:
    // Called over the bus by a later launch.
    Q_SCRIPTABLE void Activate();

signals:
    void activationRequested();

private:
    std::optional<Claim> claimOnBus(const QString &folder, int answerTimeoutMs);
    Claim claimSocket(const QString &folder, int answerTimeoutMs);
    void answerSocket();
    void releaseBusName();

    QString m_folder;
    int m_answerTimeoutMs = 2000;
    // The bus's part while it runs; its thread alone writes m_busName until then.
    std::future<std::optional<Claim>> m_onBus;
    QString m_busName;
    QLocalServer *m_server = nullptr;
};
