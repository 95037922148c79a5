#include "TestSupport.h"

#include "app/ShippedIcon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

const QList<int> shippedSizes{16, 32, 48, 256};

// A picture per size that tells the sizes apart (and its corners apart).
QImage pictureOfSize(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(size % 360, 200, 220, 255));
    image.setPixelColor(0, 0, Qt::transparent);
    image.setPixelColor(size - 1, size - 1, Qt::black);
    return image;
}

QString patternIn(const QTemporaryDir &folder)
{
    return folder.path() + QStringLiteral("/%1x%1.png");
}

void writeFiles(const QTemporaryDir &folder)
{
    for (const int size : shippedSizes)
        QVERIFY(pictureOfSize(size).save(patternIn(folder).arg(size), "PNG"));
}

}

class TestShippedIcon : public QObject
{
    Q_OBJECT

private slots:
    // The icon names its sizes before any file is read, and reads the files
    // only when a pixmap is asked for: files that are there by then are drawn.
    void filesAreReadWhenFirstDrawn()
    {
        QTemporaryDir folder;
        const QIcon icon = ShippedIcon::fromPngFiles(patternIn(folder), shippedSizes);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(256, 256)}));
        writeFiles(folder);
        for (const int size : shippedSizes) {
            const QImage drawn = icon.pixmap(QSize(size, size), 1.0).toImage();
            QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32), pictureOfSize(size));
        }
    }

    // Drawn, it is the icon of the files' pixmaps: each size and mode, the
    // sizes between and beyond those shipped, and the sizes it names then.
    void drawsAsTheFilesIcon_data()
    {
        QTest::addColumn<int>("edge");
        QTest::addColumn<QIcon::Mode>("mode");
        QTest::addColumn<QIcon::State>("state");
        QTest::newRow("shipped size") << 48 << QIcon::Normal << QIcon::Off;
        QTest::newRow("between sizes") << 24 << QIcon::Normal << QIcon::Off;
        QTest::newRow("beyond the largest") << 512 << QIcon::Normal << QIcon::Off;
        QTest::newRow("below the smallest") << 8 << QIcon::Normal << QIcon::Off;
        QTest::newRow("disabled") << 32 << QIcon::Disabled << QIcon::Off;
        QTest::newRow("selected, on") << 16 << QIcon::Selected << QIcon::On;
    }

    void drawsAsTheFilesIcon()
    {
        QFETCH(int, edge);
        QFETCH(QIcon::Mode, mode);
        QFETCH(QIcon::State, state);
        QTemporaryDir folder;
        writeFiles(folder);
        QIcon files;
        for (const int size : shippedSizes)
            files.addPixmap(QPixmap::fromImage(QImage(patternIn(folder).arg(size))));

        const QIcon icon = ShippedIcon::fromPngFiles(patternIn(folder), shippedSizes);
        const QSize asked(edge, edge);
        // Before it is first drawn, and after.
        QCOMPARE(icon.availableSizes(mode, state), files.availableSizes(mode, state));
        QCOMPARE(icon.actualSize(asked, mode, state), files.actualSize(asked, mode, state));
        QCOMPARE(icon.pixmap(asked, mode, state).toImage(), files.pixmap(asked, mode, state).toImage());
        // For a window on a screen of each density, whatever the densest
        // screen's (this test runs on a plain screen and on one of twice the
        // density).
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            const QPixmap drawn = icon.pixmap(asked, scale, mode, state);
            const QPixmap expected = files.pixmap(asked, scale, mode, state);
            QCOMPARE(drawn.devicePixelRatio(), expected.devicePixelRatio());
            QCOMPARE(drawn.toImage(), expected.toImage());
        }
        QCOMPARE(icon.availableSizes(mode, state), files.availableSizes(mode, state));
    }
};

MAVELO_TEST_MAIN(TestShippedIcon)
#include "tst_shippedicon.moc"
