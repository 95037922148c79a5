#include "workbench/draft/DraftFile.h"

#include "core/ClientLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// The set-aside drafts whose seller has not been told yet.
const QString toTellKey = QStringLiteral("mavelo.unreadableDraftsToTell");

void rememberToTell(const QStringList &paths)
{
    QSettings settings;
    if (paths.isEmpty())
        settings.remove(toTellKey);
    else
        settings.setValue(toTellKey, paths);
    settings.sync();
}

}

std::optional<QString> DraftFile::path()
{
    const std::optional<QString> folder = maveloSupportDirectory();
    if (!folder)
        return std::nullopt;
    QDir().mkpath(*folder);
    return *folder + QStringLiteral("/workbench-draft.json");
}

std::optional<QString> DraftFile::setAside(const QString &path)
{
    const QString base = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = base;
    for (int n = 1; QFile::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // Noted before the move: a launch that ends right after it still leaves
    // the seller to be told (a name whose file is not there is never told).
    QStringList toTell = QSettings().value(toTellKey).toStringList();
    rememberToTell(toTell + QStringList{target});
    if (!QFile::rename(path, target)) {
        rememberToTell(toTell);
        return std::nullopt;
    }
    return target;
}

QStringList DraftFile::setAsideToTell()
{
    QStringList paths;
    for (const QString &path : QSettings().value(toTellKey).toStringList()) {
        if (QFileInfo(path).isFile() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

void DraftFile::setAsideTold(const QStringList &paths)
{
    QStringList left = setAsideToTell();
    for (const QString &path : paths)
        left.removeAll(path);
    rememberToTell(left);
}
