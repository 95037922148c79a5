#include "ShellFixture.h"
#include "DraftFixture.h"
#include "TestSupport.h"

#include "core/ClientLog.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>

#include <signal.h>

namespace {

using DraftFixture::draftPath;

bool logHas(const QString &event)
{
    return TestSupport::logEvents().contains(event);
}

// Every file under HOME with its bytes, the client log aside.
QMap<QString, QByteArray> homeFiles()
{
    QMap<QString, QByteArray> files;
    const QString log = QFileInfo(*maveloLogFilePath()).absoluteFilePath();
    QDirIterator it(TestSupport::homePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).absoluteFilePath();
        QFile file(path);
        if (path != log && file.open(QIODevice::ReadOnly))
            files.insert(path, file.readAll());
    }
    return files;
}

QByteArray logBytes()
{
    QFile file(*maveloLogFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The real client with leak checks off (tasks still waiting when it is
// stopped are not freed by design); without a session bus when asked.
void prepareClient(QProcess &client, bool withoutBus)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    if (withoutBus)
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    client.setProcessEnvironment(environment);
    client.setProgram(QStringLiteral(MAVELO_CLIENT_BINARY));
}

}

class TestLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(keychainJobsFinished()); }

    void init()
    {
        launchAfresh();
        QSettings settings;
        settings.setValue(QStringLiteral("mavelo.didShowFirstRunNotice.v1"), true);
        settings.sync();
    }

    // Closing the window and the quit item end the event loop; the draft is
    // saved and "app_terminate" is the last entry.
    void quittingInProcess_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close the window") << QStringLiteral("close");
        QTest::newRow("Ctrl+Q") << QStringLiteral("ctrl-q");
    }

    void quittingInProcess()
    {
        QFETCH(QString, how);
        ShellFixture shell;
        shell.delegate->attachTo(QCoreApplication::instance());
        QSignalSpy launched(shell.delegate.get(), &AppDelegate::launchCompleted);
        shell.delegate->applicationDidFinishLaunching();
        QMainWindow *window = shell.delegate->window();
        QTRY_VERIFY(window->isVisible());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The quit item is in the menu once the launch has finished; the
        // window is closed, or the item pressed, once the event loop runs.
        QTRY_COMPARE(launched.size(), 1);
        QTimer::singleShot(0, window, [window, how] {
            if (how == QLatin1String("close"))
                window->close();
            else
                QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(QFile::exists(draftPath()));
        QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("app_terminate"));
        QCOMPARE(TestSupport::logEvents().count(QStringLiteral("app_terminate")), 1);
    }

    // The system, the terminal or the session asking the client to quit: the
    // real client in its own process. A signal inherited as ignored (a
    // background job of a shell) is caught all the same, and so is one that
    // arrives at once, before the client has set anything up (it waits,
    // blocked, until the client catches it).
    void terminationSignals_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("inherited");
        QTest::newRow("SIGTERM") << SIGTERM << QString();
        QTest::newRow("SIGINT") << SIGINT << QString();
        QTest::newRow("SIGHUP") << SIGHUP << QString();
        QTest::newRow("SIGINT inherited as ignored") << SIGINT << QStringLiteral("ignored");
        QTest::newRow("SIGTERM at once") << SIGTERM << QStringLiteral("blocked");
    }

    void terminationSignals()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, inherited);
        QProcess client;
        client.setProcessChannelMode(QProcess::ForwardedChannels);
        // Tasks still waiting at quit (a keychain read, a request) are not
        // freed at exit by design; that is no leak worth failing this test.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        client.setProcessEnvironment(environment);
        client.setChildProcessModifier([signalNumber, inherited] {
            if (inherited == QLatin1String("ignored")) {
                ::signal(signalNumber, SIG_IGN);
            } else if (inherited == QLatin1String("blocked")) {
                sigset_t set;
                sigemptyset(&set);
                sigaddset(&set, signalNumber);
                ::sigprocmask(SIG_BLOCK, &set, nullptr);
            }
        });
        client.start(QStringLiteral(MAVELO_CLIENT_BINARY));
        QVERIFY(client.waitForStarted());
        if (inherited != QLatin1String("blocked")) {
            QTRY_VERIFY_WITH_TIMEOUT(logHas(QStringLiteral("native_show_login")), 30000);
            QVERIFY(!QFile::exists(draftPath()));
        }
        ::kill(pid_t(client.processId()), signalNumber);
        QVERIFY(client.waitForFinished(30000));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);
        QVERIFY(QFile::exists(draftPath()));
        QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("app_terminate"));
    }

    // A second launch hands over to the running client, which shows its
    // window again, and ends at once with status 0, having written nothing.
    // When the running client does not answer, the second one says so and
    // ends with an error, still writing nothing. Over the session bus, over a
    // local socket where no bus runs, and where only one of the two launches
    // reaches the bus.
    void secondLaunchHandsOver_data()
    {
        QTest::addColumn<bool>("firstWithoutBus");
        QTest::addColumn<bool>("secondWithoutBus");
        QTest::addColumn<bool>("firstHangs");
        QTest::newRow("session bus") << false << false << false;
        QTest::newRow("local socket") << true << true << false;
        QTest::newRow("first on the bus, second without") << false << true << false;
        QTest::newRow("first without the bus, second on it") << true << false << false;
        QTest::newRow("session bus, first client stopped") << false << false << true;
        QTest::newRow("local socket, first client stopped") << true << true << true;
        QTest::newRow("first on the bus and stopped, second without") << false << true << true;
    }

    void secondLaunchHandsOver()
    {
        QFETCH(bool, firstWithoutBus);
        QFETCH(bool, secondWithoutBus);
        QFETCH(bool, firstHangs);
        QVERIFY(DraftFixture::writeDraft(QByteArray(R"({"productList":[]})")));

        QProcess first;
        prepareClient(first, firstWithoutBus);
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start();
        QVERIFY(first.waitForStarted());
        // Past the launch's own writes: the sign-in page and the update check.
        QTRY_VERIFY_WITH_TIMEOUT(logHas(QStringLiteral("native_show_login")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::logEvents().filter(QStringLiteral("update_check_")).size() >= 2, 30000);
        if (firstHangs)
            ::kill(pid_t(first.processId()), SIGSTOP);
        const QMap<QString, QByteArray> filesBefore = homeFiles();
        const QByteArray logBefore = logBytes();

        QProcess second;
        prepareClient(second, secondWithoutBus);
        second.start();
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        const QString errors = QString::fromUtf8(second.readAllStandardError());
        if (firstHangs) {
            QCOMPARE(second.exitCode(), 1);
            QVERIFY2(errors.contains(QStringLiteral("already running")), qPrintable(errors));
            QCOMPARE(logBytes(), logBefore);
            ::kill(pid_t(first.processId()), SIGCONT);
        } else {
            QCOMPARE(second.exitCode(), 0);
            // The running client took the launch: its window is shown again.
            QTRY_COMPARE_WITH_TIMEOUT(TestSupport::logEvents().last(), QStringLiteral("app_reopen"), 10000);
            const QByteArray logAfter = logBytes();
            QVERIFY(logAfter.startsWith(logBefore));
            QCOMPARE(logAfter.mid(logBefore.size()).count('\n'), 1);
        }
        QCOMPARE(homeFiles(), filesBefore);
        QCOMPARE(first.state(), QProcess::Running);

        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("app_terminate"));
    }

    // Two launches at once, the second started before the first has claimed
    // anything: however their steps interleave, one client goes on and the
    // other ends without a launch of its own in the log (it handed over, or
    // found the other not answering yet). On the session bus, and on the
    // local socket where no bus runs.
    void twoLaunchesAtOnce_data()
    {
        QTest::addColumn<bool>("withoutBus");
        QTest::newRow("session bus") << false;
        QTest::newRow("local socket") << true;
    }

    void twoLaunchesAtOnce()
    {
        QFETCH(bool, withoutBus);
        QProcess launches[2];
        for (QProcess &launch : launches) {
            prepareClient(launch, withoutBus);
            launch.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        }
        for (QProcess &launch : launches)
            launch.start();
        QVERIFY(QTest::qWaitFor(
            [&] { return launches[0].state() == QProcess::NotRunning || launches[1].state() == QProcess::NotRunning; },
            60000));
        QProcess &ended = launches[0].state() == QProcess::NotRunning ? launches[0] : launches[1];
        QProcess &going = &ended == &launches[0] ? launches[1] : launches[0];
        QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
        const QString errors = QString::fromUtf8(ended.readAllStandardError());
        if (ended.exitCode() == 0) {
            // It handed over: the one client shows its window again.
            QTRY_VERIFY_WITH_TIMEOUT(logHas(QStringLiteral("app_reopen")), 30000);
        } else {
            QCOMPARE(ended.exitCode(), 1);
            QVERIFY2(errors.contains(QStringLiteral("already running")), qPrintable(errors));
        }
        QTRY_VERIFY_WITH_TIMEOUT(logHas(QStringLiteral("native_show_login")), 30000);
        QCOMPARE(going.state(), QProcess::Running);
        QCOMPARE(TestSupport::logEvents().filter(QStringLiteral("app_launch ")).size(), 1);
        QCOMPARE(TestSupport::logEvents().count(QStringLiteral("native_show_login")), 1);

        ::kill(pid_t(going.processId()), SIGTERM);
        QVERIFY(going.waitForFinished(30000));
        QCOMPARE(going.exitCode(), 0);
        QCOMPARE(TestSupport::logEvents().count(QStringLiteral("app_terminate")), 1);
    }

    void uncaughtExceptionIsRecorded_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("record");
        QTest::newRow("escaping the event loop")
            << QStringLiteral("event-loop")
            << QStringLiteral("uncaught_exception name=std::runtime_error reason=boom forged line");
        QTest::newRow("no reason") << QStringLiteral("no-reason")
                                   << QStringLiteral("uncaught_exception name=PlainFailure reason=");
        QTest::newRow("another thread") << QStringLiteral("thread")
                                        << QStringLiteral("uncaught_exception name=std::out_of_range reason=index 7");
    }

    void uncaughtExceptionIsRecorded()
    {
        QFETCH(QString, mode);
        QFETCH(QString, record);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral(UNCAUGHT_EXCEPTION_CHILD), {mode});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QStringList lines = TestSupport::logLines();
        QVERIFY2(!lines.isEmpty(), "no record");
        QVERIFY2(lines.first().endsWith(QStringLiteral("] ") + record), qPrintable(lines.first()));
        // Then the call stack, one frame per line, without timestamps.
        QVERIFY2(lines.size() >= 4, qPrintable(lines.join(QLatin1Char('\n'))));
        for (const QString &frame : lines.mid(1))
            QVERIFY2(!frame.startsWith(QLatin1Char('[')) && !frame.isEmpty(), qPrintable(frame));
        QVERIFY(lines.mid(1).join(QLatin1Char('\n')).contains(QStringLiteral("uncaught_exception_child")));
    }
};

MAVELO_TEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
