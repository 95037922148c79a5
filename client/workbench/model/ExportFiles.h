#pragma once

#include "service/BackendClient.h"
#include "workbench/model/WorkbenchModel.h"

#include <QByteArray>
#include <QString>
#include <qcorotask.h>

#include <optional>

// What the exports of the workbench's results share.
namespace ExportFiles {

// Writes `bytes` as the whole new content of `path` (one atomic write), or
// leaves the old file as it was; the reason of a failure in `reason`.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

// The bytes of a result: a data URL decoded, a link fetched first.
QCoro::Task<std::optional<WorkbenchModel::RawImage>> imageBytes(BackendClient backend, QString source);

// PNG bytes as they are; any other picture re-encoded as PNG; empty when the
// bytes are no picture.
QByteArray asPng(const QByteArray &bytes);

}
