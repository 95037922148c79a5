// The first frame of a product video and the video prompt.

#include "workbench/video/VideoTool.h"

#include "workbench/text/HexColor.h"
#include "workbench/pictures/JpegRows.h"
#include "workbench/pictures/PhotoCheck.h"
#include "workbench/pictures/PictureDecoder.h"
#include "workbench/pictures/PngWriter.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/pictures/RawImage.h"
#include "workbench/product/ShopSettings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>
#include <QImageIOHandler>
#include <QImageReader>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

QString VideoTool::videoPointsText() const
{
    const QStringList all = m_product.points();
    return all.isEmpty() ? m_product.proof() : all.mid(0, 4).join(QStringLiteral("、"));
}

QString VideoTool::buildVideoI2VPrompt(const QString &name, const QString &points, const VideoSettings &settings) const
{
    QString style;
    if (settings.style == QLatin1String("ugc"))
        style = QStringLiteral("真实使用感、生活化，像朋友随手拍的种草片");
    else if (settings.style == QLatin1String("story"))
        style = QStringLiteral("先呈现使用情境，再自然带出产品，节奏松弛");
    else
        style = QStringLiteral("干净利落的产品展示，无真人出镜，产品与使用画面为主");

    QStringList lines;
    lines << QStringLiteral("为这件商品生成一支 ") + aspectText(settings.aspect)
            + QStringLiteral(" 带货短视频。第一帧就是随附的商品图：商品外观、颜色、材质、结构必须严格保持不变，不得改动"
                             "、替换或凭空添加。");
    lines << QStringLiteral("商品：") + name + QStringLiteral("。");
    if (!points.isEmpty())
        lines << QStringLiteral("卖点氛围：") + points + QStringLiteral("。");
    lines << QStringLiteral("画面：") + style + QStringLiteral("；柔和自然光，干净有质感，商品是绝对主体。");
    lines << QStringLiteral("镜头：缓慢推近并轻微环绕，展现细节与质感，运动流畅自然。");
    lines << QStringLiteral("禁止：不要出现文字、字幕、水印、logo；不要浮夸促销风；不要改变商品真实颜色材质。");
    if (settings.shopPreset == QLatin1String("lunebo"))
        lines << QStringLiteral("整体低饱和浅色、干净柔和、有家庭感；禁正红/荧光/高饱和/直播间促销风。");
    return lines.join(QLatin1Char('\n'));
}

QColor VideoTool::frameMarginColor() const
{
    return frameMarginColor(m_shop.shopPreset());
}

QColor VideoTool::frameMarginColor(const QString &shopPreset)
{
    return ::colorFromHex(shopPreset == QLatin1String("lunebo") ? QStringLiteral("#FFF8EF")
                                                                : QStringLiteral("#F6F3EE"));
}

QString VideoTool::padImageToAspect(const QString &source, const QString &aspect) const
{
    return padImageToAspect(source, aspect, frameMarginColor());
}

QString VideoTool::padImageToAspect(const QString &source, const QString &aspect, const QColor &margin)
{
    return padFrame(source, aspect, margin).image;
}

namespace {

// Where the pixels of one upright row of a picture lie in the picture as it
// is stored: pixel x of the row is base[first + x * step].
struct RowRun
{
    const QRgb *base = nullptr;
    qsizetype first = 0;
    qsizetype step = 1;
};

// A picture as its file stores it, seen upright: a phone photo is stored as
// the sensor lies and its header says how to turn it (the transformations
// Qt's reader applies: mirrored, then a quarter turn clockwise).
class UprightPicture
{
public:
    // storedRow(y) gives row y of the stored picture once it is there
    // (waiting for it), null when the picture broke off before it.
    UprightPicture(QSize stored, QImageIOHandler::Transformations turn, std::function<const uchar *(int)> storedRow,
                   qsizetype stride)
        : m_stored(stored)
        , m_turn(turn)
        , m_storedRow(std::move(storedRow))
        , m_line(stride / qsizetype(sizeof(QRgb)))
    {
    }

    static QSize uprightSize(QSize stored, QImageIOHandler::Transformations turn)
    {
        return turn.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
    }
    QSize size() const { return uprightSize(m_stored, m_turn); }

    std::optional<RowRun> row(int y) const
    {
        const bool mirror = m_turn.testFlag(QImageIOHandler::TransformationMirror);
        const bool flip = m_turn.testFlag(QImageIOHandler::TransformationFlip);
        const int width = m_stored.width();
        const int height = m_stored.height();
        if (!m_turn.testFlag(QImageIOHandler::TransformationRotate90)) {
            const auto *line = reinterpret_cast<const QRgb *>(m_storedRow(flip ? height - 1 - y : y));
            if (!line)
                return std::nullopt;
            return RowRun{line, mirror ? width - 1 : 0, mirror ? -1 : 1};
        }
        // A quarter turn: the row is a column of the stored picture, read
        // upwards (or downwards when also flipped), so it needs every row.
        if (!m_storedRow(height - 1))
            return std::nullopt;
        const auto *top = reinterpret_cast<const QRgb *>(m_storedRow(0));
        const qsizetype column = mirror ? width - 1 - y : y;
        return flip ? RowRun{top, column, m_line} : RowRun{top, qsizetype(height - 1) * m_line + column, -m_line};
    }

private:
    QSize m_stored;
    QImageIOHandler::Transformations m_turn;
    std::function<const uchar *(int)> m_storedRow;
    qsizetype m_line; // pixels from one stored row to the next
};

// Draws `width` pixels onto R G B bytes: an opaque picture's own colours, a
// translucent one over what is there, as a painter draws it.
template<typename Pixel>
void drawPixels(int width, bool opaque, uchar *target, Pixel pixel)
{
    if (opaque) {
        for (int x = 0; x < width; ++x, target += 3) {
            const QRgb p = pixel(x);
            target[0] = uchar(qRed(p));
            target[1] = uchar(qGreen(p));
            target[2] = uchar(qBlue(p));
        }
        return;
    }
    for (int x = 0; x < width; ++x, target += 3) {
        const QRgb p = pixel(x);
        const int a = qAlpha(p);
        target[0] = uchar((qRed(p) * a + target[0] * (255 - a) + 127) / 255);
        target[1] = uchar((qGreen(p) * a + target[1] * (255 - a) + 127) / 255);
        target[2] = uchar((qBlue(p) * a + target[2] * (255 - a) + 127) / 255);
    }
}

}

VideoTool::PaddedFrame VideoTool::padFrame(const QString &source, const QString &aspect, const QColor &margin)
{
    const PaddedFrame kept{source, false};
    const PaddedFrame unreadable{source, true};
    const std::optional<RawImage> raw = RawImage::fromSource(source);
    if (!raw)
        return kept;
    // A photo checked before (at its upload, or by an earlier run) is not
    // decoded again to be told whole or broken.
    const std::optional<PhotoCheck::Verdict> known = PhotoCheck::remembered(source);
    const auto unusable = [](PhotoCheck::Verdict verdict) {
        return verdict == PhotoCheck::Verdict::Broken || verdict == PhotoCheck::Verdict::TooLarge;
    };
    if (known && unusable(*known))
        return unreadable;
    // A picture sent as it is (it needs no canvas, or too large a one, or is
    // past the pixels drawn here) is checked whole first: nothing of it is
    // decoded on the way, and a photo cut short would be sent and paid for.
    const auto keptWhenWhole = [&] {
        if (known == PhotoCheck::Verdict::Whole)
            return kept;
        return unusable(PhotoCheck::ofSource(source, raw->bytes)) ? unreadable : kept;
    };
    const QImageIOHandler::Transformations turn = PictureDecoder::orientation(raw->bytes);

    // The picture's rows: a JPEG's as they are decoded, on a thread of its
    // own, so the frame's first bands are written while the rest is decoded;
    // any other picture decoded whole first.
    std::optional<UprightPicture> picture;
    bool opaque = true;
    JpegRows::Opened jpeg = JpegRows::open(raw->bytes, maxPadPixels);
    QImage pixels;
    switch (jpeg.header) {
    case JpegRows::Header::Unreadable:
        // Refused from its header, before anything is allocated.
        PhotoCheck::remember(source, PhotoCheck::Verdict::Broken);
        return unreadable;
    case JpegRows::Header::TooLarge:
        return keptWhenWhole();
    case JpegRows::Header::Rows: {
        JpegRows &rows = *jpeg.rows;
        if (!padGeometry(UprightPicture::uprightSize(rows.size(), turn), aspect))
            return keptWhenWhole(); // no canvas: the picture is never drawn here
        rows.start();
        picture.emplace(
            rows.size(), turn, [&rows](int y) { return reinterpret_cast<const uchar *>(rows.row(y)); }, rows.stride());
        break;
    }
    case JpegRows::Header::Other: {
        QByteArray bytes = raw->bytes;
        QBuffer input(&bytes);
        input.open(QIODevice::ReadOnly);
        QImageReader reader(&input);
        const bool readable = reader.canRead(); // bytes of a kind it reads
        const QSize announced = reader.size();
        if (announced.isValid() && !padGeometry(UprightPicture::uprightSize(announced, turn), aspect))
            return keptWhenWhole();
        // Qt's reader makes the missing rows of a JPEG cut short (a CMYK one
        // comes here) up in grey without a word, and hands back the part it
        // read of a GIF or a BMP: each is read through first.
        if (readable && keptWhenWhole().unreadable)
            return unreadable;
        const QImage read = reader.read();
        if (read.isNull()) {
            // A picture of a kind the reader knows that does not decode is
            // broken, unless it is only larger than the reader allows.
            const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
            const bool tooLarge =
                announced.isValid() && limit > 0 && qint64(announced.width()) * announced.height() * 4 > limit;
            if (readable && !tooLarge) {
                PhotoCheck::remember(source, PhotoCheck::Verdict::Broken);
                return unreadable;
            }
            return keptWhenWhole();
        }
        pixels = read.format() == QImage::Format_RGB32 || read.format() == QImage::Format_ARGB32
            ? read
            : read.convertToFormat(QImage::Format_ARGB32);
        opaque = !pixels.hasAlphaChannel();
        picture.emplace(
            pixels.size(), turn, [&pixels](int y) { return pixels.constScanLine(y); }, pixels.bytesPerLine());
        break;
    }
    }
    const QSize size = picture->size();
    const std::optional<PadGeometry> geometry = padGeometry(size, aspect);
    if (!geometry)
        return kept;

    // The canvas is drawn row by row as the PNG is written: the margin colour,
    // and on the picture's rows the picture at its own pixels, upright and
    // centred. The margin is opaque and the picture is drawn over it, so the
    // frame is opaque: R G B alone, a quarter fewer bytes to deflate than with
    // alpha.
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
        const std::optional<RowRun> run = picture->row(at);
        if (!run)
            return; // a broken picture: the frame is not used
        uchar *target = out + size_t(origin.x()) * 3;
        if (run->step == 1) {
            const QRgb *line = run->base + run->first;
            drawPixels(pictureWidth, opaque, target, [line](int x) { return line[x]; });
        } else {
            drawPixels(pictureWidth, opaque, target,
                       [&run](int x) { return run->base[run->first + qsizetype(x) * run->step]; });
        }
    };
    // As many threads as the machine has deflate the bands, beside the JPEG's
    // decoding thread: the decoding runs ahead of them and never waits, and
    // they take the bands top to bottom as its rows come. A JPEG whose data
    // ended before its last row gives no frame: the rows past the end would
    // be grey.
    const QByteArray png =
        PngWriter::encodeRows(canvasWidth, int(geometry->pixelHeight), PngWriter::Channels::Rgb, row);
    if (jpeg.rows && !jpeg.rows->finish()) {
        PhotoCheck::remember(source, PhotoCheck::Verdict::Broken);
        return unreadable;
    }
    if (png.isEmpty())
        return kept;
    PhotoCheck::remember(source, PhotoCheck::Verdict::Whole);
    return {PngWriter::dataUrl(png), false};
}

std::optional<VideoTool::PadGeometry> VideoTool::padGeometry(QSize picture, const QString &aspect)
{
    const double w = picture.width();
    const double h = picture.height();
    if (!(w > 1 && h > 1))
        return std::nullopt;
    const double target = aspect == QLatin1String("16:9") ? 16.0 / 9.0
        : aspect == QLatin1String("1:1")                  ? 1.0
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

QThreadPool *VideoTool::framePool()
{
    // Decoding and encoding a large photo takes long enough to stall the page:
    // it runs on a thread of its own while the run waits.
    static QThreadPool *const pool = [] {
        auto *framePool = new QThreadPool(QCoreApplication::instance());
        framePool->setMaxThreadCount(1);
        return framePool;
    }();
    return pool;
}

QCoro::Task<VideoTool::PaddedFrame> VideoTool::padFrameAside(QString source, VideoSettings settings) const
{
    const QColor margin = frameMarginColor(settings.shopPreset);
    QFuture<PaddedFrame> padded =
        QtConcurrent::run(framePool(), &VideoTool::padFrameWork, source, settings.aspect, margin);
    const PaddedFrame result = co_await padded;
    co_return result;
}

VideoTool::PaddedFrame VideoTool::padFrameWork(QString source, QString aspect, QColor margin)
{
    return padFrame(source, aspect, margin);
}
