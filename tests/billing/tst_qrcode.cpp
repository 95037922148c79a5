/*
 * Draws codes with QRCode::image and checks them two ways: by decoding the picture back to text
 * and by measuring its pixels against the module grid. Each slot ending in _data fills a table,
 * and Qt Test runs the slot of the same name without the suffix once per row, which reads its
 * values with QFETCH. The slots share no state, so one can run alone.
 */
#include "TestSupport.h"

#include "BillingFixture.h"
#include "billing/QRCode.h"

// The payment QR code: what a phone reads off it (zbarimg), its size, its
// crisp modules and its white quiet zone.
class TestQRCode : public QObject
{
    Q_OBJECT

private:
    // Side of the symbol in modules, from a picture drawn at a whole scale.
    static int modulesAcross(const QImage &picture, int scale)
    {
        // At scale 10, a picture 290 pixels wide is 29 modules, and a quiet zone of 4 on both
        // sides leaves 21. The division drops a remainder, so callers check first that the width
        // is a multiple of the scale.
        return picture.width() / scale - 2 * QRCode::quietZone;
    }

private slots:
    void decodesToTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("wechat link") << "weixin://wxpay/bizpayurl?pr=standin-SO1001";
        QTest::newRow("https link with query") << "https://pay.example.com/qr?id=9f3&sign=a%2Fb+c";
        QTest::newRow("one character") << "x";
        QTest::newRow("outside ASCII") << "weixin://wxpay/订单?名=映岚·套餐";
        QTest::newRow("long link") << "https://pay.example.com/" + QString(300, u'a');
    }
    void decodesToTheText()
    {
        QFETCH(QString, text);
        const QImage code = QRCode::image(text, 10);
        QVERIFY(!code.isNull());
        QCOMPARE(BillingFixture::decodeQr(code), QStringList{text});
        // Drawn again, the same picture.
        QCOMPARE(QRCode::image(text, 10), code);
    }

    void modulesAndQuietZone_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("payment sheet") << 10.0;
        QTest::newRow("default") << 12.0;
        QTest::newRow("one pixel") << 1.0;
    }
    void modulesAndQuietZone()
    {
        QFETCH(double, scale);
        const QString link = QStringLiteral("weixin://wxpay/bizpayurl?pr=abc");
        // The 12.0 row leaves the scale out, so it fails if the default argument stops being 12.
        const QImage code = scale == 12.0 ? QRCode::image(link) : QRCode::image(link, scale);
        const int s = int(scale);
        QCOMPARE(code.width(), code.height());
        QCOMPARE(code.width() % s, 0);
        const int modules = modulesAcross(code, s);
        QCOMPARE((modules - 17) % 4, 0); // a QR symbol is 17 + 4·version modules
        // Only black and white, and every module one colour throughout.
        for (int my = 0; my < modules + 8; ++my) {
            for (int mx = 0; mx < modules + 8; ++mx) {
                const QRgb first = code.pixel(mx * s, my * s);
                QVERIFY(first == qRgb(0, 0, 0) || first == qRgb(255, 255, 255));
                // Indexes count from the picture's edge. With 21 modules the symbol covers 4 to
                // 24, and 0 to 3 and 25 to 28 are margin. The literal 4 and 8 must change together
                // with QRCode::quietZone.
                const bool quiet = mx < 4 || my < 4 || mx >= modules + 4 || my >= modules + 4;
                if (quiet)
                    QCOMPARE(first, qRgb(255, 255, 255));
                for (int y = 0; y < s; ++y) {
                    for (int x = 0; x < s; ++x) {
                        if (code.pixel(mx * s + x, my * s + y) != first)
                            QFAIL(qPrintable(QStringLiteral("module %1,%2 is not one colour").arg(mx).arg(my)));
                    }
                }
            }
        }
        // The finder pattern's corner is the first module inside the quiet zone.
        QCOMPARE(code.pixel(4 * s, 4 * s), qRgb(0, 0, 0));
    }

    void fractionalScaleStaysSquareAndReadable()
    {
        const QString link = QStringLiteral("weixin://wxpay/bizpayurl?pr=abc");
        const QImage whole = QRCode::image(link, 1);
        const QImage code = QRCode::image(link, 6.5);
        QCOMPARE(code.width(), code.height());
        // The scale 1 picture gives the width in modules: 29 would make 188.5, rounded to 189.
        QCOMPARE(code.width(), qRound(whole.width() * 6.5));
        QCOMPARE(BillingFixture::decodeQr(code), QStringList{link});
    }

    void nothingToDraw_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("scale");
        QTest::newRow("empty text") << QString() << 10.0;
        // Lower case letters need byte mode, which holds at most 2953 bytes.
        QTest::newRow("too long for a QR code") << QString(5000, u'a') << 10.0;
        QTest::newRow("zero scale") << "x" << 0.0;
        QTest::newRow("negative scale") << "x" << -3.0;
        // NaN compares false with everything, so a check for scale <= 0 alone would let it
        // through.
        QTest::newRow("not a number") << "x" << std::nan("");
    }
    void nothingToDraw()
    {
        QFETCH(QString, text);
        QFETCH(double, scale);
        QVERIFY(QRCode::image(text, scale).isNull());
    }
};

MAVELO_TEST_MAIN(TestQRCode)
#include "tst_qrcode.moc"
