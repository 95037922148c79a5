/*
 * Draws the icon once as SVG text and makes every output from those same bytes. Letter outlines
 * come from a font through QPainterPath, are turned into path data and are set into a fixed
 * template. main() writes the text to the scalable folder first, then renders it at eight pixel
 * sizes. It returns 0 on success, 2 on a wrong argument count and 1 at the first output it cannot
 * write, leaving earlier files in place.
 */
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTextStream>

// app-icon <hicolor-folder>: writes the application icon as SVG in
// <hicolor-folder>/scalable/apps/ and as PNGs in <hicolor-folder>/<n>x<n>/apps/.
namespace {

// Base name of the SVG and of each PNG; an icon theme finds all sizes of an icon by one shared
// name.
const QString appId = QStringLiteral("cn.mavelo.MaveloAI");

QString number(qreal value)
{
    // Two decimals are kept, then trailing zeros and a bare point go: 12.50 becomes 12.5 and 12.00
    // becomes 12. The loop stops once the point is gone, so 100.00 ends as 100, not 1.
    QString text = QString::number(value, 'f', 2);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    // A tiny negative such as -0.001 prints as -0.00 and is trimmed to -0.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// The path as SVG path data.
QString pathData(const QPainterPath &path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            parts << QStringLiteral("M") + number(e.x) + QLatin1Char(' ') + number(e.y);
            break;
        case QPainterPath::LineToElement:
            parts << QStringLiteral("L") + number(e.x) + QLatin1Char(' ') + number(e.y);
            break;
        case QPainterPath::CurveToElement: {
            // Qt stores a cubic curve as three elements: this one holds the first control point,
            // the next two the second control point and the end.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            parts << QStringLiteral("C%1 %2 %3 %4 %5 %6")
                         .arg(number(e.x), number(e.y), number(c2.x), number(c2.y), number(end.x), number(end.y));
            // Steps over the two data elements just read; the loop's own ++i then reaches the next
            // segment.
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    // No closing command is written: filling closes open subpaths by itself, though a stroke would
    // show the gap.
    return parts.join(QString());
}

// The brand mark on a 256 × 256 canvas: the sign-in showcase's orange
// gradient on a rounded tile, the mark's translucent inner tile and the
// character 映 in white, drawn as outlines so no font is needed to show it.
QByteArray iconSvg()
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(120);
    font.setWeight(QFont::Black);
    QPainterPath glyph;
    glyph.addText(0, 0, font, QStringLiteral("映"));
    const QRectF box = glyph.boundingRect();
    // Centres the drawn shape rather than its baseline: a box centred on (60, -45) moves by (68,
    // 173) to reach (128, 128).
    glyph.translate(128 - box.center().x(), 128 - box.center().y());

    QString svg;
    QTextStream out(&svg);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        << "  <defs>\n"
        << "    <linearGradient id=\"tile\" x1=\"16\" y1=\"16\" x2=\"240\" y2=\"240\" "
           "gradientUnits=\"userSpaceOnUse\">\n"
        << "      <stop offset=\"0\" stop-color=\"#ff9148\"/>\n"
        << "      <stop offset=\"0.5\" stop-color=\"#f0531b\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"#da3220\"/>\n"
        << "    </linearGradient>\n"
        << "  </defs>\n"
        << "  <rect x=\"16\" y=\"16\" width=\"224\" height=\"224\" rx=\"56\" fill=\"url(#tile)\"/>\n"
        << "  <rect x=\"42\" y=\"42\" width=\"172\" height=\"172\" rx=\"48\" fill=\"#ffffff\" fill-opacity=\"0.18\""
           " stroke=\"#ffffff\" stroke-opacity=\"0.3\" stroke-width=\"4\"/>\n"
        << "  <path fill=\"#ffffff\" d=\"" << pathData(glyph) << "\"/>\n"
        << "</svg>\n";
    return svg.toUtf8();
}

}

int main(int argc, char **argv)
{
    // Must come before QGuiApplication, which picks its platform when constructed. A value the
    // caller has set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: app-icon <hicolor-folder>\n";
        return 2;
    }
    const QString hicolor = args.at(1);
    const QByteArray svg = iconSvg();
    // A failure here is not reported by itself; it shows up as a failed open below.
    QDir().mkpath(hicolor + QStringLiteral("/scalable/apps"));
    QFile svgFile(hicolor + QStringLiteral("/scalable/apps/") + appId + QStringLiteral(".svg"));
    if (!svgFile.open(QIODevice::WriteOnly) || svgFile.write(svg) != svg.size()) {
        err << "cannot write " << svgFile.fileName() << "\n";
        return 1;
    }
    svgFile.close();

    QSvgRenderer renderer(svg);
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so the area outside the rounded tile needs clearing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a target rectangle the view box is scaled to the whole image: at 16 pixels the
        // tile's 16-unit margin becomes 1 pixel.
        renderer.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(hicolor).arg(size);
        const QString path = folder + QLatin1Char('/') + appId + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !image.save(path, "PNG")) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
