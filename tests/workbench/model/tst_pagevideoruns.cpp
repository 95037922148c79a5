// The video batch over the product list as the page runs it, opening each
// product for it: a batch over a row with a video of its own, one without a
// picture and one with a long name (its stages, toast, history and request),
// and the batches that the service's failures stop or let go on; against the
// stand-in service (the single run, the stop action and the batch of the tool
// on its own: video/tst_videoruns). Waits are sped up, so the 5 s polls take
// milliseconds.

#include "PageBench.h"
#include "RunReplies.h"
#include "SourcePicture.h"
#include "TestPictures.h"

using RunReplies::record;
using RunReplies::videoAccepted;
using RunReplies::videoPath;
using RunReplies::videoStatus;
using RunReplies::videoStatusPath;

class TestPageVideoRuns : public PageTest
{
    Q_OBJECT

public:
    // Only the replies a test scripts, and the listed rows' picture.
    TestPageVideoRuns()
    {
        bench.scriptedOnly = true;
        bench.served << RunReplies::rowPicture();
    }

private slots:
    // A case that fails while a reply is held leaves none out for the next.
    void cleanup() { service.releaseHeld(); }

    void batch()
    {
        WorkbenchModel model(Fixture::session());
        VideoTool &video = *model.video();
        // "a" has a saved state with its own video; the open product is "x".
        model.setCurrentOfferId(QStringLiteral("a"));
        model.product()->setProductVideoUrl(QStringLiteral("https://v.example.com/own.mp4"));
        model.loadProduct(ProductRow{QStringLiteral("x")});
        QCOMPARE(model.currentOfferId(), QStringLiteral("x"));
        model.productList()->reset({ProductRow{QStringLiteral("a"), QStringLiteral("自带视频的商品")},
                                    ProductRow{QStringLiteral("b"), QString()},
                                    ProductRow{QStringLiteral("c"), QStringLiteral("一个名字很长的儿童爬行垫"),
                                               QString(), RunReplies::rowPictureUrl(service)}});
        service.script(videoPath, videoAccepted());
        service.scriptOnce(videoStatusPath, videoStatus(QStringLiteral("running")));
        service.script(videoStatusPath,
                       videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/made.mp4")));
        QStringList stages;
        record(video, &VideoTool::batchStageChanged, "batchStage", stages);

        video.generateBatchVideos();
        video.generateProductVideo(); // excluded while the batch runs
        QCOMPARE(video.batchTotal(), 3);
        QTRY_VERIFY(!video.batchBusy());

        QCOMPARE(model.toast(), QStringLiteral("批量出片完成 · 成功 2/3 条（见下方历史）；「商品 2」失败：无主图"));
        QCOMPARE(video.batchIndex(), 3);
        QCOMPARE(video.batchStage(), QString());
        QCOMPARE(video.videoResultUrl(), QStringLiteral("https://v.example.com/made.mp4"));
        QCOMPARE(video.videoHistory().size(), 2);
        QCOMPARE(video.videoHistory().at(0).offerId, QStringLiteral("c"));
        QCOMPARE(video.videoHistory().at(0).name, QStringLiteral("一个名字很长的儿童爬行垫"));
        QVERIFY(video.videoHistory().at(1).isSource);
        QCOMPARE(video.videoHistory().at(1).aspect, QStringLiteral("自带"));
        // The latest video is the last row's, shown while "x" is open.
        QCOMPARE(video.videoResultFrom(), QStringLiteral("来自「一个名字很长的儿童爬行垫」"));
        QVERIFY(stages.contains(QStringLiteral("（1/3）自带视频的商品 · 已拉取自带视频")));
        QVERIFY(stages.contains(QStringLiteral("（2/3）无主图，跳过")));
        QVERIFY(stages.contains(QStringLiteral("（3/3）一个名字很长的儿童爬 · 生成中…")));
        QVERIFY(std::any_of(stages.cbegin(), stages.cend(), [](const QString &stage) {
            return stage.startsWith(QStringLiteral("（3/3）一个名字很长的儿童爬 · 生成中…（已 "));
        }));
        const QJsonObject body = sent(videoPath).first().json();
        QVERIFY(!body.value(QStringLiteral("prompt")).toString().contains(QStringLiteral("卖点氛围")));
        QVERIFY(body.value(QStringLiteral("prompt"))
                    .toString()
                    .contains(QStringLiteral("\n商品：一个名字很长的儿童爬行垫。\n")));
        QCOMPARE(sourcePicture(body.value(QStringLiteral("image")).toString()).size(), QSize(600, 1067));
        QCOMPARE(sent(videoPath).size(), 1);
    }

    // A video keeps the product it was asked for: one whose wait ends after
    // the seller opened another row, collected meanwhile, lands in the
    // history under the product it was made of, named by that product's name
    // (not the short title its prompt and toast use), and the latest video
    // says whose it is until that product is open again.
    void lateVideoLandsUnderItsProduct()
    {
        const QString collectPath = QStringLiteral("/mavelo-api/collect/product-link");
        const auto collected = [](const char *title) {
            return StandInService::Reply::json(200, {{"product", QJsonObject{{"title", title}}}});
        };
        WorkbenchModel model(Fixture::session());
        VideoTool &video = *model.video();
        const ProductRow a{QStringLiteral("A"), QStringLiteral("A"),
                           QStringLiteral("https://detail.1688.com/offer/1.html")};
        const ProductRow b{QStringLiteral("B"), QStringLiteral("B"),
                           QStringLiteral("https://detail.1688.com/offer/2.html")};
        model.productList()->reset({a, b});
        service.scriptOnce(collectPath, collected("【演示】甲 遮阳帽"));
        model.loadProduct(a);
        QTRY_VERIFY(!model.collecting());
        model.product()->setUploaded({Fixture::dataUrl("photo-a")});
        const QString nameA = model.product()->title();
        QVERIFY(!nameA.isEmpty());
        const QString productA = model.product()->productName();
        QCOMPARE(productA, QStringLiteral("【演示】甲 遮阳帽"));
        QVERIFY(productA != nameA);
        service.script(videoPath, videoAccepted());
        StandInService::Reply finished =
            videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/a.mp4"));
        finished.held = true;
        service.script(videoStatusPath, finished);

        video.generateProductVideo();
        QTRY_COMPARE(service.heldCount(), 1);
        service.scriptOnce(collectPath, collected("乙 围栏"));
        model.loadProduct(b);
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(model.currentOfferId(), QStringLiteral("B"));
        QVERIFY(model.product()->title() != nameA);
        QVERIFY(video.videoGenBusy());

        service.releaseHeld();
        QTRY_VERIFY(!video.videoGenBusy());
        QCOMPARE(video.videoHistory().size(), 1);
        QCOMPARE(video.videoHistory().first().offerId, QStringLiteral("A"));
        QCOMPARE(video.videoHistory().first().name, productA);
        QCOMPARE(model.toast(), QStringLiteral("「") + nameA + QStringLiteral("」带货视频已生成 · 可播放 / 下载"));
        QCOMPARE(video.videoResultUrl(), QStringLiteral("https://v.example.com/a.mp4"));
        QCOMPARE(video.videoResultFrom(), QStringLiteral("来自「【演示】甲 遮阳帽」"));
        model.loadProduct(a);
        QCOMPARE(model.currentOfferId(), QStringLiteral("A"));
        QCOMPARE(video.videoResultFrom(), QString());
    }

    // The shop preset goes into a video's prompt and its frame's margin. It
    // is kept with each product: a video is made with that of the product it
    // is for, not with that of a product opened while its frame downloads,
    // and a batch makes a kept row's video with the row's own.
    void videoKeepsItsProductsShopPreset_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("product opened while the frame downloads") << false;
        QTest::newRow("a batch over a kept row") << true;
    }
    void videoKeepsItsProductsShopPreset()
    {
        QFETCH(bool, batch);
        const QString lunebo = QStringLiteral("整体低饱和浅色");
        const ProductRow a{QStringLiteral("A"), QStringLiteral("甲 遮阳帽")};
        const ProductRow b{QStringLiteral("B"), QStringLiteral("乙 围栏")};
        StandInService::Reply photo = StandInService::Reply::file(TestPictures::pngBytes(100, 100), "image/png");
        photo.held = !batch;
        service.script(QStringLiteral("/files/a.png"), photo);
        service.script(videoPath, videoAccepted());
        service.script(videoStatusPath,
                       videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/made.mp4")));
        WorkbenchModel model(Fixture::session());
        model.productList()->reset({a, b});
        // B is kept with a preset of its own; A is open with "lunebo".
        model.setCurrentOfferId(b.offerId);
        model.product()->setTitle(b.title);
        model.product()->setUploaded({TestPictures::dataUrl(TestPictures::pngBytes(100, 100, Qt::blue))});
        model.setShopPreset(QStringLiteral("plain"));
        model.loadProduct(a); // no link, no state kept: the workbench's state is A's now
        QCOMPARE(model.currentOfferId(), a.offerId);
        model.product()->setTitle(a.title);
        model.product()->setUploaded({service.url(QStringLiteral("/files/a.png"))});
        model.setShopPreset(QStringLiteral("lunebo"));

        if (batch) {
            // Pressed on B: the batch's own preset is "plain".
            model.loadProduct(b);
            model.video()->generateBatchVideos();
            QTRY_VERIFY(!model.video()->batchBusy());
        } else {
            model.video()->generateProductVideo();
            QTRY_COMPARE(service.heldCount(), 1);
            model.loadProduct(b);
            QCOMPARE(model.currentOfferId(), b.offerId);
            service.releaseHeld();
            QTRY_VERIFY(!model.video()->videoGenBusy());
        }
        const QList<StandInService::Request> requests = sent(videoPath);
        QCOMPARE(requests.size(), batch ? 2 : 1);
        for (const StandInService::Request &request : requests) {
            const QJsonObject body = request.json();
            const QString prompt = body.value(QStringLiteral("prompt")).toString();
            const bool ofA = prompt.contains(QStringLiteral("\n商品：甲 遮阳帽。\n"));
            QVERIFY2(ofA != prompt.contains(QStringLiteral("\n商品：乙 围栏。\n")), qPrintable(prompt));
            QCOMPARE(prompt.contains(lunebo), ofA);
            // 9:16 from a square: the margin is above the picture.
            QCOMPARE(sourcePicture(body.value(QStringLiteral("image")).toString()).pixelColor(0, 0),
                     QColor(ofA ? QStringLiteral("#FFF8EF") : QStringLiteral("#F6F3EE")));
        }
    }

    // While a row is being collected the make button still answers: the
    // press says to wait for the collection (not that the product has no
    // picture) and asks nothing of the service; once the row is in without
    // a picture the button stays off. The button follows the notifications:
    // what it last read is what the tool says.
    void pressWhileARowIsCollectedSaysToWait()
    {
        const QString collectPath = QStringLiteral("/mavelo-api/collect/product-link");
        WorkbenchModel model(Fixture::session());
        VideoTool &video = *model.video();
        QVERIFY(!video.videoPressable());
        bool shown = false;
        connect(&video, &VideoTool::videoFrameChanged, &model, [&] { shown = video.videoPressable(); });
        StandInService::Reply collected =
            StandInService::Reply::json(200, {{"product", QJsonObject{{"title", "乙 围栏"}}}});
        collected.held = true;
        service.scriptOnce(collectPath, collected);
        model.loadProduct(ProductRow{QStringLiteral("B"), QStringLiteral("B"),
                                     QStringLiteral("https://detail.1688.com/offer/2.html")});
        QTRY_COMPARE(service.heldCount(), 1);
        QVERIFY(model.collecting());
        QVERIFY(video.videoPressable());
        QVERIFY(shown);
        video.generateProductVideo();
        QCOMPARE(model.toast(), QStringLiteral("正在采集商品，请稍候再生成"));

        service.releaseHeld();
        QTRY_VERIFY(!model.collecting());
        QVERIFY(!video.videoPressable());
        QVERIFY(!shown);
        QVERIFY(sent(videoPath).isEmpty());
    }

    void batchFailures_data()
    {
        QTest::addColumn<QList<StandInService::Reply>>("submits");
        QTest::addColumn<bool>("secondHasOwnVideo");
        QTest::addColumn<QString>("toast");

        const StandInService::Reply bad = StandInService::Reply::json(502, {});
        const StandInService::Reply noTask = StandInService::Reply::json(200, {{"message", "排队已满"}});
        const StandInService::Reply refused = StandInService::Reply::json(400, {{"error", "图片不合规"}});
        QTest::newRow("502, own video, 502") << QList{bad, bad} << true << "服务暂时不可用，已停止批量出片（成功 1/3）";
        QTest::newRow("502, no task id") << QList{bad, noTask} << false << "服务暂时不可用，已停止批量出片（成功 0/3）";
        QTest::newRow("502, accepted, 502")
            << QList{bad, videoAccepted(), bad} << false
            << "批量出片完成 · 成功 1/3 条（见下方历史）；「一」、「三」失败：服务请求失败(502)";
        QTest::newRow("400 every time") << QList{
            refused, refused,
            refused} << false << "批量出片完成 · 成功 0/3 条（见下方历史）；「一」、「二」、「三」失败：图片不合规";
        QTest::newRow("not configured") << QList{StandInService::Reply::json(500, {{"error", "视频服务未配置"}})}
                                        << false << "视频服务未配置";
    }
    void batchFailures()
    {
        QFETCH(QList<StandInService::Reply>, submits);
        QFETCH(bool, secondHasOwnVideo);
        QFETCH(QString, toast);
        WorkbenchModel model(Fixture::session());
        VideoTool &video = *model.video();
        if (secondHasOwnVideo) {
            model.setCurrentOfferId(QStringLiteral("r2"));
            model.product()->setProductVideoUrl(QStringLiteral("https://v.example.com/own.mp4"));
            model.loadProduct(ProductRow{QStringLiteral("x")});
        }
        model.productList()->reset(RunReplies::numberedRows(3, service));
        for (const StandInService::Reply &reply : submits)
            service.scriptOnce(videoPath, reply);
        service.script(videoStatusPath,
                       videoStatus(QStringLiteral("succeeded"), QStringLiteral("https://v.example.com/m.mp4")));

        video.generateBatchVideos();
        QTRY_VERIFY(!video.batchBusy());
        QCOMPARE(model.toast(), toast);
        QCOMPARE(video.batchStage(), QString());
    }
};

MAVELO_TEST_MAIN(TestPageVideoRuns)
#include "tst_pagevideoruns.moc"
