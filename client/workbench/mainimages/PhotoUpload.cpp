// Product photos from disk, held as data URLs.

#include "workbench/mainimages/MainImageTool.h"

#include "core/FileDialogs.h"
#include "workbench/model/WorkbenchProduct.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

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

    QList<ImageSource> photos = m_product.photos();
    for (const QString &path : *files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            continue;
        photos.append(QStringLiteral("data:") + mediaTypeForName(path) + QStringLiteral(";base64,")
                      + QString::fromLatin1(bytes.toBase64()));
    }
    m_product.setPhotos(std::move(photos));
    if (m_product.refIndex() >= m_product.photos().size())
        m_product.setRefIndex(0);
    if (!m_product.photos().isEmpty())
        m_product.setCanvasMode(QStringLiteral("material"));
    emit draftChanged();
}
