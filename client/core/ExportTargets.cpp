#include "core/ExportTargets.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <map>

namespace {

// The claims under way by their numbers, which tell the order they were made in.
std::map<quint64, QStringList> &claims()
{
    static std::map<quint64, QStringList> held;
    return held;
}

// The number of the last claim on each place claimed so far.
QHash<QString, quint64> &lastClaims()
{
    static QHash<QString, quint64> last;
    return last;
}

quint64 nextNumber = 1;

// One spelling for one place: "a/./b" and "a/b/" are the same file.
QString placeOf(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

ExportTargets &ExportTargets::instance()
{
    // Made on first use, on the main thread, and kept for the process's life.
    static ExportTargets *const targets = new ExportTargets;
    return *targets;
}

bool ExportTargets::claimed(const QString &path)
{
    const QString place = placeOf(path);
    return std::any_of(claims().cbegin(), claims().cend(),
                       [&](const auto &claim) { return claim.second.contains(place); });
}

quint64 ExportTargets::mark()
{
    return nextNumber - 1;
}

bool ExportTargets::claimedSince(quint64 mark, const QString &path)
{
    return lastClaims().value(placeOf(path)) > mark;
}

ExportTargets::Claim::Claim(const QStringList &paths) : m_number(nextNumber++)
{
    QStringList places;
    for (const QString &path : paths) {
        places.append(placeOf(path));
        lastClaims().insert(places.last(), m_number);
    }
    claims().emplace(m_number, places);
    emit instance().changed();
}

ExportTargets::Claim::~Claim()
{
    claims().erase(m_number);
    emit instance().changed();
}

bool ExportTargets::Claim::waiting() const
{
    const QStringList &mine = claims().at(m_number);
    for (auto it = claims().cbegin(); it != claims().cend() && it->first < m_number; ++it) {
        if (std::any_of(mine.cbegin(), mine.cend(), [&](const QString &place) { return it->second.contains(place); }))
            return true;
    }
    return false;
}

QCoro::Task<> ExportTargets::Claim::turn() const
{
    // Each release is heard from the event loop, after the export that made
    // it has gone on; the claims are looked at again every time.
    while (waiting())
        co_await qCoro(&instance(), &ExportTargets::changed);
}
