#include "core/QuitWait.h"

#include "core/ClientLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>
#include <QStringList>
#include <QTimer>

namespace QuitWait {

namespace {

// The holds alive, by kind; whether quitting is waiting for them.
QMap<QString, int> holds;
bool waiting = false;

}

Hold::Hold(QString kind) : m_kind(std::move(kind))
{
    ++holds[m_kind];
}

Hold::~Hold()
{
    if (--holds[m_kind] == 0)
        holds.remove(m_kind);
}

int held(const QString &kind)
{
    if (!kind.isEmpty())
        return holds.value(kind);
    int count = 0;
    for (const int each : std::as_const(holds))
        count += each;
    return count;
}

bool quitting()
{
    return waiting;
}

bool finish(std::chrono::milliseconds longest)
{
    if (holds.isEmpty())
        return true;
    QStringList what;
    for (auto it = holds.constBegin(); it != holds.constEnd(); ++it)
        what << it.key() + u'=' + QString::number(it.value());
    maveloAppendLog(QStringLiteral("quit_waits ") + what.join(u' '));
    waiting = true;
    // The end of the wait wakes the wait below should nothing else.
    bool ended = false;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, [&ended] { ended = true; });
    end.start(longest);
    // Events, not a nested event loop: a second request to quit ends every
    // event loop running, and it would end this wait too.
    while (!holds.isEmpty() && !ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    waiting = false;
    if (holds.isEmpty())
        return true;
    for (auto it = holds.constBegin(); it != holds.constEnd(); ++it)
        maveloAppendLog(it.key() + QStringLiteral("_unfinished count=") + QString::number(it.value()));
    return false;
}

}
