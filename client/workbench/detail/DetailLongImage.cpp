// The long detail image: the module pictures stacked into one PNG, and its export.

#include "workbench/detail/DetailTool.h"

#include "core/FileDialogs.h"
#include "workbench/pictures/PictureCheck.h"
#include "workbench/pictures/PictureDecoder.h"
#include "workbench/pictures/PngWriter.h"
#include "workbench/pictures/ExportFiles.h"
#include "workbench/pictures/RawImage.h"
#include "workbench/runs/RunServices.h"
#include "workbench/text/WorkbenchText.h"

#include <QCoroFuture>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One module picture of the long image, drawn at the long image's width, and
// its own size, which gives its height there.
struct LongTile
{
    QImage image;
    QSize natural;
};

LongTile decodeLongTile(const QString &source)
{
    const std::optional<QByteArray> bytes =
        source.startsWith(QLatin1String("data:")) ? PictureDecoder::dataUrlBytes(source) : std::nullopt;
    if (!bytes)
        return {};
    // Decoded no more than twice as wide as the long image (a JPEG scaled
    // while it decodes where it can), then drawn at its width with bilinear
    // filtering: from at most twice the width every pixel still counts, at a
    // third of the cost of area averaging.
    constexpr int width = DetailTool::detailLongWidth;
    PictureDecoder::Picture picture = PictureDecoder::decode(*bytes, QSize(2 * width, 2 * width * 64));
    if (picture.image.isNull() || picture.natural.isEmpty()
        || PictureCheck::tallerThan(picture.natural, PictureCheck::maxDetailTallness))
        return {};
    const QSize place(
        width, std::max(1, int(std::lround(double(width) * picture.natural.height() / picture.natural.width()))));
    if (picture.image.size() == place)
        return {std::move(picture.image), picture.natural};
    QImage drawn(place, picture.image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (drawn.isNull())
        return {};
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawn.rect(), picture.image);
    painter.end();
    return {std::move(drawn), picture.natural};
}

}

DetailTool::DetailLong DetailTool::composeDetailLongWork(const QStringList &sources)
{
    // The tiles (a set run makes five) decode side by side on the thread pool.
    // A tile that is no picture, or taller than a module may be, is left out.
    QList<LongTile> tiles = QtConcurrent::blockingMapped<QList<LongTile>>(sources, &decodeLongTile);
    tiles.removeIf([](const LongTile &tile) { return tile.image.isNull(); });
    if (tiles.isEmpty())
        return {};

    // Each tile takes detailLongWidth × its own height ÷ its own width of the
    // long image, fractions kept: its rows run from its rounded top edge to
    // the next tile's, the nearest of its drawn rows standing in where its
    // drawn height is a row off.
    constexpr int width = detailLongWidth;
    QList<int> edges{0};
    double total = 0;
    for (const LongTile &tile : std::as_const(tiles)) {
        total += double(width) * tile.natural.height() / tile.natural.width();
        edges << int(std::lround(total));
    }
    const int height = std::max(1, edges.last());

    // The rows are written straight from the tiles, on white.
    const auto row = [&](int y, uchar *out) {
        const auto next = std::upper_bound(edges.cbegin(), edges.cend(), y);
        const qsizetype i = next - edges.cbegin() - 1;
        if (next == edges.cend() || i < 0) {
            std::memset(out, 255, size_t(width) * 3);
            return;
        }
        const QImage &image = tiles.at(i).image;
        const int rows = *next - edges.at(i);
        const int line = int((qint64(y - edges.at(i)) * 2 + 1) * image.height() / (qint64(rows) * 2));
        const auto *pixel =
            reinterpret_cast<const QRgb *>(image.constScanLine(std::clamp(line, 0, image.height() - 1)));
        if (image.hasAlphaChannel()) {
            // Premultiplied, over white.
            for (int x = 0; x < width; ++x, out += 3) {
                const QRgb p = pixel[x];
                const int clear = 255 - qAlpha(p);
                out[0] = uchar(qRed(p) + clear);
                out[1] = uchar(qGreen(p) + clear);
                out[2] = uchar(qBlue(p) + clear);
            }
        } else {
            for (int x = 0; x < width; ++x, out += 3) {
                const QRgb p = pixel[x];
                out[0] = uchar(qRed(p));
                out[1] = uchar(qGreen(p));
                out[2] = uchar(qBlue(p));
            }
        }
    };
    const QByteArray png = PngWriter::encodeRows(width, height, PngWriter::Channels::Rgb, row);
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
    const DetailLong made =
        co_await QtConcurrent::run(PictureDecoder::pool(), &DetailTool::composeDetailLongWork, sources);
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

namespace {

// The long image decoded from its text and written, both on a worker; then
// told from the main thread.
QCoro::Task<> writeDetailLong(QPointer<DetailTool> tool, ServiceTransport transport, QString source, QString path)
{
    const ExportFiles::Underway underway(path);
    const std::optional<RawImage> raw = co_await ExportFiles::imageBytes(std::move(transport), source);
    std::optional<QString> failure = QString();
    if (raw) {
        co_await underway.turn();
        failure = co_await ExportFiles::writeWholeOnWorker(path, raw->bytes);
    }
    if (!tool)
        co_return;
    if (failure) {
        emit tool->toast(QStringLiteral("导出失败"));
        co_return;
    }
    ExportFiles::showExported(
        *tool, [tool](const QString &text) { emit tool->toast(text); }, QStringLiteral("详情长图已导出"), path, false);
}

}

void DetailTool::exportDetailLong()
{
    if (!RawImage::isSource(m_detailLongImage)) {
        emit toast(QStringLiteral("还没有详情长图，先生成再导出"));
        return;
    }
    FileDialogs::SaveRequest request;
    request.title = QStringLiteral("导出详情长图");
    // Named after the product the long image was made for, whichever is open.
    request.suggestedName =
        QStringLiteral("详情长图_") + WorkbenchText::exportNamePart(m_resultFrom.name(), 16) + QStringLiteral(".png");
    request.nameFilter = QStringLiteral("PNG 图片 (*.png)");
    request.suffix = QStringLiteral("png");
    const QString source = m_detailLongImage;
    const QPointer<DetailTool> self(this);
    const std::optional<QString> path = FileDialogs::current().saveFile(request);
    if (!self || !path || path->isEmpty())
        return;
    writeDetailLong(self, m_services.transport(), source, *path);
}
