// A fresh home for a benchmark process: HOME and the XDG data and config
// folders point into a temporary folder for as long as the returned folder
// lives, so that no benchmark reads or writes the seller's own client folder
// (its draft, its session, its log, its settings).
#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace BenchHome {

inline std::unique_ptr<QTemporaryDir> useFresh()
{
    auto home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", QFile::encodeName(home->path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home->filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->filePath(QStringLiteral("config"))));
    return home;
}

} // namespace BenchHome
