// The first frame of a product video and the video prompt.

#include "workbench/model/WorkbenchModel.h"

#include "workbench/model/HexColor.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

QString WorkbenchModel::videoPointsText() const
{
    const QStringList all = points();
    return all.isEmpty() ? m_proof : all.mid(0, 4).join(QStringLiteral("、"));
}

QString WorkbenchModel::buildVideoI2VPrompt(const QString &name, const QString &points) const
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
    if (m_shopPreset == QLatin1String("lunebo"))
        lines << QStringLiteral("整体低饱和浅色、干净柔和、有家庭感；禁正红/荧光/高饱和/直播间促销风。");
    return lines.join(QLatin1Char('\n'));
}

QString WorkbenchModel::padImageToAspect(const QString &source, const QString &aspect) const
{
    const std::optional<RawImage> raw = rawImageBytes(source);
    if (!raw)
        return source;
    QByteArray bytes = raw->bytes;
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // The size first: a picture that needs no canvas, or too large a one, is
    // never decoded.
    const QSize announced = reader.size();
    if (announced.isValid() && !padGeometry(announced, aspect))
        return source;
    const QImage picture = reader.read();
    if (picture.isNull())
        return source;
    const std::optional<PadGeometry> geometry = padGeometry(picture.size(), aspect);
    if (!geometry)
        return source;

    QImage canvas(int(geometry->pixelWidth), int(geometry->pixelHeight), QImage::Format_RGBA8888);
    if (canvas.isNull())
        return source;
    canvas.fill(::colorFromHex(m_shopPreset == QLatin1String("lunebo") ? QStringLiteral("#FFF8EF")
                                                                         : QStringLiteral("#F6F3EE")));
    {
        QPainter painter(&canvas);
        // Whole pixels: the picture is copied, never resampled.
        painter.drawImage(geometry->origin, picture);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(canvas))
        return source;
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

std::optional<WorkbenchModel::PadGeometry> WorkbenchModel::padGeometry(QSize picture, const QString &aspect)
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
