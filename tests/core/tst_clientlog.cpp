/*
 * Writes entries through maveloAppendLog and reads the file back with the TestSupport helpers to
 * check its stamp, its order, its return after deletion and that lines stay whole when eight
 * threads write at once. Two more tests check the text made fit for one line and the machine name.
 * Client state is wiped before each test function, which is what lets the tests expect exact line
 * counts.
 */
#include "TestSupport.h"

#include "core/ClientLog.h"

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <vector>

class TestClientLog : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::wipeClientState(); }

    void firstEntryCreatesFolderAndFile()
    {
        QVERIFY(!QFile::exists(TestSupport::clientFolderPath()));
        maveloAppendLog(QStringLiteral("first"));
        const QStringList lines = TestSupport::logLines();
        QCOMPARE(lines.size(), 1);
        static const QRegularExpression format(QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] first$)"));
        QVERIFY2(format.match(lines.first()).hasMatch(), qPrintable(lines.first()));
    }

    void entriesKeepCallOrderAndMultiLineEvents()
    {
        maveloAppendLog(QStringLiteral("one"));
        maveloAppendLog(QStringLiteral("two\nstack a\nstack b"));
        const QStringList lines = TestSupport::logLines();
        // One line from the first entry and three from the second. Only the first line of an event
        // carries a stamp, so the stack lines are compared whole.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].endsWith(QStringLiteral("] one")));
        QVERIFY(lines[1].endsWith(QStringLiteral("] two")));
        QCOMPARE(lines[2], QStringLiteral("stack a"));
        QCOMPARE(lines[3], QStringLiteral("stack b"));
    }

    void deletedLogIsCreatedAnew()
    {
        maveloAppendLog(QStringLiteral("before"));
        // That the removal succeeds also shows the first entry made the file. An append through a
        // handle still open on the removed file would leave nothing at this path.
        QVERIFY(QFile::remove(*maveloLogFilePath()));
        maveloAppendLog(QStringLiteral("after"));
        QCOMPARE(TestSupport::logEvents(), QStringList{QStringLiteral("after")});
    }

    void concurrentAppendsStayWhole()
    {
        constexpr int threads = 8;
        constexpr int perThread = 1000;
        std::vector<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            // `t` is captured by value because the loop changes it while the worker runs.
            workers.push_back(QThread::create([t] {
                for (int i = 0; i < perThread; ++i)
                    maveloAppendLog(
                        QStringLiteral("worker t=%1 i=%2 padding=%3").arg(t).arg(i).arg(QString(40, QLatin1Char('x'))));
            }));
            workers.back()->start();
        }
        for (QThread *worker : workers) {
            QVERIFY(worker->wait(60000));
            delete worker;
        }
        const QStringList lines = TestSupport::logLines();
        QCOMPARE(lines.size(), threads * perThread);
        // `t=\d` takes one digit, enough for workers 0 to 7; more than ten threads would need
        // `\d+`. The exact padding and both anchors make a cut or interleaved line fail.
        static const QRegularExpression whole(QStringLiteral(R"(^\[[^\]]+Z\] worker t=\d i=\d+ padding=x{40}$)"));
        QSet<QString> seen;
        for (const QString &line : lines) {
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
            // The stamp is dropped, so an entry written twice in different seconds still counts
            // once. 8000 lines with 8000 different texts mean none was lost or doubled.
            seen.insert(line.mid(line.indexOf(QStringLiteral("] ")) + 2));
        }
        QCOMPARE(seen.size(), threads * perThread);
    }

    // Each break character becomes a space of its own, so "\r\n" leaves two.
    void outsideTextBecomesOneLine() { QCOMPARE(maveloLogText(QStringLiteral("a\r\nb\nc")), QStringLiteral("a  b c")); }

    // The machine field of uname, as the system's own uname command prints it.
    void hardwareNameIsTheMachineField()
    {
        QProcess uname;
        uname.start(QStringLiteral("uname"), {QStringLiteral("-m")});
        QVERIFY(uname.waitForFinished(10000));
        const QString expected = QString::fromLatin1(uname.readAllStandardOutput()).trimmed();
        QVERIFY(!expected.isEmpty());
        QCOMPARE(machineHardwareName(), expected);
    }
};

MAVELO_TEST_MAIN(TestClientLog)
#include "tst_clientlog.moc"
