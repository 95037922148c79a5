// The first frame of a product video and the video prompt.

#include "workbench/video/VideoTool.h"

#include "workbench/text/HexColor.h"
#include "workbench/pictures/JpegRows.h"
#include "workbench/pictures/PngWriter.h"
#include "workbench/model/WorkbenchProduct.h"
#include "workbench/pictures/RawImage.h"
#include "workbench/runs/ShopSettings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>
#include <QImageReader>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

QString VideoTool::videoPointsText() const
{
    const QStringList all = m_product.points();
    return all.isEmpty() ? m_product.proof() : all.mid(0, 4).join(QStringLiteral("、"));
}

QString VideoTool::buildVideoI2VPrompt(const QString &name, const QString &points) const
{
    QString style;
    if (m_videoStyle == QLatin1String("ugc"))
        style = QStringLiteral("真实使用感、生活化，像朋友随手拍的种草片");
    else if (m_videoStyle == QLatin1String("story"))
        style = QStringLiteral("先呈现使用情境，再自然带出产品，节奏松弛");
    else
        style = QStringLiteral("干净利落的产品展示，无真人出镜，产品与使用画面为主");

    QStringList lines;
    lines << QStringLiteral("为这件商品生成一支 ") + aspectText()
                 + QStringLiteral(" 带货短视频。第一帧就是随附的商品图：商品外观、颜色、材质、结构必须严格保持不变，不得改动、替换或凭空添加。");
    lines << QStringLiteral("商品：") + name + QStringLiteral("。");
    if (!points.isEmpty())
        lines << QStringLiteral("卖点氛围：") + points + QStringLiteral("。");
    lines << QStringLiteral("画面：") + style + QStringLiteral("；柔和自然光，干净有质感，商品是绝对主体。");
    lines << QStringLiteral("镜头：缓慢推近并轻微环绕，展现细节与质感，运动流畅自然。");
    lines << QStringLiteral("禁止：不要出现文字、字幕、水印、logo；不要浮夸促销风；不要改变商品真实颜色材质。");
    if (m_shop.shopPreset() == QLatin1String("lunebo"))
        lines << QStringLiteral("整体低饱和浅色、干净柔和、有家庭感；禁正红/荧光/高饱和/直播间促销风。");
    return lines.join(QLatin1Char('\n'));
}

QColor VideoTool::frameMarginColor() const
{
    return ::colorFromHex(m_shop.shopPreset() == QLatin1String("lunebo") ? QStringLiteral("#FFF8EF")
                                                                   : QStringLiteral("#F6F3EE"));
}

QString VideoTool::padImageToAspect(const QString &source, const QString &aspect) const
{
    return padImageToAspect(source, aspect, frameMarginColor());
}

QString VideoTool::padImageToAspect(const QString &source, const QString &aspect, const QColor &margin)
{
    const std::optional<RawImage> raw = RawImage::fromSource(source);
    if (!raw)
        return source;

    // The picture's rows: a JPEG's as they are decoded, on a thread of its
    // own, so the frame's first bands are written while the rest is decoded;
    // any other picture decoded whole first.
    QSize size;
    bool opaque = true;
    std::function<const QRgb *(int)> pictureRow;
    std::unique_ptr<JpegRows> jpeg = JpegRows::open(raw->bytes, maxPadPixels);
    QImage pixels;
    if (jpeg) {
        size = jpeg->size();
        if (!padGeometry(size, aspect))
            return source; // a picture that needs no canvas, or too large a one, is never decoded
        jpeg->start();
        pictureRow = [rows = jpeg.get()](int y) { return rows->row(y); };
    } else {
        QByteArray bytes = raw->bytes;
        QBuffer input(&bytes);
        input.open(QIODevice::ReadOnly);
        QImageReader reader(&input);
        const QSize announced = reader.size();
        if (announced.isValid() && !padGeometry(announced, aspect))
            return source;
        const QImage picture = reader.read();
        if (picture.isNull())
            return source;
        pixels = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                     ? picture
                     : picture.convertToFormat(QImage::Format_ARGB32);
        size = pixels.size();
        opaque = !pixels.hasAlphaChannel();
        pictureRow = [&pixels](int y) { return reinterpret_cast<const QRgb *>(pixels.constScanLine(y)); };
    }
    const std::optional<PadGeometry> geometry = padGeometry(size, aspect);
    if (!geometry)
        return source;

    // The canvas is drawn row by row as the PNG is written: the margin colour,
    // and on the picture's rows the picture at its own pixels, centred. The
    // margin is opaque and the picture is drawn over it, so the frame is
    // opaque: R G B alone, a quarter fewer bytes to deflate than with alpha.
    const int canvasWidth = int(geometry->pixelWidth);
    std::vector<uchar> marginRow(static_cast<size_t>(canvasWidth) * 3);
    for (size_t x = 0; x < marginRow.size(); x += 3) {
        marginRow[x] = uchar(margin.red());
        marginRow[x + 1] = uchar(margin.green());
        marginRow[x + 2] = uchar(margin.blue());
    }
    const QPoint origin = geometry->origin;
    const int pictureWidth = size.width();
    const int pictureHeight = size.height();
    const auto row = [&](int y, uchar *out) {
        std::memcpy(out, marginRow.data(), marginRow.size());
        const int at = y - origin.y();
        if (at < 0 || at >= pictureHeight)
            return;
        const QRgb *source = pictureRow(at);
        if (!source)
            return; // a broken picture: the frame is not used
        uchar *target = out + size_t(origin.x()) * 3;
        if (opaque) {
            // The picture's own bytes.
            for (int x = 0; x < pictureWidth; ++x, target += 3) {
                const QRgb p = source[x];
                target[0] = uchar(qRed(p));
                target[1] = uchar(qGreen(p));
                target[2] = uchar(qBlue(p));
            }
            return;
        }
        for (int x = 0; x < pictureWidth; ++x, target += 3) {
            // Over the margin, as a painter draws it.
            const QRgb p = source[x];
            const int a = qAlpha(p);
            target[0] = uchar((qRed(p) * a + target[0] * (255 - a) + 127) / 255);
            target[1] = uchar((qGreen(p) * a + target[1] * (255 - a) + 127) / 255);
            target[2] = uchar((qBlue(p) * a + target[2] * (255 - a) + 127) / 255);
        }
    };
    // While the JPEG is decoded the rows come no faster than its thread makes
    // them: half the machine's threads deflate beside it, and take as long as
    // it does; more would only take processor time from the decoding.
    const int deflaters = jpeg ? std::max(1, QThread::idealThreadCount() / 2) : 0;
    const QByteArray png = PngWriter::encodeRows(canvasWidth, int(geometry->pixelHeight), PngWriter::Channels::Rgb, row, deflaters);
    if (jpeg && !jpeg->finish())
        return source;
    if (png.isEmpty())
        return source;
    return PngWriter::dataUrl(png);
}

std::optional<VideoTool::PadGeometry> VideoTool::padGeometry(QSize picture, const QString &aspect)
{
    const double w = picture.width();
    const double h = picture.height();
    if (!(w > 1 && h > 1))
        return std::nullopt;
    const double target = aspect == QLatin1String("16:9") ? 16.0 / 9.0
                          : aspect == QLatin1String("1:1") ? 1.0
                                                           : 9.0 / 16.0;
    const double current = w / h;
    if (std::abs(current - target) < 0.02)
        return std::nullopt;
    // One side stays the picture's own, the other grows: bars above and below a
    // picture that is too wide, left and right of one that is too narrow.
    const double canvasW = target < current ? w : h * target;
    const double canvasH = target < current ? w / target : h;
    PadGeometry geometry;
    geometry.pixelWidth = std::llround(canvasW);
    geometry.pixelHeight = std::llround(canvasH);
    // A very tall or very wide picture would need a canvas of gigabytes.
    if (geometry.pixelWidth * geometry.pixelHeight > maxPadPixels)
        return std::nullopt;
    geometry.origin = QPoint(int(std::lround((canvasW - w) / 2)), int(std::lround((canvasH - h) / 2)));
    return geometry;
}

QCoro::Task<QString> VideoTool::padFrameAside(QString source, QString aspect) const
{
    // Decoding and encoding a large photo takes long enough to stall the page:
    // it runs on a thread of its own while the run waits.
    static QThreadPool *const pool = [] {
        auto *framePool = new QThreadPool(QCoreApplication::instance());
        framePool->setMaxThreadCount(1);
        return framePool;
    }();
    const QColor margin = frameMarginColor();
    QFuture<QString> padded = QtConcurrent::run(pool, &VideoTool::padFrameWork, source, aspect, margin);
    const QString result = co_await padded;
    co_return result;
}

QString VideoTool::padFrameWork(QString source, QString aspect, QColor margin)
{
    return padImageToAspect(source, aspect, margin);
}
