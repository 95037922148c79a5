#include "ShellFixture.h"
#include "TestSupport.h"

#include "app/ClientLog.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>

#include <signal.h>

namespace {

QString draftPath()
{
    return TestSupport::clientFolderPath() + QStringLiteral("/workbench-draft.json");
}

bool logHas(const QString &event)
{
    return TestSupport::logEvents().contains(event);
}

}

class TestLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(keychainJobsFinished()); }

    void init()
    {
        TestSupport::wipeClientState();
        qputenv("MAVELO_SERVICE_ROOT", "http://127.0.0.1:9/mavelo-api");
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
        shell.delegate->applicationDidFinishLaunching();
        QMainWindow *window = shell.delegate->window();
        QTRY_VERIFY(window->isVisible());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTimer::singleShot(400, window, [window, how] {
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

    void uncaughtExceptionIsRecorded_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("record");
        QTest::newRow("escaping the event loop") << QStringLiteral("event-loop")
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
