// The synchronous parts of the replies and pictures the tools share: reading
// JSON replies and PNGs.

#include "PageSession.h"
#include "TestSupport.h"

#include "workbench/model/PngWriter.h"
#include "workbench/model/WorkbenchModel.h"

#include <QJsonDocument>
#include <QRandomGenerator>

class TestModelParts : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::wipeClientState(); }

    void parseJSONObject_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("object"); // compact JSON, empty: nothing

        QTest::newRow("fenced") << "```json\n{\"a\":1}\n```" << "{\"a\":1}";
        QTest::newRow("prose around") << "好的：{\"a\":\"x}\"} 以上" << "{\"a\":\"x}\"}";
        QTest::newRow("fence inside a text is removed too") << "{\"a\":\"```b\"}" << "{\"a\":\"b\"}";
        QTest::newRow("two objects") << "{\"a\":1} {\"b\":2}" << "";
        QTest::newRow("no brace") << "规划失败" << "";
        QTest::newRow("close before open") << "} {" << "";
        QTest::newRow("array inside braces only") << "{[1]}" << "";
    }
    void parseJSONObject()
    {
        QFETCH(QString, reply);
        QFETCH(QString, object);
        const std::optional<QJsonObject> parsed = WorkbenchModel::parseJSONObject(reply);
        QCOMPARE(parsed ? QString::fromUtf8(QJsonDocument(*parsed).toJson(QJsonDocument::Compact)) : QString(), object);
    }

    void pngRoundTrip_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("one band, rgb") << QSize(5, 3) << false;
        QTest::newRow("many bands, rgb") << QSize(301, 1500) << false;
        QTest::newRow("many bands, rgba") << QSize(97, 2100) << true;
    }
    void pngRoundTrip()
    {
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        QImage noise(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = alpha ? random.generate() : (random.generate() | 0xff000000u);
        }
        const QByteArray png =
            PngWriter::encode(noise, alpha ? PngWriter::Channels::Rgba : PngWriter::Channels::Rgb);
        const QImage decoded = QImage::fromData(png, "PNG");
        QCOMPARE(decoded.size(), size);
        QCOMPARE(decoded.convertToFormat(noise.format()), noise);
        QCOMPARE(PngWriter::dataUrl(png), QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    }
};

MAVELO_TEST_MAIN(TestModelParts)
#include "tst_modelparts.moc"
