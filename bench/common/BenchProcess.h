// Benchmarks that run their parts in child processes of their own: a part in
// a fresh process (its memory and its main thread its own), and a stand-in
// service in another, so that serving never takes the measured main thread's
// time.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace BenchProcess {

// The environment of a part: offscreen, software renderer, scale 1, and its
// own home, data and config folders under `home`.
inline QProcessEnvironment environmentIn(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    return environment;
}

// Runs this program with `arguments` in a fresh child with the environment
// given; its output is passed on. True when it ended with 0.
inline bool runChild(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// A child process ended when its owner is gone.
struct OwnedProcess : QProcess
{
    ~OwnedProcess() override
    {
        kill();
        waitForFinished();
    }
};

// Starts this program with `arguments` as a stand-in service child, which
// prints its service root on its first line once it listens; the root is put
// into `environment` as MAVELO_SERVICE_ROOT. Nothing when it did not start.
inline std::unique_ptr<QProcess> startService(const QStringList &arguments, QProcessEnvironment &environment)
{
    auto service = std::make_unique<OwnedProcess>();
    service->setProcessEnvironment(environment);
    service->setProcessChannelMode(QProcess::SeparateChannels);
    service->start(QCoreApplication::applicationFilePath(), arguments);
    while (!service->canReadLine() && service->waitForReadyRead(120000)) { }
    const QString root = QString::fromUtf8(service->readLine().trimmed());
    if (!root.startsWith(QLatin1String("http://127.0.0.1")))
        return nullptr;
    environment.insert(QStringLiteral("MAVELO_SERVICE_ROOT"), root);
    return service;
}

} // namespace BenchProcess
