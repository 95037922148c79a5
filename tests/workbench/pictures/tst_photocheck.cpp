// Broken photos: what counts as a photo cut short, for each decoder, and
// every path on which such a photo would be sent and paid for, each of which
// sends nothing and says why.

#include "BrokenPhotos.h"
#include "RunReplies.h"
#include "TestPictures.h"
#include "ToolBench.h"

#include "workbench/detail/DetailTool.h"
#include "workbench/mainimages/MainImageTool.h"
#include "workbench/pictures/CollectedImages.h"
#include "workbench/pictures/PhotoCheck.h"
#include "workbench/pictures/PictureDecoder.h"
#include "workbench/poster/PosterTool.h"
#include "workbench/runs/ImageRuns.h"
#include "workbench/runs/RunServices.h"
#include "workbench/video/VideoTool.h"

#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

using BrokenPhotos::JpegKind;
using BrokenPhotos::PngKind;
using RunReplies::imagePath;
using RunReplies::textPath;
using RunReplies::videoPath;
using Verdict = PhotoCheck::Verdict;

namespace {

QByteArray jpeg(int width, int height, bool progressive = false)
{
    return TestPictures::jpegBytes(TestPictures::photoLike(width, height), progressive);
}

QByteArray libjpeg(int width, int height, JpegKind kind)
{
    return BrokenPhotos::libjpegBytes(TestPictures::photoLike(width, height), kind);
}

QByteArray encoded(int width, int height, const char *format)
{
    return TestPictures::encoded(TestPictures::photoLike(width, height), format);
}

// A PNG of 8000 × 6000, as a camera's raw converter or a screenshot of a
// large screen leaves it: made once, a row at a time.
const QByteArray &largePng()
{
    static const QByteArray bytes = BrokenPhotos::libpngBytes(8000, 6000, BrokenPhotos::PngKind::Rgb8);
    return bytes;
}

// Every frame Qt's reader reads of the bytes, one after the other, as the
// workbench's decoder reads the first: where they are the first frames of the
// photo the bytes are a copy of, the decoder shows that photo (a reader that
// stops before the photo's last frame shows the ones it read).
QList<QImage> readFrames(QByteArray bytes)
{
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    QList<QImage> frames;
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
        frames.append(frame);
    return frames;
}

// The size the reader's header gives, as the decoder takes it.
QSize readerSize(QByteArray bytes)
{
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    return PictureDecoder::claimedSize(reader);
}

}

Q_DECLARE_METATYPE(PhotoCheck::Verdict)

class TestPhotoCheck : public ToolTest
{
    Q_OBJECT

private slots:
    // Each kind of photo whole, without its end, and cut short, each beside
    // the photo it is a copy of (`intact`, where there is one). A JPEG cut
    // short decodes through Qt's reader, its missing rows grey; libjpeg reads
    // it through. A file lacking only its end marker holds every row, and so
    // does a sequential one of a scan per component that has every scan; one
    // that ends before a component's scan does not.
    void verdicts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QByteArray>("intact");
        const auto row = [](const char *name, const QByteArray &bytes, Verdict verdict, const QByteArray &intact) {
            QTest::addRow("%s", name) << bytes << verdict << intact;
        };
        const QByteArray baseline = jpeg(301, 203);
        const QByteArray progressive = jpeg(301, 203, true);
        const QByteArray cmyk = libjpeg(301, 203, JpegKind::Cmyk);
        const QByteArray perComponent = libjpeg(301, 203, JpegKind::ScanPerComponent);
        row("JPEG", baseline, Verdict::Whole, baseline);
        row("JPEG without its end marker", baseline.chopped(2), Verdict::Whole, baseline);
        row("JPEG cut at 60 %", BrokenPhotos::cutShort(baseline), Verdict::Broken, baseline);
        row("JPEG claiming more than it holds", TestPictures::jpegClaiming(2000, 3000), Verdict::Broken, {});
        row("progressive JPEG without its end marker", progressive.chopped(2), Verdict::Whole, progressive);
        row("progressive JPEG cut at 60 %", BrokenPhotos::cutShort(progressive), Verdict::Broken, progressive);
        row("progressive JPEG without its last scan", BrokenPhotos::withoutLastScan(progressive), Verdict::Broken,
            progressive);
        row("CMYK JPEG", cmyk, Verdict::Whole, cmyk);
        row("CMYK JPEG cut at 60 %", BrokenPhotos::cutShort(cmyk), Verdict::Broken, cmyk);
        row("a scan per component", perComponent, Verdict::Whole, perComponent);
        row("a scan per component, without its end marker", perComponent.chopped(2), Verdict::Whole, perComponent);
        row("a scan per component, without its last scan", BrokenPhotos::withoutLastScan(perComponent), Verdict::Broken,
            perComponent);
        row("a scan per component, cut at 60 %", BrokenPhotos::cutShort(perComponent), Verdict::Broken, perComponent);
        // Each kind whole, cut at 60 % and cut after its header, small and
        // large. A picture past the workbench's bounds that no reader here
        // scales while decoding (all but a JPEG) is too large to use, once
        // read whole; one that breaks off is broken, whatever it claims.
        const auto kind = [](const char *name, const QByteArray &whole, qsizetype header, Verdict verdict) {
            QTest::addRow("%s", name) << whole << verdict << whole;
            QTest::addRow("%s, cut at 60 %%", name) << BrokenPhotos::cutShort(whole) << Verdict::Broken << whole;
            QTest::addRow("%s, its header alone", name) << whole.left(header) << Verdict::Broken << whole;
        };
        const QByteArray jpegLarge = jpeg(8000, 6000);
        kind("JPEG 8000 × 6000", jpegLarge, jpegLarge.indexOf("\xff\xda"), Verdict::Whole);
        // A PNG's header: its signature and IHDR, 33 bytes.
        kind("PNG", encoded(301, 203, "PNG"), 33, Verdict::Whole);
        kind("PNG of 16 bits a channel", BrokenPhotos::libpngBytes(301, 203, PngKind::Rgb16), 33, Verdict::Whole);
        kind("PNG of a palette", BrokenPhotos::libpngBytes(301, 203, PngKind::Palette), 33, Verdict::Whole);
        kind("interlaced PNG", BrokenPhotos::libpngBytes(301, 203, PngKind::Interlaced), 33, Verdict::Whole);
        // Within the bounds, though Qt's reader holds it at 8 bytes a pixel.
        kind("PNG 5000 × 4000 of 16 bits a channel", BrokenPhotos::libpngBytes(5000, 4000, PngKind::Rgb16), 33,
             Verdict::Whole);
        kind("PNG 8000 × 6000", largePng(), 33, Verdict::TooLarge);
        kind("PNG 9000 × 100", BrokenPhotos::libpngBytes(9000, 100, PngKind::Rgb8), 33, Verdict::TooLarge);
        row("PNG claiming 100000 × 100000", TestPictures::pngClaiming(100000, 100000), Verdict::Broken, {});
        row("PNG claiming 100000 × 100000, its data cut", BrokenPhotos::pngDataClaiming(100000, 100000),
            Verdict::Broken, {});
        // A GIF's header: its screen and colour table, and its frame's descriptor.
        const qsizetype gifHeader = 13 + 3 * 128 + 10;
        kind("GIF", BrokenPhotos::gifBytes(301, 203), gifHeader, Verdict::Whole);
        kind("GIF of 3 frames", BrokenPhotos::gifBytes(301, 203, 3), gifHeader, Verdict::Whole);
        kind("GIF 8000 × 6000", BrokenPhotos::gifBytes(8000, 6000), gifHeader, Verdict::TooLarge);
        row("GIF claiming 60000 × 60000", BrokenPhotos::gifClaiming(60000, 60000), Verdict::Broken, {});
        // An animation is as large as its largest frame, however many frames
        // it has (together far past the pixels a picture is read for), and
        // broken where any of them is cut short.
        const qsizetype animationHeader = 13 + 3 * 128 + 19 + 8 + 10;
        const QByteArray animation =
            BrokenPhotos::gifAnimation(QSize(1000, 1000), QList<QSize>(170, QSize(1000, 1000)));
        kind("animation of 170 frames of 1000 × 1000", animation, animationHeader, Verdict::Whole);
        row("animation of 170 frames of 1000 × 1000, its last frame cut", animation.chopped(64), Verdict::Broken,
            animation);
        const QByteArray animation240 =
            BrokenPhotos::gifAnimation(QSize(750, 1000), QList<QSize>(240, QSize(750, 1000)));
        row("animation of 240 frames of 750 × 1000", animation240, Verdict::Whole, animation240);
        // A GIF is shown at the size of its screen: a frame reaching past it
        // is cut to it, and a screen of nothing takes the first frame's reach.
        const QByteArray wideFrame = BrokenPhotos::gifAnimation(QSize(100, 100), {QSize(100, 100), QSize(9000, 10)});
        row("GIF of a frame wider than its screen", wideFrame, Verdict::Whole, wideFrame);
        const QByteArray farFrame = BrokenPhotos::gifFrameAt(QSize(0, 0), QPoint(9000, 0), QSize(10, 10));
        row("GIF of no screen, its frame 9000 pixels in", farFrame, Verdict::TooLarge, farFrame);
        row("GIF of no screen, its frame 9000 pixels in, cut at 60 %", BrokenPhotos::cutShort(farFrame),
            Verdict::Broken, farFrame);
        const QByteArray nearFrame = BrokenPhotos::gifFrameAt(QSize(0, 0), QPoint(90, 0), QSize(10, 10));
        row("GIF of no screen, its frame 90 pixels in", nearFrame, Verdict::Whole, nearFrame);
        // A GIF is read as its reader reads it: to its trailer, to the end of
        // the file after its last frame, or to a byte that begins no block,
        // past which nothing is read; each frame it reads whole.
        const QByteArray gif = BrokenPhotos::gifBytes(301, 203);
        const QByteArray frames3 = BrokenPhotos::gifBytes(301, 203, 3);
        const auto withStray = [](QByteArray bytes, qsizetype at, const QByteArray &stray) {
            return bytes.insert(at, stray);
        };
        row("GIF without its trailer", gif.chopped(1), Verdict::Whole, gif);
        row("GIF of 3 frames without its trailer", frames3.chopped(1), Verdict::Whole, frames3);
        row("GIF of 3 frames without its trailer or its last terminator", frames3.chopped(2), Verdict::Whole, frames3);
        row("GIF of 3 frames, a zero between its frames",
            withStray(frames3, BrokenPhotos::gifFrameStart(frames3, 3, 1), QByteArray(1, '\0')), Verdict::Whole,
            frames3);
        row("GIF of 3 frames, a zero between its frames and its third cut",
            withStray(frames3, BrokenPhotos::gifFrameStart(frames3, 3, 1), QByteArray(1, '\0')).chopped(500),
            Verdict::Whole, frames3);
        row("GIF of 3 frames, its third cut", frames3.chopped(500), Verdict::Broken, frames3);
        // Cut inside the control extension before its second frame: the
        // first is there whole, and the reader shows it.
        const QByteArray moving = BrokenPhotos::gifAnimation(QSize(301, 203), QList<QSize>(3, QSize(301, 203)));
        const QByteArray control("\x21\xf9\x04", 3);
        const qsizetype secondControl = moving.indexOf(control, moving.indexOf(control) + control.size());
        row("animation of 3 frames, cut in its second frame's extension", moving.left(secondControl + 4),
            Verdict::Whole, moving);
        row("GIF, a zero after it", gif + '\0', Verdict::Whole, gif);
        // A BMP's header: its file header and BITMAPINFOHEADER.
        const QByteArray bmp = encoded(301, 203, "BMP");
        const QByteArray runs = BrokenPhotos::rleBmpBytes(301, 203);
        kind("BMP", bmp, 54, Verdict::Whole);
        kind("BMP of runs", runs, 54, Verdict::Whole);
        // Runs are drawn as they come: a file that ends once its last row is
        // there is whole, its end code or not.
        row("BMP of runs without its end code", runs.chopped(2), Verdict::Whole, runs);
        row("BMP of runs without its end code or its last row's end", runs.chopped(4), Verdict::Whole, runs);
        row("BMP of runs without its last run", runs.chopped(6), Verdict::Broken, runs);
        // A row is read whole or not at all.
        row("BMP without its last row's padding", bmp.chopped(1), Verdict::Broken, bmp);
        row("BMP, a zero after it", bmp + '\0', Verdict::Whole, bmp);
        // Codings the reader does not decode: no picture to the workbench.
        row("BMP of 32 bits coded as alpha bit fields", BrokenPhotos::alphaBitfieldsBmp(301, 203), Verdict::Broken, {});
        QByteArray bitfields24 = bmp;
        qToLittleEndian(quint32(3), bitfields24.data() + 30);
        row("BMP of 24 bits coded as bit fields", bitfields24, Verdict::Broken, {});
        // One row: a file holding less than that row is no picture whole.
        kind("BMP of one row", encoded(301, 1, "BMP"), 54, Verdict::Whole);
        row("BMP claiming 100000 × 100000", BrokenPhotos::bmpClaiming(100000, 100000), Verdict::Broken, {});
        // A negative height: the rows stored top row first.
        QByteArray topDown = bmp;
        qToLittleEndian(qint32(-203), topDown.data() + 22);
        kind("BMP stored top row first", topDown, 54, Verdict::Whole);
        // The largest sides a header holds, with a few bytes of pixels: no
        // figure of the check may run past what it holds.
        const QByteArray pixels(16, '\x7f');
        row("BMP claiming 2147483647 × 2147483647", BrokenPhotos::bmpClaiming(0x7fffffff, 0x7fffffff) + pixels,
            Verdict::Broken, {});
        row("BMP claiming 2147483647 × 2147483647, top row first",
            BrokenPhotos::bmpClaiming(0x7fffffff, quint32(-0x7fffffff)) + pixels, Verdict::Broken, {});
        row("BMP claiming 2147483647 × 2147483648, top row first",
            BrokenPhotos::bmpClaiming(0x7fffffff, 0x80000000u) + pixels, Verdict::Broken, {});
        row("PNG claiming 2147483647 × 2147483647", TestPictures::pngClaiming(0x7fffffff, 0x7fffffff), Verdict::Broken,
            {});
        row("JPEG claiming 65535 × 65535", TestPictures::jpegClaiming(65535, 65535), Verdict::Broken, {});
        // An interlaced picture is as large as one pass over it: this one's
        // seven passes together are past the pixels a picture is read for.
        const QByteArray interlaced = BrokenPhotos::libpngBytes(6000, 4000, PngKind::Interlaced);
        row("interlaced PNG 6000 × 4000", interlaced, Verdict::Whole, interlaced);
        // The ends and strays of the other kinds, as their readers take them.
        const QByteArray png = encoded(301, 203, "PNG");
        row("PNG without its end chunk", png.chopped(12), Verdict::Broken, png);
        // Its reader puts in the end chunk's check sum where only that is cut
        // off, and no more.
        row("PNG without its end chunk's check sum", png.chopped(4), Verdict::Whole, png);
        row("PNG without the last byte of its end chunk's check sum", png.chopped(1), Verdict::Whole, png);
        row("PNG without its end chunk's check sum and a byte of its type", png.chopped(5), Verdict::Broken, png);
        row("PNG, a zero between its chunks", withStray(png, 33, QByteArray(1, '\0')), Verdict::Broken, png);
        row("PNG, a zero after it", png + '\0', Verdict::Whole, png);
        row("JPEG, a zero after it", baseline + '\0', Verdict::Whole, baseline);
        row("JPEG, a zero before its scan", withStray(baseline, baseline.indexOf("\xff\xda"), QByteArray(1, '\0')),
            Verdict::Whole, baseline);
        // A WEBP's header: RIFF, WEBP and its first chunk's header, 20 bytes.
        const QByteArray webp = encoded(301, 203, "WEBP");
        kind("WEBP", webp, 20, Verdict::Whole);
        row("WEBP without its last byte", webp.chopped(1), Verdict::Broken, webp);
        row("WEBP, a zero after it", webp + '\0', Verdict::Whole, webp);
        // A WEBP animation: its canvas holds every frame.
        kind("animation of 24 frames of 1000 × 1000, WEBP", BrokenPhotos::webpAnimation(QSize(1000, 1000), 24), 30,
             Verdict::Whole);
        const QByteArray webpLarge = encoded(9000, 100, "WEBP");
        row("WEBP 9000 × 100", webpLarge, Verdict::TooLarge, webpLarge);
        row("WEBP 9000 × 100, cut at 60 %", BrokenPhotos::cutShort(webpLarge), Verdict::Broken, webpLarge);
        row("no picture", QByteArray("just text"), Verdict::NoPicture, {});
    }
    // The verdict, and what the workbench's own decoder shows of the same
    // bytes: a photo is whole exactly when it shows it, every frame its
    // reader reads as in the photo it is a copy of, within the bounds; too
    // large when it shows nothing only for its size; broken when it shows
    // nothing, or not the photo it is a copy of (a JPEG's reader draws what
    // is missing in grey, a GIF's or a BMP's hands back what it read).
    void verdicts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Verdict, verdict);
        QFETCH(QByteArray, intact);
        QVERIFY(bytes.size() > 8);
        QCOMPARE(PhotoCheck::ofBytes(bytes), verdict);

        const PictureDecoder::Picture shown = PictureDecoder::decode(bytes);
        // The photo's own frames are decoded first and kept, so that no frame
        // of the bytes is drawn into memory that held them.
        const QList<QImage> own = intact.isEmpty() || bytes == intact ? QList<QImage>() : readFrames(intact);
        const QList<QImage> read = own.isEmpty() ? QList<QImage>() : readFrames(bytes);
        const bool showsIntact = !shown.image.isNull() && !intact.isEmpty()
            && (bytes == intact || (!read.isEmpty() && read.size() <= own.size() && read == own.first(read.size())));
        switch (verdict) {
        case Verdict::Whole:
            QVERIFY(!shown.image.isNull());
            QVERIFY2(intact.isEmpty() || showsIntact, "the decoder shows another picture than the photo's own");
            break;
        case Verdict::TooLarge:
            QVERIFY(shown.image.isNull());
            QVERIFY(PictureDecoder::oversized(readerSize(bytes)));
            break;
        case Verdict::Broken:
            // Only a JPEG's reader makes up a picture where there is none.
            QVERIFY2(shown.image.isNull() || (intact.isEmpty() ? bytes.startsWith("\xff\xd8") : !showsIntact),
                     "the decoder shows the photo whole");
            break;
        case Verdict::NoPicture:
            QVERIFY(shown.image.isNull());
            break;
        }
    }

    // The verdict remembered for one photo is never another's: two photos
    // whose data URLs are of one length, one whole and one broken (a byte of
    // its pixel data changed, which its checksum tells), each get their own,
    // whichever is checked first.
    void rememberedVerdictIsThePhotosOwn_data()
    {
        QTest::addColumn<bool>("wholeFirst");
        QTest::newRow("the whole one first") << true;
        QTest::newRow("the broken one first") << false;
    }
    void rememberedVerdictIsThePhotosOwn()
    {
        QFETCH(bool, wholeFirst);
        // A picture of its own for each row: none met before in this run.
        const QByteArray whole = encoded(wholeFirst ? 157 : 161, 113, "PNG");
        QByteArray broken = whole;
        broken[broken.size() / 2] = char(~broken.at(broken.size() / 2));
        const QString wholeUrl = TestPictures::dataUrl(whole);
        const QString brokenUrl = TestPictures::dataUrl(broken);
        QCOMPARE(brokenUrl.size(), wholeUrl.size());
        QVERIFY(!PhotoCheck::remembered(wholeUrl) && !PhotoCheck::remembered(brokenUrl));
        if (wholeFirst) {
            QCOMPARE(PhotoCheck::ofSource(wholeUrl), Verdict::Whole);
            QCOMPARE(PhotoCheck::ofSource(brokenUrl), Verdict::Broken);
        } else {
            QCOMPARE(PhotoCheck::ofSource(brokenUrl), Verdict::Broken);
            QCOMPARE(PhotoCheck::ofSource(wholeUrl), Verdict::Whole);
        }
        QCOMPARE(PhotoCheck::remembered(wholeUrl), std::optional(Verdict::Whole));
        QCOMPARE(PhotoCheck::remembered(brokenUrl), std::optional(Verdict::Broken));
    }

    // A sequential JPEG of a scan per component that lacks only its end
    // marker is drawn whole into a video's first frame, as Qt's reader and
    // every viewer show it.
    void aScanPerComponentLackingItsEndIsDrawn()
    {
        const QByteArray bytes = libjpeg(301, 203, JpegKind::ScanPerComponent).chopped(2);
        const QImage read = QImage::fromData(bytes, "jpeg").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(read.size(), QSize(301, 203));
        const VideoTool::PaddedFrame padded =
            VideoTool::padFrame(TestPictures::dataUrl(bytes, "image/jpeg"), QStringLiteral("9:16"), QColor("#F6F3EE"));
        QVERIFY(!padded.unreadable);
        const QImage frame = QImage::fromData(QByteArray::fromBase64(padded.image.section(u',', 1).toLatin1()))
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(frame.size(), QSize(301, 535));
        QCOMPARE(frame.copy(0, (535 - 203) / 2, 301, 203), read);
    }

    // Every path on which a broken photo would be sent and paid for: taken
    // by the upload or a collection, sent as the reference of a main image
    // (the single shot and the whole set, each 10 points), of the detail set
    // (before its plan, and again when another photo is picked while it is
    // planned), of the poster, and sent as a video's first frame
    // by the single run and the batch, at every aspect (needing no margin at
    // its own aspect, letterboxed at another), past the pixels a frame is
    // drawn with, and of every decoder (CMYK goes through Qt's reader). Each
    // sends nothing and says why.
    // What is said of the photos left out, by the upload and a collection
    // alike: a sentence for each reason with the photos it covers, each by a
    // short name (as one line, at most 24 characters), three names in all at
    // most (one for each reason first) and "等 N 张" for the rest of a
    // reason's. Before, the upload said every name in full, one after the
    // other, and the reasons after them were cut off with the toast.
    void leftOutPhotosAreSaidByReason_data()
    {
        QTest::addColumn<QString>("way"); // "upload" (files picked) or "collection"
        QTest::addColumn<QStringList>("unreadable");
        QTest::addColumn<QStringList>("tooLarge");
        QTest::addColumn<QStringList>("notDownloaded"); // a collection's
        QTest::addColumn<QString>("said");
        const QString broken = QStringLiteral("无法读取（文件不完整或已损坏），");
        const QString large = QStringLiteral("尺寸过大，无法使用（最长边不超过 8192 像素、总像素不超过 4000 万），");
        QStringList twelve;
        for (int i = 0; i < 12; ++i)
            twelve << QStringLiteral("%1_mmexport_IMG_20260315_HDR.jpg").arg(i, 2, 10, QChar(u'0'));
        const QString upload = QStringLiteral("未添加");
        QTest::newRow("upload, one of each")
            << "upload" << QStringList{"a.jpg"} << QStringList{"b.png"} << QStringList()
            << "图片「a.jpg」" + broken + upload + "；图片「b.png」" + large + upload;
        QTest::newRow("upload, twelve broken and one too large")
            << "upload" << twelve << QStringList{"Screenshot_2026-03-15_全屏截图_large.png"} << QStringList()
            << "图片「00_mmexport…0315_HDR.jpg」「01_mmexport…0315_HDR.jpg」等 12 张" + broken + upload
                + "；图片「Screenshot_…截图_large.png」" + large + upload;
        // Cut in the middle, names that differ only near their end stay
        // two names.
        QTest::newRow("upload, names differing at their end")
            << "upload"
            << QStringList{"Screenshot_2026-03-15_10-15-01_全屏截图.png", "Screenshot_2026-03-15_10-15-02_全屏截图.png"}
            << QStringList() << QStringList()
            << "图片「Screenshot_…-01_全屏截图.png」「Screenshot_…-02_全屏截图.png」" + broken + upload;
        QTest::newRow("upload, a line break in a name")
            << "upload" << QStringList{"a\nb.jpg", "c.jpg", "d.jpg", "e.jpg"} << QStringList() << QStringList()
            << "图片「a b.jpg」「c.jpg」「d.jpg」等 4 张" + broken + upload;
        const QString collection = QStringLiteral("未采用");
        QTest::newRow("collection, every reason, many")
            << "collection" << twelve.first(5) << QStringList{"t1.png", "t2.png"}
            << QStringList{"d1.jpg", "d2.jpg", "d3.jpg", "d4.jpg"}
            << "，图片「00_mmexport…0315_HDR.jpg」等 5 张" + broken + collection + "；图片「t1.png」等 2 张" + large
                + collection + "；图片「d1.jpg」等 4 张无法下载，" + collection;
        QTest::newRow("collection, few") << "collection" << QStringList{"u.jpg"} << QStringList()
                                         << QStringList{"d1.jpg", "d2.jpg"}
                                         << "，图片「u.jpg」" + broken + collection
                + "；图片「d1.jpg」「d2.jpg」无法下载，" + collection;
    }
    void leftOutPhotosAreSaidByReason()
    {
        QFETCH(QString, way);
        QFETCH(QStringList, unreadable);
        QFETCH(QStringList, tooLarge);
        QFETCH(QStringList, notDownloaded);
        QFETCH(QString, said);
        if (way == QLatin1String("collection")) {
            CollectedImages::Downloaded downloaded;
            downloaded.unreadable = unreadable;
            downloaded.tooLarge = tooLarge;
            downloaded.notDownloaded = notDownloaded;
            QCOMPARE(downloaded.leftOutNote(), said);
            return;
        }
        QTemporaryDir dir;
        QStringList files;
        const QByteArray wide = encoded(9000, 100, "PNG");
        for (const QString &name : unreadable + tooLarge) {
            QFile file(dir.filePath(name));
            const QByteArray bytes = tooLarge.contains(name) ? wide : QByteArray("not a picture");
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            files << file.fileName();
        }
        const std::unique_ptr<ToolFixture> tools = newTools();
        Fixture::FakeDialogs dialogs;
        dialogs.openAnswers.enqueue(files);
        tools->mainImages()->uploadImages();
        QTRY_COMPARE(tools->toast(), said);
        QVERIFY(tools->product()->uploaded().isEmpty());
    }

    void brokenPhotoSendsNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("photo"); // whole: each path gets it cut at 60 % (see `cut`)
        QTest::addColumn<QString>("aspect");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("cut"); // false: `photo` goes as it is
        const QString upload = QStringLiteral("图片「broken.jpg」无法读取（文件不完整或已损坏），未添加");
        const QString main = MainImageTool::unreadableReferenceText;
        const QString video = VideoTool::unreadableFrameText;
        const QString batch = QStringLiteral("（1/1）一 · 主图无法读取，跳过");
        const QString nine = QStringLiteral("9:16");
        QTest::newRow("upload, JPEG") << "upload" << jpeg(640, 480) << nine << upload << true;
        QTest::newRow("upload, progressive JPEG") << "upload" << jpeg(640, 480, true) << nine << upload << true;
        QTest::newRow("upload, CMYK JPEG") << "upload" << libjpeg(640, 480, JpegKind::Cmyk) << nine << upload << true;
        QTest::newRow("upload, PNG") << "upload" << encoded(640, 480, "PNG") << nine << upload << true;
        QTest::newRow("upload, WEBP") << "upload" << encoded(640, 480, "WEBP") << nine << upload << true;
        QTest::newRow("main image") << "main image" << jpeg(640, 480) << nine << main << true;
        QTest::newRow("main image set") << "main image set" << jpeg(640, 480) << nine << main << true;
        QTest::newRow("main image, CMYK") << "main image" << libjpeg(640, 480, JpegKind::Cmyk) << nine << main << true;
        // A photo at the video's own aspect needs no margin: nothing of it
        // is drawn on the way.
        QTest::newRow("video 1:1, square") << "video" << jpeg(480, 480) << "1:1" << video << true;
        QTest::newRow("video 9:16, tall") << "video" << jpeg(270, 480) << nine << video << true;
        QTest::newRow("video 16:9, wide") << "video" << jpeg(640, 360) << "16:9" << video << true;
        // Letterboxed: drawn as its rows are decoded.
        QTest::newRow("video 9:16, a 3:4 photo") << "video" << jpeg(360, 480) << nine << video << true;
        QTest::newRow("video 16:9, a 3:4 photo") << "video" << jpeg(360, 480) << "16:9" << video << true;
        QTest::newRow("video 1:1, a 4:3 PNG") << "video" << encoded(640, 480, "PNG") << "1:1" << video << true;
        // Letterboxed to 9:16 it would pass the pixels a frame is drawn with.
        QTest::newRow("video past the frame's pixels") << "video" << jpeg(12000, 200) << nine << video << true;
        QTest::newRow("video 1:1, square CMYK")
            << "video" << libjpeg(480, 480, JpegKind::Cmyk) << "1:1" << video << true;
        QTest::newRow("video 9:16, a 3:4 CMYK photo")
            << "video" << libjpeg(360, 480, JpegKind::Cmyk) << nine << video << true;
        QTest::newRow("video batch 1:1, square") << "batch" << jpeg(480, 480) << "1:1" << batch << true;
        const QString detail = QStringLiteral("参考图无法读取（文件不完整或已损坏），详情页未生成，请换一张图片再试");
        QTest::newRow("detail set, to be planned") << "detail set" << jpeg(640, 480) << nine << detail << true;
        QTest::newRow("detail set, planned") << "detail set planned" << jpeg(640, 480) << nine << detail << true;
        QTest::newRow("detail set, CMYK")
            << "detail set planned" << libjpeg(640, 480, JpegKind::Cmyk) << nine << detail << true;
        QTest::newRow("detail set, picked while planned")
            << "detail set picked" << jpeg(640, 480) << nine << detail << true;
        const QString poster = QStringLiteral("参考图无法读取（文件不完整或已损坏），活动海报未生成，请换一张图片再试");
        QTest::newRow("poster") << "poster" << jpeg(640, 480) << nine << poster << true;
        QTest::newRow("poster, progressive") << "poster" << jpeg(640, 480, true) << nine << poster << true;
        const QString collected = QStringLiteral("，图片「broken.jpg」无法读取（文件不完整或已损坏），未采用");
        QTest::newRow("collected, JPEG") << "collected" << jpeg(640, 480) << nine << collected << true;
        QTest::newRow("collected, CMYK JPEG")
            << "collected" << libjpeg(640, 480, JpegKind::Cmyk) << nine << collected << true;
        // A large PNG cut short, read through a row at a time; a picture too
        // large to use (past 8192 pixels a side), whole; and a PNG header
        // claiming 100000 × 100000 pixels, with no data.
        const QByteArray large = largePng();
        const QByteArray tooLarge = encoded(9000, 100, "PNG");
        const QByteArray claiming = BrokenPhotos::pngDataClaiming(100000, 100000);
        const QString uploadTooLarge = QStringLiteral(
            "图片「broken.jpg」尺寸过大，无法使用（最长边不超过 8192 像素、总像素不超过 4000 万），未添加");
        // Qt's reader hands back the part it read of a GIF or a BMP cut short.
        const QByteArray gif = BrokenPhotos::gifBytes(640, 480);
        const QByteArray bmp = encoded(640, 480, "BMP");
        QTest::newRow("upload, GIF") << "upload" << gif << nine << upload << true;
        QTest::newRow("upload, BMP") << "upload" << bmp << nine << upload << true;
        QTest::newRow("main image, GIF") << "main image" << gif << nine << main << true;
        QTest::newRow("video 1:1, a 4:3 GIF") << "video" << gif << "1:1" << video << true;
        QTest::newRow("video 9:16, a 4:3 BMP") << "video" << bmp << nine << video << true;
        QTest::newRow("upload, PNG 8000 × 6000") << "upload" << large << nine << upload << true;
        QTest::newRow("upload, too large") << "upload" << tooLarge << nine << uploadTooLarge << false;
        QTest::newRow("upload, PNG claiming 100000 × 100000") << "upload" << claiming << nine << upload << false;
        QTest::newRow("main image, PNG 8000 × 6000") << "main image" << large << nine << main << true;
        QTest::newRow("main image set, too large") << "main image set" << tooLarge << nine << main << false;
        QTest::newRow("main image, PNG claiming 100000 × 100000") << "main image" << claiming << nine << main << false;
        QTest::newRow("poster, PNG 8000 × 6000") << "poster" << large << nine << poster << true;
        QTest::newRow("poster, too large") << "poster" << tooLarge << nine << poster << false;
        QTest::newRow("detail set, too large") << "detail set planned" << tooLarge << nine << detail << false;
        QTest::newRow("video 9:16, PNG 8000 × 6000") << "video" << large << nine << video << true;
        QTest::newRow("video 1:1, too large") << "video" << tooLarge << "1:1" << video << false;
        QTest::newRow("video batch 9:16, square CMYK")
            << "batch" << libjpeg(480, 480, JpegKind::Cmyk) << nine << batch << true;
    }
    void brokenPhotoSendsNothing()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, photo);
        QFETCH(QString, aspect);
        QFETCH(QString, said);
        QFETCH(bool, cut);
        // Each photo whole (the large one only too large to use) before it is cut.
        if (cut)
            QCOMPARE(PhotoCheck::ofBytes(photo),
                     photo.size() == largePng().size() ? Verdict::TooLarge : Verdict::Whole);
        const QByteArray broken = cut ? BrokenPhotos::cutShort(photo) : photo;
        // Qt's reader takes each JPEG cut short, grey where it broke off.
        if (photo.startsWith("\xff\xd8"))
            QVERIFY(!QImage::fromData(broken).isNull());
        const QString brokenUrl = TestPictures::dataUrl(broken, "image/jpeg");
        service.script(videoPath, RunReplies::videoAccepted());
        service.script(
            RunReplies::videoStatusPath,
            RunReplies::videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/1.mp4")));
        const std::unique_ptr<ToolFixture> tools = newTools();
        VideoTool &video = *tools->video();
        MainImageTool &mainImages = *tools->mainImages();
        video.setVideoAspect(aspect);
        QStringList stages;
        connect(&video, &VideoTool::batchStageChanged, this, [&] { stages << video.batchStage(); });

        if (path == QLatin1String("upload")) {
            QTemporaryDir dir;
            QFile file(dir.filePath(QStringLiteral("broken.jpg")));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(broken) == broken.size());
            file.close();
            Fixture::FakeDialogs dialogs;
            dialogs.openAnswers.enqueue(QStringList{file.fileName()});
            tools->product()->setUploaded({});
            mainImages.uploadImages();
            QTRY_COMPARE(tools->toast(), said);
            QVERIFY(tools->product()->uploaded().isEmpty());
            // With nothing taken, a run has no photo to send.
            mainImages.generateOne(0);
            QCOMPARE(tools->toast(), QStringLiteral("请先上传商品素材"));
        } else if (path == QLatin1String("batch")) {
            service.script(QStringLiteral("/files/broken.jpg"), StandInService::Reply::file(broken, "image/jpeg"));
            tools->productList()->reset({ProductRow{QStringLiteral("r1"), QStringLiteral("一"), QString(),
                                                    service.url(QStringLiteral("/files/broken.jpg"))}});
            video.generateBatchVideos();
            QTRY_VERIFY(!video.batchBusy());
            QVERIFY2(stages.contains(said), qPrintable(stages.join(u'\n')));
        } else if (path == QLatin1String("collected")) {
            // Left out where it comes in, beside a whole one that is kept.
            const QByteArray whole = jpeg(64, 48);
            service.script(QStringLiteral("/files/broken.jpg"), StandInService::Reply::file(broken, "image/jpeg"));
            service.script(QStringLiteral("/files/whole.jpg"), StandInService::Reply::file(whole, "image/jpeg"));
            const QStringList sources{service.url(QStringLiteral("/files/broken.jpg")),
                                      service.url(QStringLiteral("/files/whole.jpg"))};
            const CollectedImages::Downloaded downloaded = QCoro::waitFor(CollectedImages::download(
                tools->services().transport(), sources, QDeadlineTimer(std::chrono::minutes(2)), tools.get()));
            QCOMPARE(downloaded.photos, QStringList{TestPictures::dataUrl(whole, "image/jpeg")});
            QCOMPARE(downloaded.sources, QStringList{sources.at(1)});
            QCOMPARE(downloaded.leftOutNote(), said);
        } else if (path.startsWith(QLatin1String("detail set"))) {
            DetailTool &detail = *tools->detail();
            // What an earlier run made stays: nothing replaces it.
            const QList<DetailTile> earlier{
                DetailTile(QStringLiteral("detailHero"), QStringLiteral("首屏"), TestPictures::dataUrl(jpeg(30, 40)))};
            detail.setDetailGen(earlier);
            if (path == QLatin1String("detail set planned")) {
                for (const DetailModule &module : DetailTool::detailModules())
                    detail.setDetailPlanText(module.key, QStringLiteral("画面要点"));
            }
            if (path == QLatin1String("detail set picked")) {
                // A whole photo when the set starts; the broken one picked
                // while the plan is out.
                const QString whole = TestPictures::dataUrl(jpeg(64, 48), "image/jpeg");
                tools->product()->setUploaded({whole, brokenUrl});
                tools->product()->setRefIndex(0);
                StandInService::Reply plan = Fixture::textReply(QStringLiteral("{}"));
                plan.held = true;
                service.script(textPath, plan);
                detail.generateDetailSet();
                QTRY_COMPARE(sent(textPath).size(), 1);
                tools->product()->setRefIndex(1);
                service.releaseHeld();
            } else {
                tools->product()->setUploaded({brokenUrl});
                detail.generateDetailSet();
            }
            QTRY_VERIFY(!tools->runs()->generating());
            QCOMPARE(tools->toast(), said);
            if (path != QLatin1String("detail set picked")) {
                QVERIFY(sent(textPath).isEmpty());
                QCOMPARE(detail.detailGen().size(), 1);
                QCOMPARE(detail.detailGen().constFirst().src, earlier.constFirst().src);
            }
        } else if (path == QLatin1String("poster")) {
            const QString earlier = TestPictures::dataUrl(jpeg(30, 40));
            tools->poster()->setPosterImage(earlier);
            tools->product()->setUploaded({brokenUrl});
            tools->poster()->generatePoster();
            QTRY_VERIFY(!tools->runs()->generating());
            QCOMPARE(tools->toast(), said);
            QCOMPARE(tools->poster()->posterImage(), earlier);
        } else {
            // A photo taken before it was checked (a draft of an earlier
            // version): each run checks it before it sends anything.
            tools->product()->setUploaded({brokenUrl});
            if (path == QLatin1String("video")) {
                video.generateProductVideo();
                QTRY_VERIFY(!video.videoGenBusy());
            } else {
                path == QLatin1String("main image") ? mainImages.generateOne(0) : mainImages.generateAll();
                QTRY_VERIFY(!tools->runs()->generating());
            }
            QCOMPARE(tools->toast(), said);
            QCOMPARE(tools->product()->uploaded(), QStringList{brokenUrl});
        }
        QVERIFY(traffic.waitQuiet());
        QVERIFY(sent(imagePath).isEmpty());
        QVERIFY(sent(videoPath).isEmpty());
    }
};

MAVELO_TEST_MAIN(TestPhotoCheck)
#include "tst_photocheck.moc"
