// Product photos from disk, held as data URLs.

#include "workbench/mainimages/MainImageTool.h"

#include "core/ClientLog.h"
#include "core/FileDialogs.h"
#include "core/QuitWait.h"
#include "workbench/pictures/PhotoCheck.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/product/WorkbenchSnapshot.h"
#include "workbench/runs/ImageRuns.h"
#include "workbench/runs/RunGuard.h"
#include "workbench/runs/RunLanding.h"
#include "workbench/runs/RunServices.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

namespace {

// The media type follows the file name alone, whatever kind of picture the bytes hold.
QString mediaTypeForName(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

struct ReadPhotos
{
    QList<ImageSource> photos; // as data URLs, in the order given
    QStringList refused; // the names of the files left out as unreadable
    QStringList tooLarge; // the names of the pictures left out as too large to use
};

// The files that could be read and hold a picture whole, as data URLs. A
// file that cannot be read, holds no picture or holds one cut short (a copy
// broken off part way, which would show half grey and be sent with every
// picture made) is left out, and named; so is a picture too large for the
// workbench to show or use, which a run would send unseen. Each is decoded
// once here; its verdict is remembered, so that no run decodes it again to
// check it.
ReadPhotos readPhotos(const QStringList &files)
{
    ReadPhotos read;
    for (const QString &path : files) {
        QFile file(path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        const PhotoCheck::Verdict verdict = file.isOpen() && file.error() == QFileDevice::NoError
            ? PhotoCheck::ofBytes(bytes)
            : PhotoCheck::Verdict::NoPicture;
        if (verdict == PhotoCheck::Verdict::TooLarge) {
            read.tooLarge.append(QFileInfo(path).fileName());
            continue;
        }
        if (verdict != PhotoCheck::Verdict::Whole) {
            read.refused.append(QFileInfo(path).fileName());
            continue;
        }
        const QString photo = QStringLiteral("data:") + mediaTypeForName(path) + QStringLiteral(";base64,")
            + QString::fromLatin1(bytes.toBase64());
        PhotoCheck::remember(photo, verdict);
        read.photos.append(photo);
    }
    return read;
}

// What the upload says of the files it left out: each named, the unreadable
// ones apart from those too large, which want another remedy.
QString refusedText(const ReadPhotos &read)
{
    return PhotoCheck::leftOutText(read.refused, read.tooLarge, QStringLiteral("未添加"));
}

}

const QString MainImageTool::uploadDuringCollectionText = QStringLiteral("正在采集商品，请稍候再上传");

bool MainImageTool::collectionAllowsUpload()
{
    if (!m_services.runs().collectionOut())
        return true;
    emit toast(uploadDuringCollectionText);
    return false;
}

void MainImageTool::uploadImages()
{
    FileDialogs::OpenRequest request;
    request.title = QStringLiteral("上传商品图片");
    request.nameFilter = QStringLiteral("图片 (*.png *.jpg *.jpeg *.webp)");
    request.multiple = true;
    // A collection out is about to replace the product open (or to give up
    // and go back to the one left): a photo added to it now would be lost
    // with it.
    if (!collectionAllowsUpload())
        return;
    const QPointer<MainImageTool> self(this);
    const std::optional<QStringList> files = FileDialogs::current().openFiles(request);
    if (!self || !files || !collectionAllowsUpload())
        return;
    addPhotos(*files);
}

QCoro::Task<> MainImageTool::addPhotos(QStringList files)
{
    // The photos the seller picked are theirs the moment the dialog closes:
    // quitting while they are read waits for them to land in their product,
    // which its last save of the draft then keeps.
    const QuitWait::Hold picked(QStringLiteral("photos"));
    const RunGuard guard(m_landing);
    // Photos of megabytes: reading them and writing their Base64 text would
    // hold the window for as long.
    const ReadPhotos checked = co_await QtConcurrent::run(&readPhotos, files);
    if (!guard.alive())
        co_return;
    // A collection that began while the files were read: looked at again
    // right before the photos are added, with nothing awaited between. None
    // is added; the seller is told to bring them again once it is over.
    if (!collectionAllowsUpload())
        co_return;
    // Said whichever product is open now: it is about the seller's files.
    if (!checked.refused.isEmpty() || !checked.tooLarge.isEmpty())
        emit toast(refusedText(checked));
    const QList<ImageSource> &read = checked.photos;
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
