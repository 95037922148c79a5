/*
 * Gives a test process a home folder of its own, lets tests wait for the client's clock and worker
 * threads, and makes QML warnings count as failures. Order matters: pools and end work are
 * registered while the program starts, useFreshHome() sets the environment before the application
 * object exists, and failOnQmlWarnings() comes after Qt Test has installed its message handler,
 * which it calls in turn. The folder and log helpers ask QStandardPaths and so follow the
 * variables set by useFreshHome().
 */
#include "TestSupport.h"

#include "core/Clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace TestSupport {

namespace {
QTemporaryDir *home = nullptr;

// Filled while the program starts, by the support files of higher floors.
QList<QThreadPool *(*)()> &workerPools()
{
    // Built on the first call, so a registration from another file's static initialiser works
    // whichever file is initialised first.
    static QList<QThreadPool *(*)()> pools;
    return pools;
}

QList<void (*)()> &atEnd()
{
    static QList<void (*)()> work;
    return work;
}

QtMessageHandler qtTestHandler = nullptr;
// Guards the list below, as messages can arrive from any thread.
QMutex outsideMutex;
QStringList outside;

// A null text gives false: the message context has no file name when a build leaves it out.
bool endsWith(const char *text, const char *tail)
{
    return text && QByteArrayView(text).endsWith(QByteArrayView(tail));
}

void qmlWarningHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isQmlWarning(type, context, message)) {
        const QCoreApplication *app = QCoreApplication::instance();
        const bool onMainThread = app && QThread::currentThread() == app->thread();
        if (onMainThread && QTest::currentTestFunction()) {
            // Qt Test's own handler, called next, fails the function on this
            // very text unless the test asked to ignore it.
            QTest::failOnWarning(qPrintable(message));
        } else {
            // The lock ends with this block, so the next handler runs without it.
            QMutexLocker lock(&outsideMutex);
            outside.append(message);
        }
    }
    // Reached for each message, QML warning or not, so Qt Test's logging and ignoreMessage() keep
    // working.
    if (qtTestHandler)
        qtTestHandler(type, context, message);
}
}

void useFreshHome()
{
    // Set only when empty, so a developer can still run the tests on a real display.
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
    // Deleting the object removes the folder with all that the tests left in it. The pointer goes
    // back to null so that homePath() answers with an empty string from then on.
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

QString sessionFilePath()
{
    return clientFolderPath() + QStringLiteral("/backend-session.json");
}

void wipeClientState()
{
    QDir(clientFolderPath()).removeRecursively();
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).removeRecursively();
    // The settings folder itself is made again, so a test starts with an empty one and not with a
    // missing one.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QStringList logLines()
{
    QFile file(clientFolderPath() + QStringLiteral("/logs/mavelo-client.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file "a\nb\n" splits into "a", "b" and an empty piece, which is dropped; an empty file
    // gives no lines.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void runClock(std::chrono::milliseconds stated)
{
    // Measured on the client's clock: when that runs faster, the wait in real time is shorter.
    const qint64 start = Clock::monotonicMs();
    // No deadline of its own: the clock always gets there.
    while (Clock::monotonicMs() - start < stated.count())
        QTest::qWait(1);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

bool waitForWorkers(int timeoutMs)
{
    // A started task counts as active at once; queued ones only wait while
    // every thread is busy.
    const auto idle = [] {
        const QList<QThreadPool *(*)()> &pools = workerPools();
        return QThreadPool::globalInstance()->activeThreadCount() == 0
            && std::all_of(pools.cbegin(), pools.cend(), [](auto pool) { return pool()->activeThreadCount() == 0; });
    };
    // False after a timeout. Posted events are delivered below in either case, so results of work
    // that did finish still arrive.
    const bool done = QTest::qWaitFor(idle, timeoutMs);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return done;
}

void addWorkerPool(QThreadPool *(*pool)())
{
    workerPools().append(pool);
}

void addAtEnd(void (*work)())
{
    atEnd().append(work);
}

void runAtEnd()
{
    for (void (*work)() : std::as_const(atEnd()))
        work();
}

void failOnQmlWarnings()
{
    // Call it once only: a second call would get qmlWarningHandler back as the previous handler,
    // and it would then call itself without end.
    qtTestHandler = qInstallMessageHandler(qmlWarningHandler);
}

// Three signs are tried in turn: the source file, the logging category and the text. One is
// enough. Debug and info messages are out first, so a console.log() in a .qml file does not count.
bool isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return false;
    if (endsWith(context.file, ".qml") || endsWith(context.file, ".js") || endsWith(context.file, ".mjs"))
        return true;
    const QByteArrayView category(context.category ? context.category : "");
    if (category == "qml" || category == "js" || category.startsWith("qt.qml") || category.startsWith("qt.quick"))
        return true;
    // Catches messages that carry neither file nor category, such as "Snippet.qml:3: ...", by
    // their wording.
    static const QRegularExpression marks(QStringLiteral(
        R"(\.qml:\d+|Binding loop detected|TypeError:|ReferenceError:|Unable to assign|QQmlComponent:|QQmlExpression:)"));
    return marks.match(message).hasMatch();
}

QStringList qmlWarningsOutsideTests()
{
    QMutexLocker lock(&outsideMutex);
    return outside;
}

QStringList logEvents()
{
    QStringList events;
    for (const QString &line : logLines()) {
        // Only the first "] " cuts, so a later one stays in the text: "[x] a] b" gives "a] b".
        // Lines without the bracketed start are left out.
        const qsizetype cut = line.indexOf(QStringLiteral("] "));
        if (line.startsWith(QLatin1Char('[')) && cut > 0)
            events << line.mid(cut + 2);
    }
    return events;
}

}
