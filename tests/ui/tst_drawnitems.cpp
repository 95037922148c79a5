/*
 * Checks drawn items by reading single pixels back from a grabbed window. Each data row names a
 * kind of item, its properties and the colours expected at chosen points; show() builds that item
 * in a fresh window, and mismatches() grabs the window and lists the points that differ, an empty
 * string meaning a pass. The window is held in a member between the two calls, so show() has to
 * come first. The symbol rows also need the SVG that initTestCase() writes before the rows are
 * built.
 */
#include "TestSupport.h"

#include "ui/BlurredShape.h"
#include "ui/RoundedOutline.h"
#include "ui/SymbolIcon.h"
#include "ui/TintedIcon.h"

#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

// One pixel of the drawn item (from its top left) and the colour it shows over
// the window's white.
struct Probe
{
    QPoint at;
    QColor colour;
};
using Probes = QList<Probe>;

// Any two of these differ by 255 in at least one channel, so near() cannot take one for another.
const QColor white(Qt::white);
const QColor red(Qt::red);
const QColor blue(Qt::blue);
const QColor black(Qt::black);

// Compares channel by channel and leaves alpha out.
bool near(const QColor &a, const QColor &b)
{
    // Leaves room for smoothed edges and rounding: an expected 128 accepts 88 to 168, while a
    // channel expected at 255 still needs 215 or more.
    constexpr int tolerance = 40;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

}

// Qt Test carries column values by their metatype. The macro specialises a global Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(Probes)

// The pages' items drawn on the CPU (ui/): an outline, a blurred shape, a
// symbol and a tinted symbol each draw what they are given at their size, and
// draw again when a property or their size changes. Each is shown alone in an
// offscreen window over white and read back pixel by pixel.
class TestDrawnItems : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // A black bar twice as tall as wide: drawn in a square, it stands centred
    // with white on either side.
    QUrl tallSymbol;
    // Replaced by each show(), so an item from an earlier show() must not be used after the next
    // one.
    std::unique_ptr<QQuickWindow> window;
    // Added to each probe, so item point (30,20) is read at picture pixel (40,30). This counts on
    // one item unit being one picture pixel.
    const QPoint origin{10, 10};

    // Returns null when the window is not exposed in time, and the caller verifies it: QVERIFY
    // needs a void function, so it cannot be used here. The kind has to be one of the four names
    // compared below.
    QQuickItem *show(const QByteArray &kind, const QVariantMap &properties, QSizeF size)
    {
        window = std::make_unique<QQuickWindow>();
        window->setColor(Qt::white);
        // Has to hold the largest item plus the origin: a width changed to 120 ends at 130, and an
        // 80 high item ends at 90.
        window->resize(140, 100);
        QQuickItem *item = nullptr;
        if (kind == "outline")
            item = new RoundedOutline(window->contentItem());
        else if (kind == "shape")
            item = new BlurredShape(window->contentItem());
        else if (kind == "symbol")
            item = new SymbolIcon(window->contentItem());
        else if (kind == "tinted")
            item = new TintedIcon(window->contentItem());
        item->setPosition(origin);
        item->setSize(size);
        // Set by name, in the map's key order rather than the order written in the row, and before
        // the window shows, so the first picture has them all.
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            item->setProperty(it.key().toLatin1().constData(), it.value());
        window->show();
        return QTest::qWaitForWindowExposed(window.get()) ? item : nullptr;
    }

    // Every probe of the item's picture as the window shows it now.
    QString mismatches(const Probes &probes)
    {
        // Grabbing renders the scene as it stands, so a property set just before is already in the
        // picture and no wait is needed. One grab serves all the probes.
        const QImage picture = window->grabWindow();
        QStringList wrong;
        for (const Probe &probe : probes) {
            const QColor shown = picture.pixelColor(origin + probe.at);
            if (!near(shown, probe.colour))
                wrong << QStringLiteral("(%1,%2) is %3, not %4")
                             .arg(probe.at.x())
                             .arg(probe.at.y())
                             .arg(shown.name(), probe.colour.name());
        }
        // All the differing points are reported together, such as "(1,1) is #ffffff, not #ff0000".
        return wrong.join(QStringLiteral("; "));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("tall.svg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20" viewBox="0 0 10 20">)"
                   R"(<rect width="10" height="20" fill="black"/></svg>)");
        // Closing flushes the text to disk before an item loads it.
        file.close();
        tallSymbol = QUrl::fromLocalFile(file.fileName());
    }

    // Each item draws what it is given, inside its own bounds, at its size.
    void drawsWhatItIsGiven_data()
    {
        // The values streamed into each row must follow this order and these types, and QFETCH
        // asks for them by these names.
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<Probes>("probes");

        const QSizeF box(60, 40);
        // The line lies inside the bounds: 2 wide, it covers columns 0 and 1 on the left and 58
        // and 59 on the right, so column 3 is already clear.
        QTest::newRow("outline, square corners")
            << QByteArray("outline") << QVariantMap{{"color", red}, {"lineWidth", 2}} << box
            << Probes{{{1, 1}, red},  {{1, 20}, red},   {{58, 38}, red},
                      {{30, 0}, red}, {{3, 20}, white}, {{30, 20}, white}};
        // With radius 12 the corner's arc is centred on (12,12). The middle of pixel (1,1) is
        // about 14.8 away, outside the arc, so it stays white.
        QTest::newRow("outline, round corners")
            << QByteArray("outline") << QVariantMap{{"color", red}, {"lineWidth", 2}, {"radius", 12}} << box
            << Probes{{{1, 1}, white}, {{58, 38}, white}, {{1, 20}, red}, {{30, 1}, red}, {{30, 20}, white}};
        // 5 wide, the line covers columns 0 to 4 and 55 to 59; both innermost columns are probed.
        QTest::newRow("outline, wide line")
            << QByteArray("outline") << QVariantMap{{"color", red}, {"lineWidth", 5}} << box
            << Probes{{{4, 20}, red}, {{55, 20}, red}, {{30, 4}, red}, {{7, 20}, white}};
        // Point (58,38) would be red if the outline were still drawn for a 60 by 40 item.
        QTest::newRow("outline, larger item")
            << QByteArray("outline") << QVariantMap{{"color", red}, {"lineWidth", 2}} << QSizeF(100, 70)
            << Probes{{{98, 68}, red}, {{98, 35}, red}, {{58, 38}, white}};
        // Zero has to mean no line at all, whereas a QPen of width 0 still draws one pixel.
        QTest::newRow("outline, no line") << QByteArray("outline") << QVariantMap{{"color", red}, {"lineWidth", 0}}
                                          << box << Probes{{{0, 0}, white}, {{1, 20}, white}};
        QTest::newRow("outline, clear colour")
            << QByteArray("outline") << QVariantMap{{"color", QColor(Qt::transparent)}, {"lineWidth", 2}} << box
            << Probes{{{0, 0}, white}, {{1, 20}, white}};

        // (59,39) is the last pixel of the 60 by 40 box, so the fill has to reach both corners.
        QTest::newRow("shape, sharp") << QByteArray("shape") << QVariantMap{{"color", red}} << box
                                      << Probes{{{0, 0}, red}, {{59, 39}, red}, {{30, 20}, red}};
        QTest::newRow("shape, rounded") << QByteArray("shape") << QVariantMap{{"color", red}, {"cornerRadius", 12}}
                                        << box
                                        << Probes{{{0, 0}, white}, {{59, 39}, white}, {{0, 20}, red}, {{30, 20}, red}};
        // Blurred by 8: the shape stands 12 inside the item, its edge half
        // covered, the item's own edge clear.
        QTest::newRow("shape, blurred")
            << QByteArray("shape") << QVariantMap{{"color", red}, {"blurRadius", 8}} << QSizeF(84, 64)
            << Probes{{{42, 32}, red}, {{1, 1}, white}, {{1, 32}, white}, {{12, 32}, QColor(255, 128, 128)}};
        // Moved by its offset inside the item grown by as much.
        QTest::newRow("shape, offset") << QByteArray("shape") << QVariantMap{{"color", red}, {"offsetX", 10}}
                                       << QSizeF(80, 60)
                                       << Probes{{{8, 30}, white}, {{22, 30}, red}, {{78, 30}, red}, {{40, 5}, white}};

        // The 10 by 20 bar is scaled by 2 to 20 by 40 and centred, covering columns 10 to 29.
        QTest::newRow("symbol, in a square")
            << QByteArray("symbol") << QVariantMap{{"source", tallSymbol}} << QSizeF(40, 40)
            << Probes{{{20, 20}, black}, {{11, 2}, black}, {{5, 20}, white}, {{35, 20}, white}};
        // The height limits the scale here: the bar stays 20 wide, in columns 30 to 49, and is not
        // stretched.
        QTest::newRow("symbol, wide item")
            << QByteArray("symbol") << QVariantMap{{"source", tallSymbol}} << QSizeF(80, 40)
            << Probes{{{40, 20}, black}, {{20, 20}, white}, {{60, 20}, white}};
        QTest::newRow("symbol, no source")
            << QByteArray("symbol") << QVariantMap{} << QSizeF(40, 40) << Probes{{{20, 20}, white}};
        // The bar covers the same pixels as in the symbol row, but the given colour replaces the
        // file's black and the sides are not tinted.
        QTest::newRow("tinted, in a square")
            << QByteArray("tinted") << QVariantMap{{"source", tallSymbol}, {"color", red}} << QSizeF(40, 40)
            << Probes{{{20, 20}, red}, {{11, 2}, red}, {{5, 20}, white}, {{35, 20}, white}};
        // Now the width limits the scale: the bar is 20 by 40, in rows 20 to 59, with white above
        // and below.
        QTest::newRow("tinted, tall item")
            << QByteArray("tinted") << QVariantMap{{"source", tallSymbol}, {"color", blue}} << QSizeF(20, 80)
            << Probes{{{10, 40}, blue}, {{10, 10}, white}, {{10, 70}, white}};
    }
    void drawsWhatItIsGiven()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QVariantMap, properties);
        QFETCH(QSizeF, size);
        QFETCH(Probes, probes);
        QVERIFY(show(kind, properties, size));
        const QString wrong = mismatches(probes);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A change of what the item is given, or of its size, is drawn at once.
    void drawsAgainOnAChange_data()
    {
        // Each row watches one pixel that must differ before and after the change. The points are
        // worked out for the 60 by 40 item the test shows.
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QByteArray>("changed");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Probe>("before");
        QTest::addColumn<QColor>("after");

        const QVariantMap outline{{"color", red}, {"lineWidth", 2}};
        QTest::newRow("outline colour") << QByteArray("outline") << outline << QByteArray("color") << QVariant(blue)
                                        << Probe{{1, 20}, red} << blue;
        QTest::newRow("outline line width") << QByteArray("outline") << outline << QByteArray("lineWidth")
                                            << QVariant(6) << Probe{{4, 20}, white} << red;
        QTest::newRow("outline radius") << QByteArray("outline") << outline << QByteArray("radius") << QVariant(12)
                                        << Probe{{1, 1}, red} << white;
        // Column 79 is the last one of the widened item and lies beyond the first 60.
        QTest::newRow("outline width") << QByteArray("outline") << outline << QByteArray("width") << QVariant(80)
                                       << Probe{{79, 20}, white} << red;

        const QVariantMap shape{{"color", red}};
        QTest::newRow("shape colour") << QByteArray("shape") << shape << QByteArray("color") << QVariant(blue)
                                      << Probe{{30, 20}, red} << blue;
        QTest::newRow("shape corner radius") << QByteArray("shape") << shape << QByteArray("cornerRadius")
                                             << QVariant(12) << Probe{{0, 0}, red} << white;
        // The blur draws the shape in from the item's edge, so column 1, filled while sharp,
        // becomes clear.
        QTest::newRow("shape blur") << QByteArray("shape") << shape << QByteArray("blurRadius") << QVariant(8)
                                    << Probe{{1, 20}, red} << white;
        QTest::newRow("shape offset") << QByteArray("shape") << shape << QByteArray("offsetY") << QVariant(6)
                                      << Probe{{30, 2}, red} << white;
        QTest::newRow("shape height") << QByteArray("shape") << shape << QByteArray("height") << QVariant(70)
                                      << Probe{{30, 60}, white} << red;

        const QVariantMap symbol{{"source", tallSymbol}};
        // An empty URL has to clear the symbol already drawn, not leave the old picture standing.
        QTest::newRow("symbol source") << QByteArray("symbol") << symbol << QByteArray("source") << QVariant(QUrl())
                                       << Probe{{30, 20}, black} << white;
        // At 60 wide the bar covers columns 20 to 39; at 120 it keeps its size and moves to 50 to
        // 69, so column 60 turns black.
        QTest::newRow("symbol width") << QByteArray("symbol") << symbol << QByteArray("width") << QVariant(120)
                                      << Probe{{60, 20}, white} << black;
        const QVariantMap tinted{{"source", tallSymbol}, {"color", red}};
        QTest::newRow("tinted colour") << QByteArray("tinted") << tinted << QByteArray("color") << QVariant(blue)
                                       << Probe{{30, 20}, red} << blue;
        QTest::newRow("tinted source") << QByteArray("tinted") << tinted << QByteArray("source") << QVariant(QUrl())
                                       << Probe{{30, 20}, red} << white;
        QTest::newRow("tinted width") << QByteArray("tinted") << tinted << QByteArray("width") << QVariant(120)
                                      << Probe{{60, 20}, white} << red;
    }
    void drawsAgainOnAChange()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QVariantMap, properties);
        QFETCH(QByteArray, changed);
        QFETCH(QVariant, value);
        QFETCH(Probe, before);
        QFETCH(QColor, after);
        QQuickItem *item = show(kind, properties, QSizeF(60, 40));
        QVERIFY(item);
        // Besides checking the starting colour, this grab draws the item once, so the later
        // picture can only be right if the change causes a new drawing.
        QString wrong = mismatches({before});
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // setProperty() returns false for a name the item does not declare, so a misspelt property
        // in a row fails here.
        QVERIFY(item->setProperty(changed.constData(), value));
        wrong = mismatches({{before.at, after}});
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

MAVELO_TEST_MAIN(TestDrawnItems)
#include "tst_drawnitems.moc"
