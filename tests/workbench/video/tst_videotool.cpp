// The synchronous parts of the video tool: the prompt, the letterboxed first
// frame, the video history and the link actions.

#include "PageSession.h"
#include "SourcePicture.h"
#include "TestSupport.h"

#include "RecordingDesktop.h"
#include "TestPictures.h"
#include "workbench/pictures/JpegRows.h"
#include "workbench/pictures/PngWriter.h"
#include "ToolFixture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

using TestPictures::pictureUrl;

namespace {

// A field of /proc/self/status in bytes ("VmRSS:", "VmHWM:").
qint64 memoryField(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

bool closeTo(QColor seen, QColor wanted)
{
    return qAbs(seen.red() - wanted.red()) <= 8 && qAbs(seen.green() - wanted.green()) <= 8
        && qAbs(seen.blue() - wanted.blue()) <= 8;
}

}

class TestVideoTool : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::wipeClientState(); }

    void videoPrompt()
    {
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        model.product()->setPointsText(QStringLiteral("一\n二\n三\n四\n五"));
        QCOMPARE(video.videoPointsText(), QStringLiteral("一、二、三、四"));
        video.setVideoAspect(QStringLiteral("4:3"));
        video.setVideoStyle(QStringLiteral("story"));
        QStringList lines = video.buildVideoI2VPrompt(QString(), video.videoPointsText()).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("为这件商品生成一支 9:16 竖版 带货短视频。")));
        QCOMPARE(lines.at(1), QStringLiteral("商品：。"));
        QCOMPARE(lines.at(2), QStringLiteral("卖点氛围：一、二、三、四。"));
        QVERIFY(lines.at(3).startsWith(QStringLiteral("画面：先呈现使用情境")));
        QVERIFY(lines.at(6).startsWith(QStringLiteral("整体低饱和浅色")));

        model.shop().setShopPreset(QString());
        video.setVideoAspect(QStringLiteral("16:9"));
        video.setVideoStyle(QStringLiteral("other"));
        model.product()->setPointsText(QString());
        QCOMPARE(video.videoPointsText(), QString());
        lines = video.buildVideoI2VPrompt(QStringLiteral("围栏"), video.videoPointsText()).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.at(0).contains(QStringLiteral(" 16:9 横版 ")));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("画面：干净利落的产品展示")));
    }

    void padImageToAspect_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("aspect");
        QTest::addColumn<QSize>("canvas"); // empty: the source comes back unchanged
        QTest::addColumn<QString>("margin");

        QTest::newRow("wide photo, 9:16, preset")
            << "lunebo" << QSize(800, 600) << "9:16" << QSize(800, 1422) << "#FFF8EF";
        QTest::newRow("tall photo, 16:9") << "" << QSize(600, 800) << "16:9" << QSize(1422, 800) << "#F6F3EE";
        QTest::newRow("unknown aspect pads to 9:16") << "" << QSize(800, 600) << "4:3" << QSize(800, 1422) << "#F6F3EE";
        QTest::newRow("nearly square at 1:1") << "lunebo" << QSize(1000, 1010) << "1:1" << QSize() << "";
        QTest::newRow("one pixel wide") << "lunebo" << QSize(1, 500) << "1:1" << QSize() << "";
        QTest::newRow("canvas over the pixel cap") << "lunebo" << QSize(750, 20000) << "16:9" << QSize() << "";
    }
    void padImageToAspect()
    {
        QFETCH(QString, preset);
        QFETCH(QSize, picture);
        QFETCH(QString, aspect);
        QFETCH(QSize, canvas);
        QFETCH(QString, margin);
        ToolFixture model(Fixture::session());
        model.shop().setShopPreset(preset);
        const QString source = pictureUrl(picture.width(), picture.height(), QColor(10, 120, 200));
        const QString padded = model.video()->padImageToAspect(source, aspect);
        if (!canvas.isValid()) {
            QCOMPARE(padded, source);
            return;
        }
        QVERIFY(padded.startsWith(QStringLiteral("data:image/png;base64,")));
        const QImage out = sourcePicture(padded);
        QCOMPARE(out.size(), canvas);
        // Margins on both sides of the long axis, the picture centred at its own size.
        const int dx = (canvas.width() - picture.width()) / 2;
        const int dy = (canvas.height() - picture.height()) / 2;
        QCOMPARE(out.pixelColor(0, 0), QColor(margin));
        QCOMPARE(out.pixelColor(canvas.width() - 1, canvas.height() - 1), QColor(margin));
        QCOMPARE(out.pixelColor(dx + 1, dy + 1), QColor(10, 120, 200));
        QCOMPARE(out.pixelColor(dx + picture.width() - 2, dy + picture.height() - 2), QColor(10, 120, 200));
        const QImage inner = out.copy(dx, dy, picture.width(), picture.height()).convertToFormat(QImage::Format_RGB32);
        const QImage original = sourcePicture(source).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(inner, original);
    }

    void dataUrlPadding()
    {
        const QByteArray bytes = QByteArray::fromHex("ff007f6162");
        for (int n = 0; n <= bytes.size(); ++n)
            QCOMPARE(PngWriter::dataUrl(bytes.left(n)),
                     QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.left(n).toBase64()));
    }

    // A picture with see-through pixels is drawn over the margin: the frame is
    // opaque, its picture the blend a painter gives.
    void padDrawsTranslucentPicturesOverTheMargin()
    {
        ToolFixture model(Fixture::session());
        model.shop().setShopPreset(QStringLiteral("lunebo"));
        QImage picture(400, 300, QImage::Format_ARGB32);
        picture.fill(QColor(10, 120, 200, 128));
        const QString source = TestPictures::dataUrl(TestPictures::encoded(picture), "image/png");
        const QImage out = sourcePicture(model.video()->padImageToAspect(source, QStringLiteral("9:16")));
        QCOMPARE(out.size(), QSize(400, 711));
        QVERIFY(!out.hasAlphaChannel() || out.pixelColor(0, 0).alpha() == 255);

        QImage expected(1, 1, QImage::Format_RGB32);
        expected.fill(QColor("#FFF8EF"));
        QPainter(&expected).fillRect(0, 0, 1, 1, QColor(10, 120, 200, 128));
        const QColor drawn = out.pixelColor(200, 355);
        const QColor wanted = expected.pixelColor(0, 0);
        QVERIFY2(qAbs(drawn.red() - wanted.red()) <= 1 && qAbs(drawn.green() - wanted.green()) <= 1
                     && qAbs(drawn.blue() - wanted.blue()) <= 1 && drawn.alpha() == 255,
                 qPrintable(drawn.name(QColor::HexArgb) + QStringLiteral(" vs ") + wanted.name(QColor::HexArgb)));
        QCOMPARE(out.pixelColor(0, 0), QColor("#FFF8EF"));
    }

    // A JPEG's rows are decoded on a thread of their own while the frame is
    // written: the frame holds exactly the pixels Qt's reader gives, whatever
    // kind of JPEG. A file that lacks only its end marker holds every row.
    void padJpegRowsAsQtReadsThem_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        // Odd sizes: the last blocks of each row and column are partial.
        const QImage photo = TestPictures::photoLike(301, 203);
        QTest::newRow("colour") << TestPictures::jpegBytes(photo);
        QTest::newRow("progressive") << TestPictures::jpegBytes(photo, true);
        QTest::newRow("greyscale") << TestPictures::jpegBytes(photo.convertToFormat(QImage::Format_Grayscale8));
        QTest::newRow("plain colour") << TestPictures::jpegBytes(TestPictures::filled(301, 203, QColor(10, 120, 200)));
        QTest::newRow("progressive plain colour")
            << TestPictures::jpegBytes(TestPictures::filled(301, 203, QColor(10, 120, 200)), true);
        QTest::newRow("without its end marker") << TestPictures::jpegBytes(photo).chopped(2);
        QTest::newRow("progressive, without its end marker") << TestPictures::jpegBytes(photo, true).chopped(2);
    }
    void padJpegRowsAsQtReadsThem()
    {
        QFETCH(QByteArray, jpeg);
        QVERIFY(!jpeg.isEmpty());
        const QString source = TestPictures::dataUrl(jpeg, "image/jpeg");
        const QImage read = QImage::fromData(jpeg, "jpeg").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(read.size(), QSize(301, 203));

        const VideoTool::PaddedFrame padded = VideoTool::padFrame(source, QStringLiteral("9:16"), QColor("#F6F3EE"));
        QVERIFY(!padded.unreadable);
        const QImage out = sourcePicture(padded.image).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(out.size(), QSize(301, 535));
        const int dy = (535 - 203) / 2;
        QCOMPARE(out.copy(0, dy, 301, 203), read);
        QCOMPARE(out.pixelColor(0, 0), QColor("#F6F3EE"));
        QCOMPARE(out.pixelColor(300, 534), QColor("#F6F3EE"));
    }

    // A photo broken off before its end (a copy cut short) holds a header
    // as good as the whole one's, and data enough for the rows above the
    // cut; libjpeg makes the rest up in grey. Such a frame is unreadable:
    // the run sends nothing rather than a video of grey rows. A progressive
    // file cut in or before its last scan is cut short too.
    void padRefusesAJpegCutShort_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        const QImage photo = TestPictures::photoLike(301, 203);
        for (const bool progressive : {false, true}) {
            const QByteArray whole = TestPictures::jpegBytes(photo, progressive);
            for (const int kept : {30, 60, 95})
                QTest::newRow(qPrintable(QStringLiteral("%1cut at %2 %")
                                             .arg(progressive ? QStringLiteral("progressive, ") : QString())
                                             .arg(kept)))
                    << TestPictures::cutAt(whole, kept);
        }
        // Whole scans, and then the file ends: the picture lacks the finer
        // detail of its last scan.
        const QByteArray progressive = TestPictures::jpegBytes(photo, true);
        QTest::newRow("progressive, cut before its last scan")
            << progressive.left(progressive.lastIndexOf(QByteArray("\xff\xda", 2)));
        // Turned a quarter: each row of the frame waits for the whole photo.
        QTest::newRow("turned, cut at 95 %")
            << TestPictures::withOrientation(TestPictures::cutAt(TestPictures::jpegBytes(photo), 95), 6);
        QTest::newRow("plain colour, cut at 60 %")
            << TestPictures::cutAt(TestPictures::jpegBytes(TestPictures::filled(301, 203, QColor(10, 120, 200))), 60);
    }
    void padRefusesAJpegCutShort()
    {
        QFETCH(QByteArray, jpeg);
        QVERIFY(!jpeg.isEmpty());
        // Its header passes: only its decoding shows it cut short.
        QCOMPARE(JpegRows::open(jpeg, VideoTool::maxPadPixels).header, JpegRows::Header::Rows);

        const QString source = TestPictures::dataUrl(jpeg, "image/jpeg");
        const VideoTool::PaddedFrame padded = VideoTool::padFrame(source, QStringLiteral("9:16"), QColor("#F6F3EE"));
        QVERIFY(padded.unreadable);
        QCOMPARE(padded.image, source);
    }

    // A phone photo is stored as the sensor lies, with an EXIF orientation
    // saying how to turn it: its frame shows it upright, in each of the
    // eight orientations, exactly as the reader the rest of the client uses
    // turns it.
    void padTurnsPhotosUpright_data()
    {
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::newRow(qPrintable(QStringLiteral("orientation %1").arg(orientation))) << orientation;
    }
    void padTurnsPhotosUpright()
    {
        QFETCH(int, orientation);
        // Upright, a portrait of four quarters, each of its own colour.
        QImage upright(48, 64, QImage::Format_RGB32);
        {
            QPainter painter(&upright);
            painter.fillRect(0, 0, 24, 32, Qt::red);
            painter.fillRect(24, 0, 24, 32, Qt::green);
            painter.fillRect(0, 32, 24, 32, Qt::blue);
            painter.fillRect(24, 32, 24, 32, Qt::yellow);
        }
        // Stored the other way round, as the orientation undoes it.
        const QTransform clockwise = QTransform().rotate(90);
        const QImage stored = orientation == 2 ? upright.mirrored(true, false)
            : orientation == 3                 ? upright.mirrored(true, true)
            : orientation == 4                 ? upright.mirrored(false, true)
            : orientation == 5                 ? upright.transformed(clockwise).mirrored(true, false)
            : orientation == 6                 ? upright.transformed(QTransform().rotate(-90))
            : orientation == 7                 ? upright.transformed(clockwise).mirrored(false, true)
            : orientation == 8                 ? upright.transformed(clockwise)
                                               : upright;
        QByteArray jpeg;
        {
            QBuffer out(&jpeg);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QImageWriter writer(&out, "jpeg");
            writer.setQuality(100);
            QVERIFY(writer.write(stored));
        }
        jpeg = TestPictures::withOrientation(jpeg, quint16(orientation));
        QBuffer turned(&jpeg);
        QVERIFY(turned.open(QIODevice::ReadOnly));
        QImageReader reader(&turned);
        reader.setAutoTransform(true);
        const QImage read = reader.read().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(read.size(), upright.size());

        ToolFixture model(Fixture::session());
        model.shop().setShopPreset(QString());
        const QImage out = sourcePicture(model.video()->padImageToAspect(TestPictures::dataUrl(jpeg, "image/jpeg"),
                                                                         QStringLiteral("1:1")))
                               .convertToFormat(QImage::Format_RGB32);
        // The upright portrait, 48 × 64, with bars left and right.
        QCOMPARE(out.size(), QSize(64, 64));
        QCOMPARE(out.pixelColor(0, 0), QColor("#F6F3EE"));
        QCOMPARE(out.pixelColor(63, 63), QColor("#F6F3EE"));
        QVERIFY(closeTo(out.pixelColor(8 + 12, 16), Qt::red));
        QVERIFY(closeTo(out.pixelColor(8 + 36, 16), Qt::green));
        QVERIFY(closeTo(out.pixelColor(8 + 12, 48), Qt::blue));
        QVERIFY(closeTo(out.pixelColor(8 + 36, 48), Qt::yellow));
        QCOMPARE(out.copy(8, 0, 48, 64), read);
    }

    // A JPEG whose header claims a picture its data cannot hold is refused
    // from its header and called unreadable, before a pixel is allocated:
    // decoded, every missing row would be made up in grey, a whole frame of
    // them.
    void padRefusesAJpegClaimingWhatItDoesNotHold_data()
    {
        QTest::addColumn<QSize>("claimed");
        QTest::newRow("4700 × 8000, past Qt's allocation limit") << QSize(4700, 8000);
        QTest::newRow("4000 × 8000, within it") << QSize(4000, 8000);
        QTest::newRow("2000 × 3000") << QSize(2000, 3000);
    }
    void padRefusesAJpegClaimingWhatItDoesNotHold()
    {
        QFETCH(QSize, claimed);
        const QByteArray bytes = TestPictures::jpegClaiming(quint16(claimed.width()), quint16(claimed.height()));
        QVERIFY(!bytes.isEmpty() && bytes.size() < 1000);
        const JpegRows::Opened opened = JpegRows::open(bytes, VideoTool::maxPadPixels);
        QCOMPARE(opened.header, JpegRows::Header::Unreadable);
        QVERIFY(!opened.rows);

        const QString source = TestPictures::dataUrl(bytes, "image/jpeg");
        const qint64 before = memoryField("VmRSS:");
        {
            QFile peak(QStringLiteral("/proc/self/clear_refs"));
            QVERIFY(peak.open(QIODevice::WriteOnly) && peak.write("5") == 1); // the peak starts again from here
        }
        const VideoTool::PaddedFrame padded = VideoTool::padFrame(source, QStringLiteral("9:16"), QColor("#F6F3EE"));
        const qint64 grown = memoryField("VmHWM:") - before;
        QCOMPARE(padded.image, source);
        QVERIFY(padded.unreadable);
        // Far less than the picture's pixels (24 MB and more here).
        QVERIFY2(grown < 16 << 20, qPrintable(QString::number(grown)));
    }

    // What is no picture comes back as it is. Only a picture of a kind the
    // client reads whose bytes do not decode is called unreadable, and its
    // run sends nothing; a link or bytes of a kind unknown here are sent.
    void padKeepsWhatIsNoPicture_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("readerLimit"); // the reader's allocation limit in MB; 0: as it is
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("link") << "https://img.example.com/a.jpg" << 0 << false;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("bytes of no known kind") << "data:image/png;base64,AAAA" << 0 << false;
        QTest::newRow("no Base64") << "data:image/png;base64,@@" << 0 << false;
        QTest::newRow("broken JPEG") << TestPictures::dataUrl(QByteArray("\xff\xd8\xff\xe0 not a jpeg", 16),
                                                              "image/jpeg")
                                     << 0 << true;
        QTest::newRow("PNG header alone") << TestPictures::dataUrl(TestPictures::pngClaiming(300, 200)) << 0 << true;
        // Only too large to draw here: sent as it is.
        QTest::newRow("picture past the reader's limit") << pictureUrl(800, 600, Qt::red) << 1 << false;
    }
    void padKeepsWhatIsNoPicture()
    {
        QFETCH(QString, source);
        QFETCH(int, readerLimit);
        QFETCH(bool, unreadable);
        const int limitBefore = QImageReader::allocationLimit();
        if (readerLimit > 0)
            QImageReader::setAllocationLimit(readerLimit);
        const VideoTool::PaddedFrame padded = VideoTool::padFrame(source, QStringLiteral("9:16"), QColor("#F6F3EE"));
        QImageReader::setAllocationLimit(limitBefore);
        QCOMPARE(padded.image, source);
        QCOMPARE(padded.unreadable, unreadable);
    }

    void videoHistory()
    {
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        for (int i = 0; i < 31; ++i)
            video.pushVideoHistory(QStringLiteral("o%1").arg(i), QStringLiteral("n%1").arg(i),
                                   QStringLiteral("https://v/%1.mp4").arg(i), QStringLiteral("9:16"));
        QCOMPARE(video.videoHistory().size(), 30);
        QCOMPARE(video.videoHistory().first().url, QStringLiteral("https://v/30.mp4"));
        QCOMPARE(video.videoHistory().last().url, QStringLiteral("https://v/1.mp4"));

        // A link that comes again moves to the front with the new details.
        video.setVideoAspect(QStringLiteral("16:9"));
        video.pushVideoHistory(QStringLiteral("x"), QString(), QStringLiteral("https://v/5.mp4"),
                               QStringLiteral("16:9"), true);
        QCOMPARE(video.videoHistory().size(), 30);
        const ProductVideo &front = video.videoHistory().first();
        QCOMPARE(front.id, QStringLiteral("https://v/5.mp4"));
        QCOMPARE(front.name, QStringLiteral("商品视频"));
        QCOMPARE(front.aspect, QStringLiteral("自带"));
        QVERIFY(front.isSource);
        QCOMPARE(front.timeLabel, VideoTool::clockLabel());
        int count = 0;
        for (const ProductVideo &entry : video.videoHistory())
            count += entry.url == front.url;
        QCOMPARE(count, 1);

        video.pushVideoHistory(QStringLiteral("x"), QStringLiteral("n"), QString(), QStringLiteral("9:16"));
        QCOMPARE(video.videoHistory().first().url, QStringLiteral("https://v/5.mp4"));
    }

    void sourceVideoToHistory()
    {
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        video.saveSourceVideoToHistory();
        QCOMPARE(model.toast(), QString());
        QVERIFY(video.videoHistory().isEmpty());

        model.product()->setTitle(QString());
        model.setCurrentOfferId(QStringLiteral("661"));
        model.product()->setProductVideoUrl(QStringLiteral("https://v/own.mp4"));
        video.saveSourceVideoToHistory();
        video.saveSourceVideoToHistory();
        QCOMPARE(video.videoHistory().size(), 1);
        QCOMPARE(video.videoHistory().first().name, model.product()->productName());
        QCOMPARE(video.videoHistory().first().offerId, QStringLiteral("661"));
        QCOMPARE(video.videoHistory().first().aspect, QStringLiteral("自带"));
        QCOMPARE(model.toast(), QStringLiteral("已把商品自带视频加入成片列表"));
    }

    void linkActions_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");

        QTest::newRow("https") << "https://cdn.example.com/v/1.mp4?sig=a" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/v.mp4" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "mavelo://open" << false;
        QTest::newRow("no host") << "https:///v.mp4" << false;
        QTest::newRow("relative") << "v/1.mp4" << false;
        QTest::newRow("empty") << "" << false;
    }
    void linkActions()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        video.openVideoUrl(link);
        QCOMPARE(desktop.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(desktop.opened.first().toString(QUrl::FullyEncoded), link);

        video.setVideoResultUrl(link);
        video.openVideoResult();
        QCOMPARE(desktop.opened.size(), opened ? 2 : 0);
        video.copyVideoResultUrl();
        QCOMPARE(desktop.copied, link.isEmpty() ? QStringList() : QStringList{link});
        QCOMPARE(model.toast(), link.isEmpty() ? QString() : QStringLiteral("视频链接已复制"));
    }

    // A desktop without a browser: the seller is told so and the link is on
    // the clipboard, ready to paste.
    void videoLinkWithoutBrowser()
    {
        const QString link = QStringLiteral("https://cdn.example.com/v/1.mp4?sig=a");
        RecordingDesktop desktop;
        desktop.failing = true;
        ToolFixture model(Fixture::session());
        model.video()->setVideoResultUrl(link);
        model.video()->openVideoResult();
        QTRY_COMPARE(model.toast(), QStringLiteral("无法打开浏览器，视频链接已复制，可粘贴到浏览器打开"));
        QCOMPARE(desktop.copied, QStringList{link});
    }
};

MAVELO_TEST_MAIN(TestVideoTool)
#include "tst_videotool.moc"
