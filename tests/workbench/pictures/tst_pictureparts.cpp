// The synchronous parts of the pictures the tools share: reading Base64 text
// and writing PNGs; and the threads they are decoded on, at the application
// object's end.

#include "TestSupport.h"

#include "workbench/pictures/PictureDecoder.h"
#include "workbench/pictures/PngWriter.h"

#include <QImage>
#include <QProcess>
#include <QRandomGenerator>

namespace {

bool readsAsQtDoes(const QString &text)
{
    const auto qt = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<QByteArray> ours = PictureDecoder::base64Bytes(text);
    return ours ? qt && *ours == qt.decoded : !qt;
}

}

class TestPictureParts : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::wipeClientState(); }

    // The fast Base64 reading of data URLs takes and gives exactly what Qt's
    // strict decoder does: padding only at the end of whole groups of four, no
    // character outside the standard alphabet.
    void base64Bytes_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"",
                                 "a",
                                 "aG",
                                 "aGk",
                                 "aGk=",
                                 "aGk==",
                                 "aG==",
                                 "aG=",
                                 "a===",
                                 "====",
                                 "=",
                                 "aG=k",
                                 "aGVsbG8gd29ybGQ=",
                                 "aGVsbG8gd29ybGQ",
                                 "aGVsbG8gd29ybA==",
                                 "aGVsbG8gd29ybA=",
                                 "aGVsbG8=d29ybA==",
                                 "aGVs bG8=",
                                 "aGVs\nbG8=",
                                 "aGVs-bG8=",
                                 "aGVs_bG8=",
                                 "aGVsbG8gd29ybGQ=\n",
                                 "aGVsbG8gd29ybGQ==",
                                 "+/+/+/+/",
                                 "AAAAAAAA="})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void base64Bytes()
    {
        QFETCH(QString, text);
        QVERIFY(readsAsQtDoes(text));
        // A letter outside ASCII is never Base64, wherever it stands.
        for (qsizetype at = 0; at < text.size(); ++at)
            QVERIFY(!PictureDecoder::base64Bytes(QString(text).replace(at, 1, QChar(0xff27))));
    }
    // Short texts of the characters that matter, at random.
    void base64BytesAtRandom()
    {
        const char alphabet[] = "Az09+/=-_ ";
        QRandomGenerator random(11);
        for (int i = 0; i < 5000; ++i) {
            QString text;
            for (int n = int(random.bounded(14)); n > 0; --n)
                text += QLatin1Char(alphabet[random.bounded(int(sizeof alphabet) - 1)]);
            QVERIFY2(readsAsQtDoes(text), qPrintable(text));
        }
    }

    void pngRoundTrip_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<int>("margin"); // rows of one colour above and below the noise
        QTest::newRow("one band, rgb") << QSize(5, 3) << false << 0;
        QTest::newRow("many bands, rgb") << QSize(301, 1500) << false << 0;
        QTest::newRow("many bands, rgba") << QSize(97, 2100) << true << 0;
        // Bands whose rows all repeat the row above are deflated once for all.
        QTest::newRow("margins, rgba") << QSize(97, 2100) << true << 700;
        QTest::newRow("margins, rgb, last band plain") << QSize(1500, 3000) << false << 1400;
        QTest::newRow("one colour") << QSize(301, 1500) << false << 750;
    }
    void pngRoundTrip()
    {
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        QFETCH(int, margin);
        QImage noise(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
            const bool plain = y < margin || y >= noise.height() - margin;
            for (int x = 0; x < noise.width(); ++x)
                line[x] = plain ? 0x80c0a060u : alpha ? random.generate() : (random.generate() | 0xff000000u);
        }
        const QByteArray png = PngWriter::encode(noise, alpha ? PngWriter::Channels::Rgba : PngWriter::Channels::Rgb);
        const QImage decoded = QImage::fromData(png, "PNG");
        QCOMPARE(decoded.size(), size);
        QCOMPARE(decoded.convertToFormat(noise.format()), noise);
        QCOMPARE(PngWriter::dataUrl(png),
                 QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    }

    // Work given to the picture threads while the application object lets its
    // children go, and after it is gone, finds threads that are there and is
    // done (a child program: the test's own application object lives on).
    void decoderThreadsOutliveTheApplication()
    {
        QProcess child;
        child.start(QStringLiteral(DECODERPOOL_CHILD));
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForFinished(60'000), "the child program hangs");
        const QString said = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(said));
        QVERIFY2(!said.contains(QLatin1String("Sanitizer")), qPrintable(said));
    }
};

MAVELO_TEST_MAIN(TestPictureParts)
#include "tst_pictureparts.moc"
