// Product videos, the tool on its own against the stand-in service: the single
// run with its status polling, the stop action and the batch run over the
// product list (the batch as the page runs it: model/tst_pagevideoruns).
// Waits are sped up, so the 5 s polls and the 360 s limit take milliseconds.

#include "HeldWorkers.h"
#include "RunReplies.h"
#include "SourcePicture.h"
#include "TestPictures.h"
#include "ToolBench.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

using RunReplies::record;
using RunReplies::videoAccepted;
using RunReplies::videoPath;
using RunReplies::videoStatus;
using RunReplies::videoStatusPath;
using TestPictures::pictureUrl;

class TestVideoRuns : public ToolTest
{
    Q_OBJECT

public:
    // Only the replies a test scripts, and the listed rows' picture.
    TestVideoRuns()
    {
        bench.scriptedOnly = true;
        bench.served << RunReplies::rowPicture();
    }

private slots:
    void singleVideo()
    {
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        model.product()->setUploaded({QString(), pictureUrl(800, 600, Qt::yellow)});
        service.script(videoPath, videoAccepted());
        service.scriptOnce(videoStatusPath, videoStatus(QStringLiteral("running")));
        service.scriptOnce(videoStatusPath, StandInService::Reply::json(200, {})); // no status: still running
        service.script(videoStatusPath,
                       videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/1.mp4")));
        QStringList stages;
        record(video, &VideoTool::videoStageChanged, "videoStage", stages);

        video.generateProductVideo();
        video.generateProductVideo(); // a second press while it runs does nothing
        QVERIFY(video.videoGenBusy());
        QTRY_VERIFY(!video.videoGenBusy());

        QCOMPARE(sent(videoPath).size(), 1);
        QCOMPARE(sent(videoStatusPath).size(), 3);
        const QJsonObject body = sent(videoPath).first().json();
        QCOMPARE(body.value(QStringLiteral("aspectRatio")).toString(), QStringLiteral("9:16"));
        QVERIFY(body.value(QStringLiteral("prompt"))
                    .toString()
                    .contains(QStringLiteral("\n卖点氛围：透气网布、加固连接、可视陪伴。\n")));
        QCOMPARE(sourcePicture(body.value(QStringLiteral("image")).toString()).size(), QSize(800, 1422));
        const QJsonObject poll = sent(videoStatusPath).first().json();
        QCOMPARE(poll.value(QStringLiteral("taskId")).toString(), QStringLiteral("task-1"));
        QCOMPARE(poll.value(QStringLiteral("reqKey")).toString(), QStringLiteral("rk"));
        QVERIFY(!poll.contains(QStringLiteral("generationId")));

        QCOMPARE(stages.first(), QStringLiteral("提交任务…"));
        QCOMPARE(stages.at(1), QStringLiteral("生成中…（约 30 秒 – 数分钟）"));
        QVERIFY(stages.at(2).startsWith(QStringLiteral("生成中…（已 ")));
        QCOMPARE(video.videoStage(), QString());
        QCOMPARE(video.videoResultUrl(), QStringLiteral("https://v.example.com/1.mp4"));
        QCOMPARE(model.toast(), QStringLiteral("「宝宝专属活动区」带货视频已生成 · 可播放 / 下载"));
        QCOMPARE(video.videoHistory().size(), 1);
        QCOMPARE(video.videoHistory().first().aspect, QStringLiteral("9:16"));
        QVERIFY(!video.videoHistory().first().isSource);
    }

    // A video keeps the aspect and style it was asked with: the seller picks
    // others while its first frame is still downloading, and the request, the
    // latest video and its history entry still say 9:16 (the batch: every row).
    void videoKeepsWhatItWasAskedWith_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("product video") << false;
        QTest::newRow("batch") << true;
    }
    void videoKeepsWhatItWasAskedWith()
    {
        QFETCH(bool, batch);
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        const QString framePath = QStringLiteral("/files/frame.png");
        const auto frame = [](bool held) {
            StandInService::Reply reply =
                StandInService::Reply::file(TestPictures::pngBytes(60, 80, Qt::darkCyan), "image/png");
            reply.held = held;
            return reply;
        };
        service.scriptOnce(framePath, frame(true));
        service.script(framePath, frame(false));
        const QString frameUrl = service.url(framePath);
        model.product()->setUploaded({frameUrl});
        model.productList()->reset({ProductRow{QStringLiteral("r1"), QStringLiteral("一"), QString(), frameUrl},
                                    ProductRow{QStringLiteral("r2"), QStringLiteral("二"), QString(), frameUrl}});
        service.script(videoPath, videoAccepted());
        service.scriptOnce(videoStatusPath,
                           videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/1.mp4")));
        service.scriptOnce(videoStatusPath,
                           videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/2.mp4")));

        batch ? video.generateBatchVideos() : video.generateProductVideo();
        QTRY_COMPARE(service.heldCount(), 1);
        video.setVideoAspect(QStringLiteral("16:9"));
        video.setVideoStyle(QStringLiteral("ugc"));
        service.releaseHeld();
        QTRY_VERIFY(!video.videoGenBusy() && !video.batchBusy());

        const qsizetype made = batch ? 2 : 1;
        QCOMPARE(sent(videoPath).size(), made);
        QCOMPARE(video.videoHistory().size(), made);
        for (qsizetype i = 0; i < made; ++i) {
            const QJsonObject body = sent(videoPath).at(i).json();
            QCOMPARE(body.value(QStringLiteral("aspectRatio")).toString(), QStringLiteral("9:16"));
            const QString prompt = body.value(QStringLiteral("prompt")).toString();
            QVERIFY(prompt.startsWith(QStringLiteral("为这件商品生成一支 9:16 竖版 ")));
            QVERIFY(!prompt.contains(QStringLiteral("种草片")));
            QCOMPARE(sourcePicture(body.value(QStringLiteral("image")).toString()).size(), QSize(60, 107));
            QCOMPARE(video.videoHistory().at(i).aspect, QStringLiteral("9:16"));
        }
        QCOMPARE(video.videoResultAspect(), QStringLiteral("9:16"));
    }

    void singleVideoEnds_data()
    {
        QTest::addColumn<StandInService::Reply>("statusReply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("stagePrefix"); // a stage the wait showed; empty: none asked
        QTest::addColumn<bool>("onePoll");

        QTest::newRow("404 is fatal") << StandInService::Reply::json(404, {}) << "服务请求失败(404)"
                                      << "" << true;
        // Every later poll would be refused too: the seller is to sign in again.
        QTest::newRow("session refused") << StandInService::Reply::json(401, {{"error", "登录已过期"}})
                                         << VideoTool::sessionRefusedText << "" << true;
        QTest::newRow("not deployed") << StandInService::Reply::json(503, {{"error", "视频服务未部署"}})
                                      << "视频服务未部署"
                                      << "" << true;
        QTest::newRow("500 until the limit") << StandInService::Reply::json(500, {}) << "网络持续异常，已停止等待"
                                             << "网络波动，重试中…（已 " << false;
        QTest::newRow("running until the limit")
            << videoStatus(QStringLiteral("running")) << "视频生成较久，已停止等待；稍后可重试"
            << "生成中…（已 " << false;
        QTest::newRow("failed") << videoStatus(QStringLiteral("failed")) << "视频生成失败"
                                << "" << true;
        QTest::newRow("failed with spaces only")
            << videoStatus(QStringLiteral("failed"), QString(), QStringLiteral(" \n ")) << "视频生成失败"
            << "" << true;
        QTest::newRow("failed with a reason")
            << videoStatus(QStringLiteral("failed"), QString(), QStringLiteral("内容违规")) << "视频生成失败：内容违规"
            << "" << true;
        // "Succeeded" without a link a player may open is a failed video.
        QTest::newRow("succeeded without a link") << videoStatus(QStringLiteral("succeeded")) << "视频生成失败"
                                                  << "" << true;
        QTest::newRow("succeeded with a file link")
            << videoStatus(QStringLiteral("succeeded"), QStringLiteral("file:///etc/passwd")) << "视频生成失败"
            << "" << true;
        QTest::newRow("succeeded with a script")
            << videoStatus(QStringLiteral("succeeded"), QStringLiteral("javascript:alert(1)")) << "视频生成失败"
            << "" << true;
    }
    void singleVideoEnds()
    {
        QFETCH(StandInService::Reply, statusReply);
        QFETCH(QString, toast);
        QFETCH(QString, stagePrefix);
        QFETCH(bool, onePoll);
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        model.product()->setUploaded({pictureUrl(90, 160, Qt::red)});
        service.script(videoPath, videoAccepted());
        service.script(videoStatusPath, statusReply);
        QStringList stages;
        record(video, &VideoTool::videoStageChanged, "videoStage", stages);

        video.generateProductVideo();
        QTRY_VERIFY_WITH_TIMEOUT(!video.videoGenBusy(), 20000);
        QCOMPARE(model.toast(), toast);
        QCOMPARE(video.videoResultUrl(), QString());
        QVERIFY(video.videoHistory().isEmpty());
        QCOMPARE(video.videoStage(), QString());
        if (onePoll)
            QCOMPARE(sent(videoStatusPath).size(), 1);
        if (!stagePrefix.isEmpty()) {
            QVERIFY(sent(videoStatusPath).size() > 1);
            QVERIFY(std::any_of(stages.cbegin(), stages.cend(), [&](const QString &stage) {
                return stage.startsWith(stagePrefix) && stage.endsWith(QStringLiteral(" 秒）"));
            }));
        }
    }

    void refusedStarts()
    {
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        video.generateProductVideo();
        QCOMPARE(model.toast(), QStringLiteral("当前商品还没有主图，请先在别的页采集或导入商品"));
        video.generateBatchVideos();
        QCOMPARE(model.toast(), QStringLiteral("选品表是空的，先导入或采集商品"));
        Fixture::signOut();
        model.product()->setUploaded({pictureUrl(10, 10, Qt::red)});
        video.generateProductVideo();
        QCOMPARE(model.toast(), QStringLiteral("请先登录卖家账号"));
        QVERIFY(!video.videoGenBusy());
        QVERIFY(!video.batchBusy());
        QVERIFY(service.requests().isEmpty());

        // Nothing to stop: no message.
        model.setToast(QString());
        video.cancelVideoGen();
        QCOMPARE(model.toast(), QString());
    }

    void submissionFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("toast");
        QTest::newRow("service message") << 402 << "积分不足"
                                         << "积分不足";
        QTest::newRow("empty message") << 402 << ""
                                       << "视频提交失败";
        QTest::newRow("session refused") << 401 << "登录已过期" << VideoTool::sessionRefusedText;
    }
    void submissionFails()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, toast);
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        model.product()->setUploaded({QStringLiteral("https://img.example.com/missing.png")});
        service.script(videoPath, StandInService::Reply::json(status, {{"error", error}}));
        video.generateProductVideo();
        QTRY_VERIFY(!video.videoGenBusy());
        QCOMPARE(model.toast(), toast);
        QCOMPARE(video.videoStage(), QString());
        // A frame link that does not download is sent as it is.
        QCOMPARE(sent(videoPath).first().json().value(QStringLiteral("image")).toString(),
                 QStringLiteral("https://img.example.com/missing.png"));
    }

    // A 12-megapixel phone photo (a JPEG of about 6 MB) makes a first frame of
    // tens of megabytes, as the frame is never scaled: the submission goes
    // through whole and the video is made.
    void phonePhotoMakesItsVideo()
    {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator noise(47);
        for (int y = 0; y < photo.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(photo.scanLine(y));
            noise.fillRange(line, photo.width());
            for (int x = 0; x < photo.width(); ++x)
                line[x] = 0xff606060u + (line[x] & 0x3f3f3fu);
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "JPEG", 90));
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        model.product()->setUploaded({TestPictures::dataUrl(jpeg, "image/jpeg")});
        service.script(videoPath, videoAccepted());
        service.script(videoStatusPath,
                       videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/1.mp4")));

        video.generateProductVideo();
        QTRY_VERIFY_WITH_TIMEOUT(!video.videoGenBusy(), 120000);
        QCOMPARE(model.toast(), QStringLiteral("「宝宝专属活动区」带货视频已生成 · 可播放 / 下载"));
        QCOMPARE(video.videoResultUrl(), QStringLiteral("https://v.example.com/1.mp4"));
        QCOMPARE(sent(videoPath).size(), 1);
        // More than a limit of 16 MiB on request bodies would take.
        QVERIFY(sent(videoPath).first().body.size() > 16 * 1024 * 1024);
    }

    // The submission's body, a first frame of tens of megabytes in it, is
    // built and made JSON text on a worker, not on the page's thread: with
    // the workers held, the frame is ready and nothing goes out while the page
    // goes on. Once they are let go the body goes out as the object it is made
    // of writes it (its members sorted), unless the run was stopped or the
    // page went meanwhile.
    void submissionBodyIsMadeOnAWorker_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<QString>("meanwhile"); // "stop", "page gone" or nothing
        for (const bool batch : {false, true}) {
            const char *run = batch ? "batch" : "product video";
            QTest::addRow("%s", run) << batch << QString();
            QTest::addRow("%s stopped", run) << batch << QStringLiteral("stop");
            QTest::addRow("%s, page gone", run) << batch << QStringLiteral("page gone");
        }
    }
    void submissionBodyIsMadeOnAWorker()
    {
        QFETCH(bool, batch);
        QFETCH(QString, meanwhile);
        auto model = std::make_unique<ToolFixture>(Fixture::session());
        VideoTool &video = *model->video();
        const QString frame = pictureUrl(90, 160, Qt::red); // 9:16 already: sent as it is
        model->setCurrentOfferId(QStringLiteral("own"));
        model->product()->setUploaded({frame});
        model->productList()->reset({ProductRow{QStringLiteral("own"), QStringLiteral("一")}});
        service.script(videoPath, videoAccepted());
        service.script(videoStatusPath,
                       videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/1.mp4")));
        const QString name =
            model->product()->title().isEmpty() ? model->product()->productName() : model->product()->title();
        // The open row's picture is the workbench's, and so is its name; a
        // batch's prompt has no points.
        const QString prompt = batch ? video.buildVideoI2VPrompt(name, QString())
                                     : video.buildVideoI2VPrompt(name, video.videoPointsText());
        {
            HeldWorkers held;
            batch ? video.generateBatchVideos() : video.generateProductVideo();
            QVERIFY(QTest::qWaitFor([] { return VideoTool::framePool()->activeThreadCount() == 0; }));
            TestSupport::runClock(std::chrono::seconds(1));
            QCOMPARE(traffic.made(videoPath.toUtf8()), 0);
            if (meanwhile == QLatin1String("stop"))
                video.cancelVideoGen();
            else if (meanwhile == QLatin1String("page gone"))
                model.reset();
            held.release();
            QVERIFY(TestSupport::waitForWorkers());
        }
        if (!model || !meanwhile.isEmpty()) {
            QVERIFY(traffic.waitQuiet());
            TestSupport::runClock(std::chrono::seconds(10));
            QCOMPARE(traffic.made(videoPath.toUtf8()), 0);
            return;
        }
        QTRY_VERIFY(!video.videoGenBusy() && !video.batchBusy());
        QCOMPARE(video.videoResultUrl(), QStringLiteral("https://v.example.com/1.mp4"));
        QCOMPARE(sent(videoPath).size(), 1);
        const QJsonObject body{
            {QStringLiteral("prompt"), prompt},
            {QStringLiteral("image"), frame},
            {QStringLiteral("aspectRatio"), QStringLiteral("9:16")},
        };
        QCOMPARE(sent(videoPath).first().body, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // A first frame that cannot be read is not sent: a video made of it
    // would be paid for and show nothing, or grey rows where a photo broke
    // off. The single run says so and ends; the batch skips the row and goes
    // on to the next, whose picture (the whole photo, where one was cut) is
    // sent. The seller's pictures stay.
    void unreadableFrameIsNotSent_data()
    {
        QTest::addColumn<QByteArray>("broken");
        QTest::addColumn<QByteArray>("whole"); // the next row's picture; empty: a PNG of 600 × 800
        QTest::addColumn<QSize>("frame"); // of the next row
        // Its header claims 4700 × 8000 pixels, some 600 bytes hold them.
        QTest::newRow("claims what it does not hold")
            << TestPictures::jpegClaiming(4700, 8000) << QByteArray() << QSize(600, 1067);
        const QImage photo = TestPictures::photoLike(640, 480);
        for (const bool progressive : {false, true}) {
            const QByteArray whole = TestPictures::jpegBytes(photo, progressive);
            for (const int kept : {30, 60, 95})
                QTest::newRow(qPrintable(QStringLiteral("%1cut at %2 %")
                                             .arg(progressive ? QStringLiteral("progressive, ") : QString())
                                             .arg(kept)))
                    << TestPictures::cutAt(whole, kept) << whole << QSize(640, 1138);
        }
    }
    void unreadableFrameIsNotSent()
    {
        QFETCH(QByteArray, broken);
        QFETCH(QByteArray, whole);
        QFETCH(QSize, frame);
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        const QString brokenUrl = TestPictures::dataUrl(broken, "image/jpeg");
        model.product()->setUploaded({brokenUrl});
        service.script(videoPath, videoAccepted());
        service.script(videoStatusPath,
                       videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/1.mp4")));

        video.generateProductVideo();
        QTRY_VERIFY(!video.videoGenBusy());
        QCOMPARE(model.toast(), VideoTool::unreadableFrameText);
        QCOMPARE(video.videoStage(), QString());
        QCOMPARE(model.product()->uploaded(), QStringList{brokenUrl});
        QVERIFY(sent(videoPath).isEmpty());

        service.script(QStringLiteral("/files/broken.jpg"), StandInService::Reply::file(broken, "image/jpeg"));
        if (!whole.isEmpty())
            service.script(QStringLiteral("/files/whole.jpg"), StandInService::Reply::file(whole, "image/jpeg"));
        const QString next =
            whole.isEmpty() ? RunReplies::rowPictureUrl(service) : service.url(QStringLiteral("/files/whole.jpg"));
        model.productList()->reset({ProductRow{QStringLiteral("r1"), QStringLiteral("一"), QString(),
                                               service.url(QStringLiteral("/files/broken.jpg"))},
                                    ProductRow{QStringLiteral("r2"), QStringLiteral("二"), QString(), next}});
        QStringList stages;
        record(video, &VideoTool::batchStageChanged, "batchStage", stages);
        video.generateBatchVideos();
        QTRY_VERIFY(!video.batchBusy());
        QVERIFY(stages.contains(QStringLiteral("（1/2）一 · 主图无法读取，跳过")));
        QCOMPARE(model.toast(), QStringLiteral("批量出片完成 · 成功 1/2 条（见下方历史）；「一」失败：主图无法读取"));
        QCOMPARE(sent(videoPath).size(), 1);
        QCOMPARE(sourcePicture(sent(videoPath).first().json().value(QStringLiteral("image")).toString()).size(), frame);
    }

    void stopWhilePolling()
    {
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        model.product()->setUploaded({RunReplies::rowPictureUrl(service)});
        service.script(videoPath, videoAccepted());
        StandInService::Reply late =
            videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/late.mp4"));
        late.held = true; // until the next run is under way
        service.script(videoStatusPath, late);

        video.generateProductVideo();
        QTRY_COMPARE(sent(videoStatusPath).size(), 1);
        video.cancelVideoGen();
        const QString stopped = QStringLiteral("已停止（未完成任务可能仍在云端生成，可稍后重试）");
        QCOMPARE(model.toast(), stopped);
        QVERIFY(!video.videoGenBusy());

        // A new run starts at once; the stopped run's late answer touches
        // nothing of it. The new run's own poll is answered only later.
        StandInService::Reply pending = videoStatus(QStringLiteral("running"));
        pending.held = true;
        service.script(videoStatusPath, pending);
        video.generateProductVideo();
        QVERIFY(video.videoGenBusy());
        QTRY_VERIFY_WITH_TIMEOUT(sent(videoStatusPath).size() == 2, 10000); // the new run's, held
        service.releaseHeld(1); // the stopped run's
        QTRY_VERIFY_WITH_TIMEOUT(traffic.cameBack(videoStatusPath.toUtf8(), 0), 10000);
        TestSupport::runClock(std::chrono::seconds(10)); // two polls' time to act on it
        QCOMPARE(video.videoResultUrl(), QString());
        QVERIFY(video.videoHistory().isEmpty());
        QVERIFY(video.videoGenBusy());
        QVERIFY(!model.toast().contains(QStringLiteral("已生成")));
        // The first frame was downloaded and letterboxed: 600 × 800 to 9:16.
        QCOMPARE(sourcePicture(sent(videoPath).first().json().value(QStringLiteral("image")).toString()).size(),
                 QSize(600, 1067));
        // Stopped too: the second run's own answer, when it comes, ends it
        // quietly.
        video.cancelVideoGen();
        service.releaseHeld();
        QVERIFY(traffic.waitQuiet());
        TestSupport::runClock(std::chrono::seconds(10));
        QVERIFY(!video.videoGenBusy());
        QCOMPARE(model.toast(), stopped);
        QCOMPARE(video.videoResultUrl(), QString());
        QVERIFY(video.videoHistory().isEmpty());
        QCOMPARE(traffic.made(videoStatusPath.toUtf8()), 2);
    }

    // A refused session (401), at a submission or while a video is waited
    // for, ends the batch at once with the sign-in message and the count of
    // videos made: every later row would be refused too.
    void batchStopsWhenTheSessionIsRefused_data()
    {
        QTest::addColumn<QList<StandInService::Reply>>("submits");
        QTest::addColumn<QList<StandInService::Reply>>("polls");
        const StandInService::Reply refused = StandInService::Reply::json(401, {{"error", "登录已过期"}});
        const StandInService::Reply made =
            videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/m.mp4"));
        QTest::newRow("at a submission") << QList{videoAccepted(), refused} << QList{made};
        QTest::newRow("while polled") << QList{videoAccepted(), videoAccepted()} << QList{made, refused};
    }
    void batchStopsWhenTheSessionIsRefused()
    {
        QFETCH(QList<StandInService::Reply>, submits);
        QFETCH(QList<StandInService::Reply>, polls);
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        model.productList()->reset(RunReplies::numberedRows(3, service));
        for (const StandInService::Reply &reply : submits)
            service.scriptOnce(videoPath, reply);
        service.script(videoPath, videoAccepted());
        for (const StandInService::Reply &reply : polls)
            service.scriptOnce(videoStatusPath, reply);
        service.script(videoStatusPath,
                       videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/late.mp4")));

        video.generateBatchVideos();
        QTRY_VERIFY(!video.batchBusy());
        QCOMPARE(model.toast(), VideoTool::sessionRefusedText + QStringLiteral("（成功 1/3）"));
        QCOMPARE(video.batchStage(), QString());
        QCOMPARE(video.batchIndex(), 2);
        QCOMPARE(video.videoHistory().size(), 1);
        QCOMPARE(sent(videoPath).size(), 2);
        QCOMPARE(sent(videoStatusPath).size(), polls.size());
    }

    // The batch's end names the rows that made no video and why, in the
    // service's words, each reason once: a row refused for points, one whose
    // task failed with a reason.
    void batchNamesWhatFailedAndWhy()
    {
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        model.productList()->reset(RunReplies::numberedRows(3, service));
        for (const StandInService::Reply &reply :
             {videoAccepted(QStringLiteral("t1")), RunReplies::pointsRefused(), videoAccepted(QStringLiteral("t3"))})
            service.scriptOnce(videoPath, reply);
        service.scriptOnce(videoStatusPath,
                           videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/1.mp4")));
        service.scriptOnce(videoStatusPath,
                           videoStatus(QStringLiteral("failed"), QString(), QStringLiteral("内容审核未通过")));
        video.generateBatchVideos();
        QTRY_VERIFY(!video.batchBusy());
        QCOMPARE(model.toast(),
                 QStringLiteral("批量出片完成 · 成功 1/3 条（见下方历史）；「二」失败：积分不足，请先充值；"
                                "「三」失败：内容审核未通过"));
        QCOMPARE(sent(videoStatusPath).size(), 2);
    }

    // A row's reason as the batch's end tells it: the wait's own words where
    // it gave up, the service's on one line, cut when they run long, and
    // none where the service's words are only spaces.
    void batchRowSaysWhy_data()
    {
        QTest::addColumn<StandInService::Reply>("submitReply");
        QTest::addColumn<StandInService::Reply>("statusReply");
        QTest::addColumn<QString>("suffix");
        const StandInService::Reply accepted = videoAccepted();
        const QString failed = QStringLiteral("failed");
        const QString longWords = QString(60, QChar(u'长'));
        QTest::newRow("running until the limit")
            << accepted << videoStatus(QStringLiteral("running")) << "失败：视频生成较久，已停止等待";
        QTest::newRow("500 until the limit")
            << accepted << StandInService::Reply::json(500, {}) << "失败：网络持续异常，已停止等待";
        QTest::newRow("task failed over lines")
            << accepted << videoStatus(failed, QString(), QStringLiteral(" 内容审核\n\t未通过  "))
            << "失败：内容审核 未通过";
        QTest::newRow("task failed with spaces only")
            << accepted << videoStatus(failed, QString(), QStringLiteral(" \n ")) << "失败";
        QTest::newRow("task failed at length") << accepted << videoStatus(failed, QString(), longWords)
                                               << QStringLiteral("失败：") + longWords.first(39) + u'…';
        QTest::newRow("refused over lines") << StandInService::Reply::json(400, {{"error", "图片\r\n不合规"}})
                                            << videoStatus(failed) << "失败：图片 不合规";
        QTest::newRow("refused with spaces only")
            << StandInService::Reply::json(400, {{"error", "\u3000 "}}) << videoStatus(failed) << "失败";
    }
    void batchRowSaysWhy()
    {
        QFETCH(StandInService::Reply, submitReply);
        QFETCH(StandInService::Reply, statusReply);
        QFETCH(QString, suffix);
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        model.productList()->reset(RunReplies::numberedRows(1, service));
        service.script(videoPath, submitReply);
        service.script(videoStatusPath, statusReply);
        video.generateBatchVideos();
        QTRY_VERIFY_WITH_TIMEOUT(!video.batchBusy(), 20000);
        QCOMPARE(model.toast(), QStringLiteral("批量出片完成 · 成功 0/1 条（见下方历史）；「一」") + suffix);
    }

    // Only web links are videos: a file link from the service and a product's
    // own "video" that is no link count for nothing.
    void batchTakesOnlyWebLinks()
    {
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        model.setCurrentOfferId(QStringLiteral("own"));
        model.product()->setProductVideoUrl(QStringLiteral("file:///home/me/own.mp4"));
        model.product()->setUploaded({pictureUrl(90, 160, Qt::red)});
        model.productList()->reset({ProductRow{QStringLiteral("own"), QStringLiteral("一")}});
        service.script(videoPath, videoAccepted());
        service.script(videoStatusPath, videoStatus(QStringLiteral("succeeded"), QStringLiteral("file:///etc/passwd")));
        video.generateBatchVideos();
        QTRY_VERIFY(!video.batchBusy());
        QCOMPARE(model.toast(), QStringLiteral("批量出片完成 · 成功 0/1 条（见下方历史）；「一」失败"));
        QVERIFY(video.videoHistory().isEmpty());
        QCOMPARE(video.videoResultUrl(), QString());
        QCOMPARE(sent(videoPath).size(), 1); // made from the picture instead
    }

    void batchCollectsRowsWithoutSavedState()
    {
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        service.scriptApi(
            QStringLiteral("/collect/product-link"),
            StandInService::Reply::json(200,
                                        {{"product",
                                          QJsonObject{{"sourceVideo", " https://v.example.com/src.mp4\t"},
                                                      {"images", QJsonArray{"https://img.example.com/1.png"}}}}}));
        model.productList()->reset({ProductRow{QStringLiteral("k"), QStringLiteral("链接商品"),
                                               QStringLiteral("https://detail.1688.com/offer/1.html")}});
        video.generateBatchVideos();
        QTRY_VERIFY(!video.batchBusy());
        QCOMPARE(model.toast(), QStringLiteral("批量出片完成 · 成功 1/1 条（见下方历史）"));
        QCOMPARE(video.videoHistory().first().url, QStringLiteral("https://v.example.com/src.mp4"));
        // Nothing of the collected product reaches the workbench.
        QVERIFY(model.product()->uploaded().isEmpty());
        QCOMPARE(model.product()->productVideoUrl(), QString());
    }

    void stopBatchDuringSubmission()
    {
        ToolFixture model(Fixture::session());
        VideoTool &video = *model.video();
        model.productList()->reset(RunReplies::numberedRows(1, service));
        StandInService::Reply refused = StandInService::Reply::json(502, {});
        refused.held = true; // until the stop
        service.script(videoPath, refused);
        video.generateBatchVideos();
        QTRY_COMPARE(sent(videoPath).size(), 1);
        video.cancelVideoGen();
        // The submission's answer (a failure) comes back after the stop and
        // changes nothing.
        service.releaseHeld();
        QVERIFY(traffic.waitQuiet());
        TestSupport::runClock(std::chrono::seconds(10));
        QCOMPARE(traffic.finished(videoPath.toUtf8()), 1);
        QCOMPARE(traffic.made(videoPath.toUtf8()), 1);
        QCOMPARE(model.toast(), QStringLiteral("已停止（未完成任务可能仍在云端生成，可稍后重试）"));
        QVERIFY(!video.batchBusy());
        QCOMPARE(video.batchStage(), QString());
    }

    // The page (and the tool with it) goes while a run waits for the video's
    // status: the answer that comes back afterwards touches nothing, and the
    // run asks nothing more.
    void pageGoneWhileARunWaits_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("product video") << false;
        QTest::newRow("batch") << true;
    }
    void pageGoneWhileARunWaits()
    {
        QFETCH(bool, batch);
        auto model = std::make_unique<ToolFixture>(Fixture::session());
        model->product()->setUploaded({pictureUrl(90, 160, Qt::red)});
        model->productList()->reset(RunReplies::numberedRows(1, service));
        service.script(videoPath, videoAccepted());
        StandInService::Reply held =
            videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/1.mp4"));
        held.held = true;
        service.script(videoStatusPath, held);

        batch ? model->video()->generateBatchVideos() : model->video()->generateProductVideo();
        QTRY_COMPARE(sent(videoStatusPath).size(), 1);
        model.reset();
        service.releaseHeld();
        QTRY_VERIFY(traffic.cameBack(videoStatusPath.toUtf8(), 0));
        QVERIFY(traffic.waitQuiet());
        TestSupport::runClock(std::chrono::seconds(10));
        QCOMPARE(traffic.made(videoStatusPath.toUtf8()), 1);
        QCOMPARE(traffic.made(videoPath.toUtf8()), 1);
    }
};

MAVELO_TEST_MAIN(TestVideoRuns)
#include "tst_videoruns.moc"
