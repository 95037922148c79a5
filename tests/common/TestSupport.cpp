/*
 * Gives a test process its own home folder, then finds, reads and clears what the client leaves
 * there. useFreshHome has to run first, because the paths used by the other functions come from
 * QStandardPaths, which follows the XDG variables set here. finishNetwork belongs at the end,
 * while the application object still exists.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QThread>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)

namespace TestSupport {

namespace {
QTemporaryDir *home = nullptr;
}

void useFreshHome()
{
    // A value already in the environment wins, so a test can be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/mavelo-test-XXXXXX"));
    const QString root = home->path();
    const QStringList subdirs{QStringLiteral("data"), QStringLiteral("config"), QStringLiteral("cache"),
                              QStringLiteral("runtime")};
    for (const QString &sub : subdirs)
        QDir(root).mkpath(sub);
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    // Deleting the QTemporaryDir removes the folder and its contents; a crash skips this handler
    // and leaves them behind.
    std::atexit([] {
        delete home;
        home = nullptr;
    });
}

QString homePath()
{
    return home ? home->path() : QString();
}

QString clientFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/映岚AI");
}

void wipeClientState()
{
    QDir(clientFolderPath()).removeRecursively();
    // This deletes the whole config folder, so without useFreshHome it would be the user's own.
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).removeRecursively();
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

void finishNetwork()
{
    const auto managers = qApp->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly);
    for (QNetworkAccessManager *manager : managers) {
        // Closing connections needs the event loop, hence the wait before the delete.
        manager->clearConnectionCache();
        QTest::qWait(20);
        delete manager;
    }
    // The managers' worker threads delete their last objects on their way out.
    QTest::qWait(managers.isEmpty() ? 0 : 50);
}

QStringList logLines()
{
    QFile file(clientFolderPath() + QStringLiteral("/logs/mavelo-client.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // "a\nb\n" splits into "a", "b" and an empty piece; only that last one is dropped, so blank
    // lines inside the log stay.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList logEvents()
{
    QStringList events;
    for (const QString &line : logLines()) {
        // For "[12:00] started" the cut is 6 and the event begins at 8. Lines without such a
        // prefix are skipped.
        const qsizetype cut = line.indexOf(QStringLiteral("] "));
        if (line.startsWith(QLatin1Char('[')) && cut > 0)
            events << line.mid(cut + 2);
    }
    return events;
}

}
