// The client's clock: a sped-up clock keeps every stated duration in
// proportion, so waits, timers and "now" agree with each other.
#include "core/Clock.h"

#include "TestSupport.h"

#include <QCoroTask>
#include <QTimer>

using namespace std::chrono_literals;

// The coroutine's frame keeps `done` as a reference, so the caller's flag must outlive the sleep.
static QCoro::Task<> sleepThenMark(std::chrono::milliseconds stated, bool &done)
{
    co_await Clock::sleep(stated);
    done = true;
}

class TestClock : public QObject
{
    Q_OBJECT

private slots:
    // The speed is shared by the whole process. Setting it back here, which Qt Test does after a
    // failed function too, keeps one test's fast clock out of the next.
    void cleanup() { Clock::setSpeedUp(1); }

    void realTimeKeepsStatedDurations()
    {
        Clock::setSpeedUp(1);
        QCOMPARE(Clock::realDuration(120ms), 120ms);
        QCOMPARE(Clock::realDuration(0ms), 0ms);
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = Clock::now();
        QVERIFY(qAbs(before.msecsTo(now)) < 1000);
    }

    // The real wait is the stated one divided by the factor: 5000 / 1000 = 5 ms. 120 / 1000 would
    // come to 0 in whole milliseconds and is held at 1. A negative factor is ignored, so 300 stays
    // 300.
    void speedUpShortensWaitsButNeverToZero_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("stated");
        QTest::addColumn<int>("real");
        QTest::newRow("5 s at 1000") << 1000.0 << 5000 << 5;
        QTest::newRow("0.12 s at 1000 stays 1 ms") << 1000.0 << 120 << 1;
        QTest::newRow("360 s at 1000") << 1000.0 << 360000 << 360;
        QTest::newRow("bad factor is real time") << -3.0 << 300 << 300;
    }
    void speedUpShortensWaitsButNeverToZero()
    {
        QFETCH(double, factor);
        QFETCH(int, stated);
        QFETCH(int, real);
        Clock::setSpeedUp(factor);
        QCOMPARE(Clock::realDuration(std::chrono::milliseconds(stated)).count(), real);
    }

    void sleepAdvancesNowByTheStatedDuration()
    {
        Clock::setSpeedUp(1000);
        const QDateTime start = Clock::now();
        const qint64 startMono = Clock::monotonicMs();
        bool done = false;
        QCoro::Task<> task = sleepThenMark(20s, done);
        // 20 s stated is about 20 ms real at this speed, while the 5000 ms limit is real time. The
        // macro runs the event loop, which the sleeping coroutine needs in order to resume.
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        // Only a lower bound holds: each real millisecond of lateness adds a whole second to the
        // fast clock.
        QVERIFY(start.msecsTo(Clock::now()) >= 20000);
        QVERIFY(Clock::monotonicMs() - startMono >= 20000);
    }

    void timersFireAtTheScaledInterval()
    {
        Clock::setSpeedUp(1000);
        QTimer timer;
        int ticks = 0;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        Clock::startTimer(timer, 1s);
        // 1000 ms stated / 1000 = 1 ms on the timer itself.
        QCOMPARE(timer.interval(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 10, 5000);
    }

    void monotonicTimeDoesNotJumpBackWhenTheSpeedChanges()
    {
        const qint64 start = Clock::monotonicMs();
        Clock::setSpeedUp(1000);
        // Some seconds of the fast clock go by.
        QTRY_VERIFY(Clock::monotonicMs() - start >= 5000);
        // By now the clock has gained at least 5000 ms in a few real ones. Going back to real
        // speed must go on from this reading; counting the real time since the start instead would
        // fall below it.
        const qint64 fast = Clock::monotonicMs();
        Clock::setSpeedUp(1);
        QVERIFY(Clock::monotonicMs() >= fast);
    }
};

MAVELO_TEST_MAIN(TestClock)
#include "tst_clock.moc"
