// The longest stall of the main thread: the longest gap between the ticks of
// a 4 ms timer on it, the longest time the window could not have drawn.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <utility>

class StallTicker
{
public:
    // Starts ticking now, every `tickMs` milliseconds.
    explicit StallTicker(int tickMs = 4)
    {
        m_ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_ticks.start(tickMs);
    }

    // The longest gap so far, the one up to now included (up to stop(), once stopped).
    double longestMs()
    {
        if (m_ticks.isActive())
            tick();
        return double(m_longest) / 1e6;
    }

    // The longest gap since the last take (or the start), the gap up to now
    // included, in nanoseconds; the next take measures from here.
    qint64 take()
    {
        tick();
        return std::exchange(m_longest, 0);
    }

    // Nanoseconds since the start.
    qint64 now() const { return m_clock.nsecsElapsed(); }

    void stop()
    {
        tick();
        m_ticks.stop();
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QElapsedTimer m_clock;
    QTimer m_ticks;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
