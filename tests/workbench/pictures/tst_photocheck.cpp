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
#include "workbench/poster/PosterTool.h"
#include "workbench/runs/ImageRuns.h"
#include "workbench/runs/RunServices.h"
#include "workbench/video/VideoTool.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>

using BrokenPhotos::JpegKind;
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

}

Q_DECLARE_METATYPE(PhotoCheck::Verdict)

class TestPhotoCheck : public ToolTest
{
    Q_OBJECT

private slots:
    // Each decoder's photo whole, without its end marker, and cut short. A
    // JPEG cut short decodes through Qt's reader, its missing rows grey;
    // libjpeg reads it through. A file lacking only its end marker holds
    // every row, and so does a sequential one of a scan per component that
    // has every scan; one that ends before a component's scan does not.
    void verdicts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Verdict>("verdict");
        const QByteArray baseline = jpeg(301, 203);
        const QByteArray progressive = jpeg(301, 203, true);
        const QByteArray cmyk = libjpeg(301, 203, JpegKind::Cmyk);
        const QByteArray perComponent = libjpeg(301, 203, JpegKind::ScanPerComponent);
        QTest::newRow("JPEG") << baseline << Verdict::Whole;
        QTest::newRow("JPEG without its end marker") << baseline.chopped(2) << Verdict::Whole;
        QTest::newRow("JPEG cut at 60 %") << BrokenPhotos::cutShort(baseline) << Verdict::Broken;
        QTest::newRow("JPEG claiming more than it holds") << TestPictures::jpegClaiming(2000, 3000) << Verdict::Broken;
        QTest::newRow("progressive JPEG without its end marker") << progressive.chopped(2) << Verdict::Whole;
        QTest::newRow("progressive JPEG cut at 60 %") << BrokenPhotos::cutShort(progressive) << Verdict::Broken;
        QTest::newRow("progressive JPEG without its last scan")
            << BrokenPhotos::withoutLastScan(progressive) << Verdict::Broken;
        QTest::newRow("CMYK JPEG") << cmyk << Verdict::Whole;
        QTest::newRow("CMYK JPEG cut at 60 %") << BrokenPhotos::cutShort(cmyk) << Verdict::Broken;
        QTest::newRow("a scan per component") << perComponent << Verdict::Whole;
        QTest::newRow("a scan per component, without its end marker") << perComponent.chopped(2) << Verdict::Whole;
        QTest::newRow("a scan per component, without its last scan")
            << BrokenPhotos::withoutLastScan(perComponent) << Verdict::Broken;
        QTest::newRow("a scan per component, cut at 60 %") << BrokenPhotos::cutShort(perComponent) << Verdict::Broken;
        const QByteArray png = encoded(301, 203, "PNG");
        QTest::newRow("PNG") << png << Verdict::Whole;
        QTest::newRow("PNG cut at 60 %") << BrokenPhotos::cutShort(png) << Verdict::Broken;
        const QByteArray webp = encoded(301, 203, "WEBP");
        QTest::newRow("WEBP") << webp << Verdict::Whole;
        QTest::newRow("WEBP cut at 60 %") << BrokenPhotos::cutShort(webp) << Verdict::Broken;
        QTest::newRow("no picture") << QByteArray("just text") << Verdict::NoPicture;
    }
    void verdicts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Verdict, verdict);
        QVERIFY(bytes.size() > 8);
        QCOMPARE(PhotoCheck::ofBytes(bytes), verdict);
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
    void brokenPhotoSendsNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("photo"); // whole: each path gets it cut at 60 %
        QTest::addColumn<QString>("aspect");
        QTest::addColumn<QString>("said");
        const QString upload = QStringLiteral("图片「broken.jpg」无法读取（文件不完整或已损坏），未添加");
        const QString main = MainImageTool::unreadableReferenceText;
        const QString video = VideoTool::unreadableFrameText;
        const QString batch = QStringLiteral("（1/1）一 · 主图无法读取，跳过");
        const QString nine = QStringLiteral("9:16");
        QTest::newRow("upload, JPEG") << "upload" << jpeg(640, 480) << nine << upload;
        QTest::newRow("upload, progressive JPEG") << "upload" << jpeg(640, 480, true) << nine << upload;
        QTest::newRow("upload, CMYK JPEG") << "upload" << libjpeg(640, 480, JpegKind::Cmyk) << nine << upload;
        QTest::newRow("upload, PNG") << "upload" << encoded(640, 480, "PNG") << nine << upload;
        QTest::newRow("upload, WEBP") << "upload" << encoded(640, 480, "WEBP") << nine << upload;
        QTest::newRow("main image") << "main image" << jpeg(640, 480) << nine << main;
        QTest::newRow("main image set") << "main image set" << jpeg(640, 480) << nine << main;
        QTest::newRow("main image, CMYK") << "main image" << libjpeg(640, 480, JpegKind::Cmyk) << nine << main;
        // A photo at the video's own aspect needs no margin: nothing of it
        // is drawn on the way.
        QTest::newRow("video 1:1, square") << "video" << jpeg(480, 480) << "1:1" << video;
        QTest::newRow("video 9:16, tall") << "video" << jpeg(270, 480) << nine << video;
        QTest::newRow("video 16:9, wide") << "video" << jpeg(640, 360) << "16:9" << video;
        // Letterboxed: drawn as its rows are decoded.
        QTest::newRow("video 9:16, a 3:4 photo") << "video" << jpeg(360, 480) << nine << video;
        QTest::newRow("video 16:9, a 3:4 photo") << "video" << jpeg(360, 480) << "16:9" << video;
        QTest::newRow("video 1:1, a 4:3 PNG") << "video" << encoded(640, 480, "PNG") << "1:1" << video;
        // Letterboxed to 9:16 it would pass the pixels a frame is drawn with.
        QTest::newRow("video past the frame's pixels") << "video" << jpeg(12000, 200) << nine << video;
        QTest::newRow("video 1:1, square CMYK") << "video" << libjpeg(480, 480, JpegKind::Cmyk) << "1:1" << video;
        QTest::newRow("video 9:16, a 3:4 CMYK photo") << "video" << libjpeg(360, 480, JpegKind::Cmyk) << nine << video;
        QTest::newRow("video batch 1:1, square") << "batch" << jpeg(480, 480) << "1:1" << batch;
        const QString detail = QStringLiteral("参考图无法读取（文件不完整或已损坏），详情页未生成，请换一张图片再试");
        QTest::newRow("detail set, to be planned") << "detail set" << jpeg(640, 480) << nine << detail;
        QTest::newRow("detail set, planned") << "detail set planned" << jpeg(640, 480) << nine << detail;
        QTest::newRow("detail set, CMYK")
            << "detail set planned" << libjpeg(640, 480, JpegKind::Cmyk) << nine << detail;
        QTest::newRow("detail set, picked while planned") << "detail set picked" << jpeg(640, 480) << nine << detail;
        const QString poster = QStringLiteral("参考图无法读取（文件不完整或已损坏），活动海报未生成，请换一张图片再试");
        QTest::newRow("poster") << "poster" << jpeg(640, 480) << nine << poster;
        QTest::newRow("poster, progressive") << "poster" << jpeg(640, 480, true) << nine << poster;
        const QString collected = QStringLiteral("，1 张图片无法读取（文件不完整或已损坏），未采用");
        QTest::newRow("collected, JPEG") << "collected" << jpeg(640, 480) << nine << collected;
        QTest::newRow("collected, CMYK JPEG") << "collected" << libjpeg(640, 480, JpegKind::Cmyk) << nine << collected;
        QTest::newRow("video batch 9:16, square CMYK") << "batch" << libjpeg(480, 480, JpegKind::Cmyk) << nine << batch;
    }
    void brokenPhotoSendsNothing()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, photo);
        QFETCH(QString, aspect);
        QFETCH(QString, said);
        QCOMPARE(PhotoCheck::ofBytes(photo), Verdict::Whole);
        const QByteArray broken = BrokenPhotos::cutShort(photo);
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
            QCOMPARE(downloaded.brokenNote(), said);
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
