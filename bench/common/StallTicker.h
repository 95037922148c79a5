// The longest stall of the main thread: the longest gap between the ticks of
// a 4 ms timer on it, the longest time the window could not have drawn.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class StallTicker
{
public:
    // Starts ticking now.
    StallTicker()
    {
        m_ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_ticks.start(4);
    }

    // The longest gap so far, the one up to now included (up to stop(), once stopped).
    double longestMs()
    {
        if (m_ticks.isActive())
            tick();
        return double(m_longest) / 1e6;
    }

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
