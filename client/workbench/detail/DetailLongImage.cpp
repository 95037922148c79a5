// The long detail image: the module pictures stacked into one PNG, and its export.

#include "workbench/detail/DetailTool.h"

#include "core/AtomicFile.h"
#include "core/FileDialogs.h"
#include "workbench/model/PictureCheck.h"
#include "workbench/model/PictureDecoder.h"
#include "workbench/model/PngWriter.h"
#include "workbench/model/WorkbenchModel.h"

#include <QCoroFuture>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

QImage DetailTool::stackDetailTiles(const QList<QImage> &tiles)
{
    constexpr double width = detailLongWidth;
    QList<double> heights;
    double total = 0;
    for (const QImage &tile : tiles) {
        const double height = tile.width() > 0 ? width * tile.height() / tile.width() : width;
        heights << height;
        total += height;
    }
    if (tiles.isEmpty())
        return {};
    // The canvas is whole pixels; the tiles keep their fractional places on it.
    QImage canvas(int(width), int(std::max<long>(1, std::lround(total))), QImage::Format_RGB32);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    double top = 0;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        painter.drawImage(QRectF(0, top, width, heights.at(i)), tiles.at(i));
        top += heights.at(i);
    }
    return canvas;
}

DetailTool::DetailLong DetailTool::composeDetailLongWork(const QStringList &sources)
{
    // Each tile is decoded within the pictures' bounds and left out when it
    // is none or taller than a module may be.
    QList<QImage> tiles;
    for (const QString &source : sources) {
        const std::optional<QByteArray> bytes =
            source.startsWith(QLatin1String("data:")) ? PictureDecoder::dataUrlBytes(source) : std::nullopt;
        if (!bytes)
            continue;
        // Decoded no larger than it is drawn: detailLongWidth wide.
        const QImage tile = PictureDecoder::decode(*bytes, QSize(detailLongWidth, detailLongWidth * 64)).image;
        if (tile.isNull() || PictureCheck::tallerThan(tile.size(), PictureCheck::maxDetailTallness))
            continue;
        tiles << tile;
    }
    if (tiles.isEmpty())
        return {};
    const QByteArray png = PngWriter::encode(stackDetailTiles(tiles), PngWriter::Channels::Rgb);
    if (png.isEmpty())
        return {};
    return {PngWriter::dataUrl(png), int(tiles.size())};
}

QCoro::Task<int> DetailTool::composeDetailLong()
{
    QStringList sources;
    for (const DetailTile &tile : std::as_const(m_detailGen))
        sources << tile.src;
    QPointer<DetailTool> self(this);
    const DetailLong made = co_await QtConcurrent::run(PictureDecoder::pool(), &DetailTool::composeDetailLongWork, sources);
    if (!self)
        co_return 0;
    // Tiles that changed meanwhile (another run, another product) are not this image's.
    QStringList now;
    for (const DetailTile &tile : std::as_const(m_detailGen))
        now << tile.src;
    if (now != sources)
        co_return 0;
    setDetailLongImage(made.dataUrl);
    co_return made.tiles;
}

void DetailTool::exportDetailLong()
{
    const std::optional<WorkbenchModel::RawImage> raw = WorkbenchModel::rawImageBytes(m_detailLongImage);
    if (!raw) {
        m_page.setToast(QStringLiteral("还没有详情长图，先生成再导出"));
        return;
    }
    FileDialogs::SaveRequest request;
    request.title = QStringLiteral("导出详情长图");
    request.suggestedName = QStringLiteral("详情长图_") + m_page.exportNamePart(16) + QStringLiteral(".png");
    request.nameFilter = QStringLiteral("PNG 图片 (*.png)");
    request.suffix = QStringLiteral("png");
    const std::optional<QString> path = FileDialogs::current().saveFile(request);
    if (!path || path->isEmpty())
        return;
    if (AtomicFile::write(*path, raw->bytes)) {
        m_page.setToast(QStringLiteral("导出失败"));
        return;
    }
    m_page.showExported(QStringLiteral("详情长图已导出"), *path, false);
}
