#include "SourcePicture.h"
#include "TestSupport.h"
#include "ClientTraffic.h"
#include "HeldWorkers.h"
#include "WorkbenchFixture.h"

#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Fixture;

namespace {

const QString imagePath = QStringLiteral("/mavelo-api/ai/image");

ProductRow row(const QString &offerId, const QString &link = QString())
{
    ProductRow product;
    product.offerId = offerId;
    product.title = offerId;
    product.link = link;
    return product;
}

// A data URL of a noisy picture in `format` ("png" or "jpeg").
QString pictureUrl(QSize size, const char *format, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0x00ffffffu));
    }
    return TestPictures::dataUrl(TestPictures::encoded(image, format), (QByteArray("image/") + format).constData());
}

// An image reply the service sends only on releaseHeld().
StandInService::Reply heldImage(const QString &name)
{
    StandInService::Reply reply = imageReply(dataUrl(name));
    reply.held = true;
    return reply;
}

int batchIndexOf(const StandInService::Request &request)
{
    return request.json().value(QLatin1String("batchIndex")).toInt();
}

}

// Generating one shot and the whole set: requests, results, progress, queue,
// history, the style anchor, and results that arrive for a product no longer open.
class TestMainImageRuns : public QObject
{
    Q_OBJECT

private:
    StandInService service;
    ClientTraffic traffic;
    EchoScripts scripts;

    std::unique_ptr<WorkbenchModel> readyModel()
    {
        auto model = std::make_unique<WorkbenchModel>(Fixture::session());
        model->usePromptEngine(*scripts.engine);
        model->product()->setUploaded({dataUrl("photo")});
        return model;
    }

    QList<StandInService::Request> imageRequests() const { return service.requestsTo(imagePath.toUtf8()); }

private slots:
    void initTestCase()
    {
        Clock::setSpeedUp(1000);
        QVERIFY(service.startAsServiceRoot());
    }

    void init()
    {
        TestSupport::wipeClientState();
        signIn(QStringLiteral("tok-1"));
        service.clearScripts();
        service.clearRequests();
    }

    void oneShotSucceeds()
    {
        auto model = readyModel();
        service.script(imagePath, imageReply(dataUrl("shot")));
        model->mainImages()->generateOne(0);
        QVERIFY(model->runs()->generating());
        QTRY_VERIFY(!model->runs()->generating());

        QCOMPARE(model->toast(), QStringLiteral("已生成 搜索点击首图"));
        QCOMPARE(model->runs()->genProgress(), 100.0);
        QCOMPARE(model->product()->generatedSource(0), dataUrl("shot"));
        QVERIFY(model->product()->isNewShot(0));
        QCOMPARE(model->product()->compareMode(), QStringLiteral("after"));
        QCOMPARE(model->product()->canvasMode(), QStringLiteral("result"));
        QCOMPARE(model->mainImages()->genHistory().size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("\\A\\d\\d:\\d\\d 主图①\\z")).match(model->mainImages()->genHistory().first().time).hasMatch());
        QCOMPARE(model->mainImages()->genHistory().first().images, QStringList{dataUrl("shot")});

        const QList<StandInService::Request> sent = imageRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("authorization"), QByteArray("Bearer tok-1"));
        const QJsonObject body = sent.first().json();
        QCOMPARE(body.value("batchIndex").toInt(), 1);
        QCOMPARE(body.value("batchTotal").toInt(), 1);
        QCOMPARE(body.value("referenceImage").toString(), dataUrl("photo"));
        const QJsonObject context = promptContext(sent.first());
        QCOMPARE(context.value("shotKey").toString(), QStringLiteral("heroClick"));
        QCOMPARE(context.value("refName").toString(), QStringLiteral("参考图1"));
        QCOMPARE(context.value("hasStyleAnchor").toBool(), false);

        model->waitForDraftSaves();
        const QJsonObject saved = savedDraft().value("snapshots").toObject().value("__current__").toObject();
        QCOMPARE(saved.value("generated").toObject().value("0").toObject().value("src").toString(), dataUrl("shot"));
    }

    // While the service thinks, the ramp climbs to 92 and stops; another press,
    // of any image action, sends nothing.
    void rampWhileBusy()
    {
        auto model = readyModel();
        service.script(imagePath, heldImage("slow"));
        double highest = 0;
        connect(model->runs(), &ImageRuns::genProgressChanged, this,
                [&] { highest = std::max(highest, model->runs()->genProgress()); });
        model->mainImages()->generateOne(0);
        QTRY_COMPARE(model->runs()->genProgress(), 92.0);
        model->mainImages()->generateOne(1);
        model->mainImages()->generateAll();
        QVERIFY(model->mainImages()->genQueue().isEmpty());
        QTRY_COMPARE(service.heldCount(), 1);
        service.releaseHeld();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(highest, 100.0);
        QCOMPARE(imageRequests().size(), 1);
        // Stopped with its run: the figure stays while the ramp would have
        // ticked (every 120 ms) several times over.
        TestSupport::runClock(std::chrono::seconds(2));
        QCOMPARE(model->runs()->genProgress(), 100.0);
    }

    void oneShotFails_data()
    {
        QTest::addColumn<StandInService::Reply>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("requests");
        QTest::newRow("reply without image") << StandInService::Reply::json(200, {}) << "t" << 1;
        QTest::newRow("service error") << StandInService::Reply::json(500, {{"error", "坏了"}}) << "t" << 1;
        QTest::newRow("empty prompt") << imageReply(dataUrl("x")) << "NOPROMPT" << 0;
        for (const auto &[name, source] : unusableSources())
            QTest::newRow(name) << imageReply(source) << "t" << 1;
    }
    void oneShotFails()
    {
        QFETCH(StandInService::Reply, reply);
        QFETCH(QString, title);
        QFETCH(int, requests);
        auto model = readyModel();
        model->product()->setTitle(title);
        model->product()->setGenerated({{2, GenImage(dataUrl("old"))}});
        service.script(imagePath, reply);
        model->mainImages()->generateOne(2);
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), QStringLiteral("生成失败，请稍后再试"));
        QCOMPARE(model->runs()->genProgress(), 0.0);
        QCOMPARE(model->product()->generatedSource(2), dataUrl("old"));
        QVERIFY(model->mainImages()->genHistory().isEmpty());
        QCOMPARE(imageRequests().size(), requests);
    }

    // Which shot a press makes, and the style anchor it sends.
    void targetAndAnchor_data()
    {
        QTest::addColumn<QList<int>>("withResults");
        QTest::addColumn<QString>("canvasMode");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<bool>("anchorOn");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("material: first shot without result")
            << QList<int>{0, 1} << "material" << 0 << true << 2 << dataUrl("r0");
        QTest::newRow("material: all done regenerates the pressed")
            << QList<int>{0, 1, 2, 3, 4, 5} << "material" << 3 << true << 3 << dataUrl("r0");
        QTest::newRow("material: pressed shot without result")
            << QList<int>{0} << "material" << 4 << false << 4 << "";
        QTest::newRow("result: regenerates, own image anchors")
            << QList<int>{1} << "result" << 1 << true << 1 << dataUrl("r1");
        QTest::newRow("beyond the set: first shot's context")
            << QList<int>{} << "result" << 8 << true << 8 << "";
    }
    void targetAndAnchor()
    {
        QFETCH(QList<int>, withResults);
        QFETCH(QString, canvasMode);
        QFETCH(int, pressed);
        QFETCH(bool, anchorOn);
        QFETCH(int, target);
        QFETCH(QString, anchor);
        auto model = readyModel();
        model->toggleDomesticPreset(); // the six default shots
        QMap<int, GenImage> results;
        for (int i : withResults)
            results.insert(i, GenImage(dataUrl(QStringLiteral("r%1").arg(i))));
        model->product()->setGenerated(results);
        model->product()->setCanvasMode(canvasMode);
        model->mainImages()->setBatchAnchor(anchorOn);
        service.script(imagePath, imageReply(dataUrl("new")));
        model->mainImages()->generateOne(pressed);
        QCOMPARE(model->product()->activeShot(), target);
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->product()->generatedSource(target), dataUrl("new"));
        const StandInService::Request sent = imageRequests().last();
        QStringList refs{dataUrl("photo")};
        if (!anchor.isEmpty())
            refs.append(anchor);
        QCOMPARE(referenceList(sent), refs);
        QCOMPARE(promptContext(sent).value("hasStyleAnchor").toBool(), !anchor.isEmpty());
        const bool known = target < 6;
        QCOMPARE(promptContext(sent).value("shotSub").toString(), known ? model->mainImages()->shots().at(target).sub : QStringLiteral("卖点主图"));
        QCOMPARE(model->toast(), QStringLiteral("已生成 ") + (known ? model->mainImages()->shots().at(target).sub : QStringLiteral("主图")));
        QVERIFY(model->mainImages()->genHistory().first().time.endsWith(known ? model->mainImages()->shots().at(target).label : QStringLiteral("主图")));
    }

    void historyKeepsTwelve()
    {
        auto model = readyModel();
        for (int i = 0; i < 13; ++i) {
            service.script(imagePath, imageReply(dataUrl(QString::number(i))));
            model->mainImages()->generateOne(0);
            QTRY_VERIFY(!model->runs()->generating());
        }
        QCOMPARE(model->mainImages()->genHistory().size(), 12);
        QCOMPARE(model->mainImages()->genHistory().first().images, QStringList{dataUrl("12")});
        QCOMPARE(model->mainImages()->genHistory().last().images, QStringList{dataUrl("1")});
    }

    // The history shows its pictures as small thumbnails and keeps only
    // those: each picture of a batch gives way to a PNG at most 68 pixels on
    // its longer side, its aspect kept; links stay links. The workbench keeps
    // its whole results.
    void historyKeepsThumbnails()
    {
        auto model = readyModel();
        const QStringList results{pictureUrl({300, 200}, "png", 1), pictureUrl({480, 640}, "jpeg", 2),
                                  QStringLiteral("https://cdn.example/r2.png"), pictureUrl({200, 200}, "png", 3),
                                  pictureUrl({90, 60}, "png", 4)};
        for (const QString &result : results)
            service.scriptOnce(imagePath, imageReply(result));
        model->mainImages()->generateAll();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->mainImages()->genHistory().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(model->mainImages()->genHistory().first().images.first() != results.first(), 30000);

        const QStringList shown = model->mainImages()->genHistory().first().images;
        QCOMPARE(shown.size(), results.size());
        const QList<QSize> sizes{{68, 45}, {51, 68}, {}, {68, 68}, {68, 45}};
        for (qsizetype i = 0; i < results.size(); ++i) {
            QCOMPARE(model->product()->generatedSource(int(i)), results.at(i));
            if (sizes.at(i).isEmpty()) {
                QCOMPARE(shown.at(i), results.at(i));
                continue;
            }
            QVERIFY(shown.at(i).startsWith(QLatin1String("data:image/png;base64,")));
            QVERIFY(shown.at(i).size() < results.at(i).size());
            QCOMPARE(sourcePicture(shown.at(i)).size(), sizes.at(i));
        }
    }

    // Preset off, six shots; shots 2 and 4 fail, 4 passes on its retry; shot 0
    // fails too, so shot 1's image anchors every later request.
    void wholeSetWithRetryPass()
    {
        auto model = readyModel();
        model->toggleDomesticPreset();
        model->product()->setGenerated({{2, GenImage(dataUrl("old2"))}});
        const StandInService::Reply fail = StandInService::Reply::json(500, {{"error", "x"}});
        for (const auto &reply : {fail, imageReply(dataUrl("s1")), fail, imageReply(dataUrl("s3")), fail,
                                  imageReply(dataUrl("s5")), imageReply(dataUrl("s0")), fail,
                                  imageReply(dataUrl("s4"))})
            service.scriptOnce(imagePath, reply);
        QList<double> progress;
        connect(model->runs(), &ImageRuns::genProgressChanged, this, [&] { progress.append(model->runs()->genProgress()); });

        model->mainImages()->generateAll();
        QCOMPARE(model->mainImages()->genQueue().size(), 6);
        QTRY_VERIFY(!model->runs()->generating());

        const QList<StandInService::Request> sent = imageRequests();
        QList<int> order;
        for (const auto &request : sent)
            order.append(batchIndexOf(request));
        QCOMPARE(order, (QList<int>{1, 2, 3, 4, 5, 6, 1, 3, 5}));
        for (const auto &request : sent)
            QCOMPARE(request.json().value("batchTotal").toInt(), 6);
        // No anchor until shot 1 succeeded; from then on, its image last.
        QCOMPARE(referenceList(sent.at(0)), QStringList{dataUrl("photo")});
        QCOMPARE(referenceList(sent.at(1)), QStringList{dataUrl("photo")});
        for (int i = 2; i < sent.size(); ++i)
            QCOMPARE(referenceList(sent.at(i)), (QStringList{dataUrl("photo"), dataUrl("s1")}));

        QStringList statuses;
        for (const GenQueueItem &item : model->mainImages()->genQueue())
            statuses.append(item.status);
        QCOMPARE(statuses, (QStringList{"done", "done", "failed", "done", "done", "done"}));
        QCOMPARE(model->toast(), QStringLiteral("整套生成完成：5/6 张"));
        QCOMPARE(progress.first(), 0.0);
        QCOMPARE(progress.last(), 100.0);
        QVERIFY(qFuzzyCompare(progress.at(1), 100.0 / 6));
        QCOMPARE(model->mainImages()->genHistory().size(), 1);
        QCOMPARE(model->mainImages()->genHistory().first().images,
                 (QStringList{dataUrl("s0"), dataUrl("s1"), dataUrl("old2"), dataUrl("s3"), dataUrl("s4"), dataUrl("s5")}));
        QVERIFY(QRegularExpression(QStringLiteral("\\A\\d\\d:\\d\\d\\z")).match(model->mainImages()->genHistory().first().time).hasMatch());
    }

    // Replies whose image is no picture count as failed shots: nothing is
    // stored, saved or put in the history.
    void wholeSetOfUnusableReplies()
    {
        auto model = readyModel();
        service.script(imagePath, imageReply(QStringLiteral("hello")));
        model->mainImages()->generateAll();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), QStringLiteral("整套生成完成：0/5 张"));
        QVERIFY(model->product()->generated().isEmpty());
        QVERIFY(model->mainImages()->genHistory().isEmpty());
        QVERIFY(!QFile::exists(draftPath()));
    }

    void wholeSetAnchorOffAndAllFailing()
    {
        auto model = readyModel();
        model->mainImages()->setBatchAnchor(false);
        service.script(imagePath, StandInService::Reply::json(200, {}));
        model->mainImages()->generateAll();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(imageRequests().size(), 10); // five shots, each tried twice
        for (const auto &request : imageRequests()) {
            QCOMPARE(referenceList(request).size(), 1);
            QCOMPARE(promptContext(request).value("hasStyleAnchor").toBool(), false);
        }
        QCOMPARE(model->toast(), QStringLiteral("整套生成完成：0/5 张"));
        QCOMPARE(model->runs()->genProgress(), 100.0);
        QVERIFY(model->mainImages()->genHistory().isEmpty());
    }

    // Product A with a stored state, product B open with one image of its own
    // and its state stored too; then A is opened again.
    std::unique_ptr<WorkbenchModel> modelOnA()
    {
        auto model = std::make_unique<WorkbenchModel>(Fixture::session());
        model->usePromptEngine(*scripts.engine);
        model->productList()->reset({row("A"), row("B")});
        model->loadProduct(row("A"));
        model->product()->setUploaded({dataUrl("photo")});
        model->loadProduct(row("B"));
        model->product()->setGenerated({{0, GenImage(dataUrl("b0"))}});
        model->loadProduct(row("A"));
        model->setToast(QString());
        return model;
    }

    static QJsonObject savedGenerated(const QString &offerId)
    {
        return savedDraft().value("snapshots").toObject().value(offerId).toObject().value("generated").toObject();
    }

    // Leaving the product releases its one-shot run at once: the product
    // opened next can generate while the shot is out. The shot made for A
    // then goes into A's saved state, never into B, the draft keeps it, and
    // it leaves B's run alone.
    void lateShotLandsInItsProduct()
    {
        QList<bool> generating;
        auto model = modelOnA();
        service.scriptOnce(imagePath, heldImage("for-A"));
        model->mainImages()->generateOne(2);
        QTRY_COMPARE(imageRequests().size(), 1);
        model->loadProduct(row("B"));
        QVERIFY(!model->runs()->generating());
        QCOMPARE(model->runs()->genProgress(), 0.0);
        QCOMPARE(model->toast(), QStringLiteral("已切换到「B」"));

        service.scriptOnce(imagePath, heldImage("for-B"));
        model->mainImages()->generateOne(1);
        QVERIFY(model->runs()->generating());
        QTRY_COMPARE(imageRequests().size(), 2);
        connect(model->runs(), &ImageRuns::generatingChanged, this,
                [&] { generating << model->runs()->generating(); });
        service.releaseHeld();
        QTRY_COMPARE(model->mainImages()->genHistory().size(), 2);
        // Only B's run ends it, whichever shot comes first.
        QCOMPARE(generating, QList<bool>{false});
        QCOMPARE(model->runs()->genProgress(), 100.0);

        QCOMPARE(model->product()->generated().keys(), (QList<int>{0, 1}));
        QCOMPARE(model->product()->generatedSource(0), dataUrl("b0"));
        QCOMPARE(model->product()->generatedSource(1), dataUrl("for-B"));
        QCOMPARE(model->mainImages()->genHistory().at(0).images.size(), 1);
        QVERIFY(model->toast() == QStringLiteral("已生成 核心卖点图，已存回「A」")
                || model->toast() == QStringLiteral("已生成 场景种草图"));
        QTRY_COMPARE(savedGenerated("A").value("2").toObject().value("src").toString(), dataUrl("for-A"));
        QTRY_COMPARE(savedGenerated("B").keys(), (QStringList{"0", "1"}));

        model->loadProduct(row("A"));
        QCOMPARE(model->product()->generatedSource(2), dataUrl("for-A"));
        QVERIFY(model->product()->isNewShot(2));
        QCOMPARE(model->product()->activeShot(), 2);
    }

    // A request's body is made on a worker. A shot whose body is still being
    // made when its product is left goes out as it was asked for (that
    // product's name and photo) and lands in that product, never in the one
    // open when its body was done.
    void shotLeftWhileItsBodyIsMadeLandsInItsProduct()
    {
        auto model = modelOnA();
        model->product()->setProductName(QStringLiteral("甲的名字"));
        service.script(imagePath, imageReply(dataUrl("for-A")));
        HeldWorkers held;
        model->mainImages()->generateOne(2);
        model->loadProduct(row("B"));
        model->product()->setProductName(QStringLiteral("乙的名字"));
        model->product()->setUploaded({dataUrl("photo-b")});
        QVERIFY(traffic.waitQuiet());
        QCOMPARE(imageRequests().size(), 0);
        held.release();

        QTRY_COMPARE(imageRequests().size(), 1);
        const QJsonObject body = imageRequests().first().json();
        QCOMPARE(body.value("productName").toString(), QStringLiteral("甲的名字"));
        QCOMPARE(body.value("referenceImage").toString(), dataUrl("photo"));
        QTRY_COMPARE(model->toast(), QStringLiteral("已生成 核心卖点图，已存回「A」"));
        QCOMPARE(model->product()->generated().keys(), QList<int>{0});
        QCOMPARE(model->product()->generatedSource(0), dataUrl("b0"));
        QTRY_COMPARE(savedGenerated("A").value("2").toObject().value("src").toString(), dataUrl("for-A"));
    }

    // Leaving the product stops its whole-set run at once: the product opened
    // next can generate at once, the shots not yet made read "stopped", and
    // the shot out then still lands in the product it was made for; its
    // toast keeps the stop's count, with itself.
    void wholeSetStopsWhenItsProductIsLeft()
    {
        auto model = modelOnA();
        service.scriptOnce(imagePath, imageReply(dataUrl("a0")));
        service.scriptOnce(imagePath, heldImage("a1"));
        service.script(imagePath, imageReply(dataUrl("more")));
        model->mainImages()->generateAll();
        QTRY_COMPARE(imageRequests().size(), 2);
        model->loadProduct(row("B"));

        QVERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), QStringLiteral("已切换到「B」 · 整套主图已停止：已完成 1/5 张"));
        QStringList statuses;
        for (const GenQueueItem &item : model->mainImages()->genQueue())
            statuses.append(item.status);
        QCOMPARE(statuses, (QStringList{"done", "running", "stopped", "stopped", "stopped"}));

        service.releaseHeld();
        QTRY_COMPARE(model->mainImages()->genQueue().at(1).status, QStringLiteral("done"));
        QCOMPARE(model->product()->generatedSource(0), dataUrl("b0"));
        QCOMPARE(model->product()->generated().size(), 1);
        QCOMPARE(model->toast(), QStringLiteral("已生成 场景种草图，已存回「A」 · 整套主图已停止：已完成 2/5 张"));
        QTRY_COMPARE(savedGenerated("A").keys(), (QStringList{"0", "1"}));
        QCOMPARE(imageRequests().size(), 2);
        QVERIFY(model->mainImages()->genHistory().isEmpty());

        // B generates while nothing of A's run is left.
        model->mainImages()->generateOne(0);
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->product()->generatedSource(0), dataUrl("more"));
        model->loadProduct(row("A"));
        QCOMPARE(model->product()->generatedSource(0), dataUrl("a0"));
        QCOMPARE(model->product()->generatedSource(1), dataUrl("a1"));
    }

    // A product not in the list is asked about before anything of it stops:
    // a cancel leaves its whole-set run going; going on stops the run, and
    // the shot out then has no product to land in.
    void unlistedProductAskedBeforeItsRunStops()
    {
        auto model = readyModel();
        model->productList()->reset({row("B")});
        service.script(imagePath, heldImage("set"));
        model->mainImages()->generateAll();
        QTRY_COMPARE(imageRequests().size(), 1);
        AnsweringQuestions questions(false);
        model->loadProduct(row("B"));
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(model->currentOfferId(), QString());
        QVERIFY(model->runs()->generating());
        QCOMPARE(model->mainImages()->genQueue().at(1).status, QStringLiteral("pending"));
        QCOMPARE(model->toast(), QString());

        questions.goOn = true;
        model->loadProduct(row("B"));
        QCOMPARE(questions.asked.size(), 2);
        QCOMPARE(model->currentOfferId(), QStringLiteral("B"));
        QVERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), QStringLiteral("该商品没有链接，无法采集 · 整套主图已停止：已完成 0/5 张"));
        service.releaseHeld();
        QTRY_COMPARE(model->mainImages()->genQueue().first().status, QStringLiteral("stopped"));
        QVERIFY(model->product()->generated().isEmpty());
        QCOMPARE(imageRequests().size(), 1);
    }

    // A pasted link's collection over a product in no row replaces it
    // (asked first, as it holds a photo): a shot made for the product as it
    // was has no place. Over a row of the list it leaves the row in the list,
    // as opening another row does: the shot lands in the row's kept state.
    // Either way a whole-set run made for the product stops, and the new
    // product can generate at once.
    void collectionAndALateShot_data()
    {
        QTest::addColumn<bool>("onARow");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("toast"); // once the shot is in
        QTest::newRow("one shot, product in no row") << false << false << "已采集：新商品（1 张素材）";
        QTest::newRow("whole set, product in no row") << false << true << "已采集：新商品（1 张素材）";
        QTest::newRow("one shot, row") << true << false << "已生成 搜索点击首图，已存回「A」";
        QTest::newRow("whole set, row") << true << true
                                        << "已生成 搜索点击首图，已存回「A」 · 整套主图已停止：已完成 1/5 张";
    }
    void collectionAndALateShot()
    {
        QFETCH(bool, onARow);
        QFETCH(bool, all);
        QFETCH(QString, toast);
        const QString link = QStringLiteral("https://detail.1688.com/offer/1.html");
        service.scriptApi(QStringLiteral("/collect/product-link"),
                          StandInService::Reply::json(200, {{"product", QJsonObject{{"title", "新商品"}}}}));
        AnsweringQuestions questions(true);
        auto model = onARow ? modelOnA() : readyModel();
        model->setLinkInput(link);
        service.script(imagePath, heldImage("old"));
        service.clearRequests();
        traffic.clear();
        all ? model->mainImages()->generateAll() : model->mainImages()->generateOne(0);
        QTRY_COMPARE(imageRequests().size(), 1);
        model->collect();
        QCOMPARE(questions.asked.size(), onARow ? 0 : 1);
        QTRY_VERIFY(!model->collecting());
        QCOMPARE(model->product()->productName(), QStringLiteral("新商品"));
        QCOMPARE(model->currentOfferId(), QString());
        // The new product can generate at once.
        QVERIFY(!model->runs()->generating());
        if (all)
            QCOMPARE(model->mainImages()->genQueue().at(1).status, QStringLiteral("stopped"));
        service.releaseHeld();
        QVERIFY(traffic.waitQuiet());
        QVERIFY(TestSupport::waitForWorkers());
        if (all)
            QTRY_COMPARE(model->mainImages()->genQueue().first().status,
                         onARow ? QStringLiteral("done") : QStringLiteral("stopped"));
        QVERIFY(!model->runs()->generating());
        QVERIFY(model->product()->generated().isEmpty());
        QTRY_COMPARE(model->toast(), toast);
        QCOMPARE(imageRequests().size(), 1);
        if (onARow) {
            QTRY_COMPARE(savedGenerated("A").keys(), QStringList{"0"});
            model->loadProduct(row("A"));
            QCOMPARE(model->product()->generatedSource(0), dataUrl("old"));
        }
    }

    void modelGoneWhileWaiting()
    {
        service.script(imagePath, heldImage("late"));
        for (const bool all : {false, true}) {
            service.clearRequests();
            traffic.clear();
            auto model = readyModel();
            all ? model->mainImages()->generateAll() : model->mainImages()->generateOne(0);
            QTRY_COMPARE(imageRequests().size(), 1);
            model.reset();
            service.releaseHeld();
            // The shot's reply comes back to a run whose page is gone; what
            // that run would go on to (a picture check on a worker, the next
            // shot's request) has ended too.
            QTRY_VERIFY(traffic.cameBack(imagePath.toUtf8(), 0));
            QVERIFY(TestSupport::waitForWorkers());
            QVERIFY(traffic.waitQuiet());
            QCOMPARE(imageRequests().size(), 1);
        }
    }
};

MAVELO_TEST_MAIN(TestMainImageRuns)
#include "tst_mainimageruns.moc"
