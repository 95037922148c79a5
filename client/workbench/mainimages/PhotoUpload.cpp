// Product photos from disk, held as data URLs.

#include "workbench/mainimages/MainImageTool.h"

#include "core/ClientLog.h"
#include "core/FileDialogs.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/product/WorkbenchSnapshot.h"
#include "workbench/runs/RunGuard.h"
#include "workbench/runs/RunLanding.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

namespace {

// The media type follows the file name alone; the bytes are not looked at.
QString mediaTypeForName(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

// The files that could be read, as data URLs, in the order given. A file that
// cannot be read is left out.
QList<ImageSource> readPhotos(const QStringList &files)
{
    QList<ImageSource> photos;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            continue;
        photos.append(QStringLiteral("data:") + mediaTypeForName(path) + QStringLiteral(";base64,")
                      + QString::fromLatin1(bytes.toBase64()));
    }
    return photos;
}

}

void MainImageTool::uploadImages()
{
    FileDialogs::OpenRequest request;
    request.title = QStringLiteral("上传商品图片");
    request.nameFilter = QStringLiteral("图片 (*.png *.jpg *.jpeg *.webp)");
    request.multiple = true;
    const QPointer<MainImageTool> self(this);
    const std::optional<QStringList> files = FileDialogs::current().openFiles(request);
    if (!self || !files)
        return;
    addPhotos(*files);
}

QCoro::Task<> MainImageTool::addPhotos(QStringList files)
{
    const RunGuard guard(m_landing);
    // Photos of megabytes: reading them and writing their Base64 text would
    // hold the window for as long.
    const QList<ImageSource> read = co_await QtConcurrent::run(&readPhotos, files);
    if (!guard.alive())
        co_return;
    if (guard.productOpen()) {
        m_product.setPhotos(m_product.photos() + read);
        if (m_product.refIndex() >= m_product.photos().size())
            m_product.setRefIndex(0);
        if (!m_product.photos().isEmpty())
            m_product.setCanvasMode(QStringLiteral("material"));
    } else {
        // The seller opened another product while the files were read: the
        // photos go with the one they were chosen for.
        WorkbenchSnapshot *kept = guard.productKept() ? m_landing.storedSnapshot(guard.offerId()) : nullptr;
        if (!kept || read.isEmpty()) {
            maveloAppendLog(QStringLiteral("upload_photos_dropped count=") + QString::number(read.size()));
            co_return;
        }
        kept->uploaded += read;
        if (kept->refIndex >= kept->uploaded.size())
            kept->refIndex = 0;
        kept->canvasMode = QStringLiteral("material");
    }
    emit draftChanged();
}
