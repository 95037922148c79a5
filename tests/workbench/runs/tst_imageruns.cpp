#include "TestSupport.h"

#include "workbench/runs/ImageRuns.h"

#include <QSignalSpy>
#include <QTimer>

// The run state every image tool shares: the one `generating` flag and its
// progress.
class TestImageRuns : public QObject
{
    Q_OBJECT

private slots:
    // Fresh: idle at 0. Every assignment announces, also of the value held.
    void freshStateAndAnnouncements()
    {
        ImageRuns runs;
        QCOMPARE(runs.generating(), false);
        QCOMPARE(runs.genProgress(), 0.0);
        QSignalSpy generating(&runs, &ImageRuns::generatingChanged);
        QSignalSpy progress(&runs, &ImageRuns::genProgressChanged);
        runs.setGenerating(false);
        runs.setGenerating(false);
        runs.setGenProgress(0);
        runs.setGenProgress(0);
        QCOMPARE(generating.count(), 2);
        QCOMPARE(progress.count(), 2);
    }

    // The ramp climbs to its ceiling and stops there: nothing ticks while the
    // run waits for its reply.
    void rampStopsAtItsCeiling()
    {
        ImageRuns runs;
        runs.setGenerating(true);
        runs.startProgressRamp();
        QTRY_COMPARE(runs.genProgress(), 92.0);
        QTRY_VERIFY(runs.findChildren<QTimer *>().isEmpty());
        QCOMPARE(runs.genProgress(), 92.0);
    }

    // The end of a one-image run: idle again, at 100 only when its result may be stored.
    void finishingARampRun_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<double>("progress");
        QTest::newRow("made") << true << false << true << 100.0;
        QTest::newRow("failed") << true << true << false << 0.0;
        QTest::newRow("no place any more") << false << false << false << 0.0;
    }
    void finishingARampRun()
    {
        QFETCH(bool, kept);
        QFETCH(bool, failed);
        QFETCH(bool, stored);
        QFETCH(double, progress);
        ImageRuns runs;
        runs.setGenerating(true);
        runs.startProgressRamp();
        QTRY_VERIFY(runs.genProgress() > 0);
        QCOMPARE(runs.finishRampRun(kept, failed), stored);
        QVERIFY(!runs.generating());
        QCOMPARE(runs.genProgress(), progress);
    }
};

MAVELO_TEST_MAIN(TestImageRuns)
#include "tst_imageruns.moc"
