/*
 * Gives exports the bytes of a result, their PNG form, and a write that reports failure as text.
 */
#include "workbench/model/ExportFiles.h"

#include "core/AtomicFile.h"

#include <QBuffer>
#include <QImage>

namespace ExportFiles {

bool writeWhole(const QString &path, const QByteArray &bytes, QString *reason)
{
    const std::optional<QString> failure = AtomicFile::write(path, bytes);
    if (failure && reason)
        *reason = *failure;
    return !failure;
}

// The arguments come by value so that they live as long as the coroutine, whatever the caller's
// do.
QCoro::Task<std::optional<WorkbenchModel::RawImage>> imageBytes(BackendClient backend, QString source)
{
    std::optional<WorkbenchModel::RawImage> raw = WorkbenchModel::rawImageBytes(source);
    // A data URL that does not decode ends here with no result; only other sources go to the
    // backend.
    if (raw || source.startsWith(QLatin1String("data:")))
        co_return raw;
    const std::optional<QString> data = co_await backend.fetchImageDataURL(source);
    if (data)
        raw = WorkbenchModel::rawImageBytes(*data);
    co_return raw;
}

QByteArray asPng(const QByteArray &bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    // The signature alone decides, so a PNG is returned without being decoded.
    if (bytes.startsWith(signature))
        return bytes;
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? png : QByteArray();
}

}
