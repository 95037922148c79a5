#include "core/Clock.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

struct ClockState
{
    double factor = 1.0;
    QDateTime wallBase; // wall time when the speed-up was set (null: real time)
    QElapsedTimer since; // real time elapsed since then
    QElapsedTimer monotonic; // real time since first use
    qint64 monotonicBase = 0; // sped-up milliseconds up to the last speed-up change
    qint64 monotonicRealAtChange = 0;
};

ClockState &state()
{
    static ClockState s = [] {
        ClockState initial;
        initial.monotonic.start();
        return initial;
    }();
    return s;
}

} // namespace

namespace Clock {

QDateTime now()
{
    const ClockState &s = state();
    if (s.factor == 1.0 || s.wallBase.isNull())
        return QDateTime::currentDateTime();
    return s.wallBase.addMSecs(qint64(std::llround(double(s.since.elapsed()) * s.factor)));
}

qint64 monotonicMs()
{
    const ClockState &s = state();
    const qint64 real = s.monotonic.elapsed() - s.monotonicRealAtChange;
    return s.monotonicBase + qint64(std::llround(double(real) * s.factor));
}

std::chrono::milliseconds realDuration(std::chrono::milliseconds stated)
{
    const double factor = state().factor;
    if (factor == 1.0 || stated.count() <= 0)
        return stated;
    // A wait never becomes zero, so timers keep firing in order.
    return std::chrono::milliseconds(std::max<qint64>(1, qint64(std::llround(double(stated.count()) / factor))));
}

QCoro::Task<> sleep(std::chrono::milliseconds stated)
{
    co_await QCoro::sleepFor(realDuration(stated));
}

void startTimer(QTimer &timer, std::chrono::milliseconds statedInterval)
{
    timer.start(realDuration(statedInterval));
}

void setSpeedUp(double factor)
{
    ClockState &s = state();
    if (!(factor > 0) || !std::isfinite(factor))
        factor = 1.0;
    s.monotonicBase = monotonicMs();
    s.monotonicRealAtChange = s.monotonic.elapsed();
    s.wallBase = factor == 1.0 ? QDateTime() : now();
    s.since.start();
    s.factor = factor;
}

double speedUp()
{
    return state().factor;
}

} // namespace Clock
