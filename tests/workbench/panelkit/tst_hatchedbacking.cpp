/*
 * Renders a HatchedBacking and a line-by-line QPainter reference into two equally sized
 * transparent images, then compares them pixel by pixel. Each data row supplies a logical size and
 * a screen scale, and both painters apply that scale, so equal indexes mean the same device pixel.
 * Small differences pass; the largest one and the number of noticeable ones are both bounded.
 */
#include "TestSupport.h"

#include "workbench/panelkit/HatchedBacking.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

// The hatched backing of the tools' empty cards.
class TestHatchedBacking : public QObject
{
    Q_OBJECT

private slots:
    // The empty card's hatch, filled from one repeat of it, looks as its
    // lines drawn one by one across the card do, on every scale of screen
    // (one whose repeat falls between device pixels draws them one by one).
    void hatchLooksAsItsLines_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("card") << QSizeF(803, 607) << qreal(1);
        // The spacing of 15 becomes 18.75 device pixels here and 16.5 at 1.1, but a whole 15 or 30
        // at scales 1 and 2.
        QTest::newRow("card, screen scaled by 1.25") << QSizeF(803, 607) << qreal(1.25);
        QTest::newRow("card, screen scaled by 2") << QSizeF(640, 480.5) << qreal(2);
        QTest::newRow("narrow card, screen scaled by 1.1") << QSizeF(61, 300) << qreal(1.1);
    }
    void hatchLooksAsItsLines()
    {
        QFETCH(QSizeF, size);
        QFETCH(qreal, scale);
        const qreal radius = 10;
        const qreal spacing = 15;
        const QColor line = QColor::fromRgba(qRgba(200, 200, 200, 180));
        HatchedBacking backing;
        backing.setSize(size);
        // Set by name: a name the class does not declare would only create a dynamic property,
        // with no compile error.
        backing.setProperty("radius", radius);
        backing.setProperty("spacing", spacing);
        backing.setProperty("lineColor", line);
        backing.setProperty("outlineColor", QColor(Qt::transparent));
        // Rounds to whole pixels: 803 × 607 at 1.25 is 1003.75 × 758.75, giving 1004 × 759.
        const QSize pixels = (size * scale).toSize();
        QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            painter.scale(scale, scale);
            backing.paint(&painter);
        }
        QImage expected(pixels, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.scale(scale, scale);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath frame;
            frame.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
            painter.fillPath(frame, Qt::white);
            painter.setClipPath(frame);
            painter.setPen(QPen(line, 1));
            // Each line falls at 45 degrees, so starting at minus the height makes the first one
            // end at the bottom left corner and the following ones cover the left edge.
            for (qreal x = -size.height(); x < size.width(); x += spacing)
                painter.drawLine(QPointF(x, 0), QPointF(x + size.height(), size.height()));
        }
        int worst = 0;
        qsizetype off = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                 std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                worst = std::max(worst, difference);
                // A pixel counts once, by its worst channel; 803 × 607 pixels allow 243 such.
                off += difference > 8 ? 1 : 0;
            }
        }
        // Antialiasing may round a few pixels otherwise, never by much.
        QVERIFY2(worst <= 24 && off <= pixels.width() * pixels.height() / 2000,
                 qPrintable(QStringLiteral("worst %1, %2 pixels off").arg(worst).arg(off)));
    }
};

MAVELO_TEST_MAIN(TestHatchedBacking)
#include "tst_hatchedbacking.moc"
