// The client's one source of time: the wall clock, waits inside tasks and the
// intervals of repeating timers. Tests speed it up, so a 360 s wait takes
// a third of a second and a 0.12 s ramp tick a fraction of a millisecond,
// while every duration the code states stays the real one.
#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>

class QTimer;

namespace Clock {

// The current time; under a speed-up it runs that many times faster, from the
// moment the speed-up was set.
QDateTime now();

// Milliseconds on a monotonic clock (sped up like now()); for measuring waits.
qint64 monotonicMs();

// How long a stated duration really lasts under the current speed-up.
std::chrono::milliseconds realDuration(std::chrono::milliseconds stated);

// Waits for the stated duration (sped up in tests). Awaited on the main thread.
QCoro::Task<> sleep(std::chrono::milliseconds stated);

// Starts a timer that fires every stated interval (sped up in tests).
void startTimer(QTimer &timer, std::chrono::milliseconds statedInterval);

// Tests only: every stated duration lasts 1/factor of its length. 1 is real time.
void setSpeedUp(double factor);
double speedUp();

} // namespace Clock
