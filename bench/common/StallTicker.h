// The longest stall of the main thread: the longest gap between the ticks of
// a 4 ms timer on it, the longest time the window could not have drawn.
//
// With BENCH_STALL_TRACE=<ms> in the environment the ticker also says what the
// main thread was doing in each gap longer than <ms>: a watch thread samples
// the main thread's stack every millisecond or two while a gap lasts (a signal
// to the main thread, whose handler takes the stack), and stop() (or the end
// of the ticker) prints to stderr each such stall, longest first, with the
// functions found most often on its samples and its most frequent stack.
// Function names come from addr2line (a build with -g names the client's own
// functions, lambdas and inlined ones included) and else from the dynamic
// symbols.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <limits>
#include <memory>
#include <pthread.h>
#include <thread>
#include <utility>

namespace StallTrace {

constexpr int maxFrames = 48;
constexpr int maxSamples = 8192;

struct Sample
{
    qint64 stallStart = 0; // the tick the stall began after, ns of the ticker's clock
    int frames = 0;
    std::array<void *, maxFrames> stack{};
};

// One tracer at a time: the signal handler writes into these.
inline std::atomic<int> &sampleCount()
{
    static std::atomic<int> count{0};
    return count;
}
inline Sample *samples()
{
    static const std::unique_ptr<Sample[]> all(new Sample[maxSamples]);
    return all.get();
}
inline std::atomic<qint64> &pendingStart()
{
    static std::atomic<qint64> start{0};
    return start;
}

inline void takeSample(int)
{
    const int at = sampleCount().fetch_add(1);
    if (at >= maxSamples)
        return;
    Sample &sample = samples()[at];
    sample.stallStart = pendingStart().load();
    sample.frames = backtrace(sample.stack.data(), maxFrames);
}

inline int signalNumber()
{
    return SIGRTMIN + 5;
}

// "function (file:line)" for each address, by addr2line on each module and
// else by the module's dynamic symbols.
inline QHash<void *, QString> names(const QList<void *> &addresses)
{
    QHash<void *, QString> named;
    QMap<QString, QList<QPair<void *, quintptr>>> byModule;
    for (void *address : addresses) {
        Dl_info info{};
        // A return address: the call is the byte before it.
        void *call = static_cast<char *>(address) - 1;
        if (!dladdr(call, &info) || !info.dli_fname) {
            named.insert(address, QStringLiteral("0x%1").arg(quintptr(address), 0, 16));
            continue;
        }
        QString fallback = QString::fromLocal8Bit(info.dli_fname).section(u'/', -1);
        if (info.dli_sname) {
            int status = 0;
            char *demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            fallback = QString::fromLocal8Bit(status == 0 ? demangled : info.dli_sname) + QStringLiteral("  [")
                + fallback + u']';
            std::free(demangled);
        }
        named.insert(address, fallback);
        byModule[QString::fromLocal8Bit(info.dli_fname)].append({address, quintptr(call) - quintptr(info.dli_fbase)});
    }
    for (auto it = byModule.cbegin(); it != byModule.cend(); ++it) {
        QStringList arguments{QStringLiteral("-C"), QStringLiteral("-f"), QStringLiteral("-e"), it.key()};
        for (const auto &[address, offset] : it.value())
            arguments << QStringLiteral("0x%1").arg(offset, 0, 16);
        QProcess addr2line;
        addr2line.start(QStringLiteral("addr2line"), arguments);
        if (!addr2line.waitForFinished(60000))
            continue;
        const QStringList lines = QString::fromLocal8Bit(addr2line.readAllStandardOutput()).split(u'\n');
        for (qsizetype i = 0; i < it.value().size() && 2 * i + 1 < lines.size(); ++i) {
            const QString function = lines.at(2 * i);
            if (function.isEmpty() || function.startsWith(u'?'))
                continue;
            const QString place = lines.at(2 * i + 1).section(u'/', -1);
            named.insert(it.value().at(i).first,
                         place.startsWith(u'?') ? function : function + QStringLiteral("  (") + place + u')');
        }
    }
    return named;
}

} // namespace StallTrace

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
        const int traceMs = qEnvironmentVariableIntValue("BENCH_STALL_TRACE");
        if (traceMs > 0)
            startTracing(qint64(traceMs) * 1000000);
    }

    ~StallTicker() { stopTracing(); }

    StallTicker(const StallTicker &) = delete;
    StallTicker &operator=(const StallTicker &) = delete;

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

    // How many gaps so far were longer than `ms` (at least 16).
    int countOver(double ms) const
    {
        return int(std::count_if(m_stalls.cbegin(), m_stalls.cend(),
                                 [ms](const Stall &stall) { return stall.length > ms * 1e6; }));
    }

    void stop()
    {
        tick();
        m_ticks.stop();
        stopTracing();
    }

private:
    struct Stall
    {
        qint64 start = 0;
        qint64 length = 0;
    };

    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 gap = now - m_last;
        m_longest = std::max(m_longest, gap);
        if (gap > std::min<qint64>(m_traceNs, 16000000))
            m_stalls.append({m_last, gap});
        m_last = now;
        m_lastTick.store(now);
    }

    void startTracing(qint64 thresholdNs)
    {
        m_traceNs = thresholdNs;
        // Nothing the handler uses may be made in it (it may interrupt malloc):
        // the unwinder is loaded and the samples' room made here.
        void *warm[4];
        backtrace(warm, 4);
        StallTrace::samples();
        StallTrace::sampleCount().store(0);
        struct sigaction action = {};
        action.sa_handler = &StallTrace::takeSample;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(StallTrace::signalNumber(), &action, nullptr);
        const pthread_t main = pthread_self();
        m_watching.store(true);
        m_watch = std::thread([this, main] {
            while (m_watching.load()) {
                std::this_thread::sleep_for(std::chrono::microseconds(1500));
                const qint64 last = m_lastTick.load();
                if (m_clock.nsecsElapsed() - last > m_traceNs) {
                    StallTrace::pendingStart().store(last);
                    pthread_kill(main, StallTrace::signalNumber());
                }
            }
        });
    }

    void stopTracing()
    {
        if (!m_watch.joinable())
            return;
        m_watching.store(false);
        m_watch.join();
        report();
    }

    void report()
    {
        const int count = std::min(StallTrace::sampleCount().load(), StallTrace::maxSamples);
        QList<Stall> stalls;
        for (const Stall &stall : std::as_const(m_stalls)) {
            if (stall.length > m_traceNs)
                stalls << stall;
        }
        std::sort(stalls.begin(), stalls.end(), [](const Stall &a, const Stall &b) { return a.length > b.length; });
        QList<void *> addresses;
        QSet<void *> seen;
        for (int i = 0; i < count; ++i) {
            const StallTrace::Sample &sample = StallTrace::samples()[i];
            for (int f = 0; f < sample.frames; ++f) {
                if (!seen.contains(sample.stack[f])) {
                    seen.insert(sample.stack[f]);
                    addresses << sample.stack[f];
                }
            }
        }
        const QHash<void *, QString> names = StallTrace::names(addresses);
        std::fprintf(stderr, "stall trace: %lld stalls over %.0f ms, %d samples\n", qlonglong(stalls.size()),
                     m_traceNs / 1e6, count);
        for (qsizetype s = 0; s < std::min<qsizetype>(stalls.size(), 6); ++s) {
            const Stall &stall = stalls.at(s);
            QMap<QString, int> inclusive;
            QMap<QStringList, int> stacks;
            int taken = 0;
            for (int i = 0; i < count; ++i) {
                const StallTrace::Sample &sample = StallTrace::samples()[i];
                if (sample.stallStart != stall.start)
                    continue;
                ++taken;
                QSet<QString> once;
                QStringList stack;
                // The first two frames are the handler and the signal trampoline.
                for (int f = 2; f < sample.frames; ++f) {
                    const QString name = names.value(sample.stack[f]);
                    if (stack.size() < 14)
                        stack << name;
                    if (!once.contains(name)) {
                        once.insert(name);
                        ++inclusive[name];
                    }
                }
                ++stacks[stack];
            }
            std::fprintf(stderr,
                         "\nstall of %.1f ms at %.3f s, %d samples; functions on the stack (share of samples):\n",
                         stall.length / 1e6, stall.start / 1e9, taken);
            if (taken == 0)
                continue;
            QList<QPair<int, QString>> ranked;
            for (auto it = inclusive.cbegin(); it != inclusive.cend(); ++it)
                ranked.append({it.value(), it.key()});
            std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
            for (qsizetype r = 0; r < std::min<qsizetype>(ranked.size(), 40); ++r)
                std::fprintf(stderr, "  %3d%%  %s\n", ranked.at(r).first * 100 / taken,
                             qPrintable(ranked.at(r).second.left(220)));
            const auto common = std::max_element(stacks.cbegin(), stacks.cend());
            std::fprintf(stderr, "  most frequent stack (%d samples), innermost first:\n", common.value());
            for (const QString &frame : common.key())
                std::fprintf(stderr, "      %s\n", qPrintable(frame.left(220)));
        }
        std::fflush(stderr);
    }

    QElapsedTimer m_clock;
    QTimer m_ticks;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    std::atomic<qint64> m_lastTick{0};
    qint64 m_traceNs = std::numeric_limits<qint64>::max();
    std::atomic<bool> m_watching{false};
    std::thread m_watch;
    QList<Stall> m_stalls;
};
