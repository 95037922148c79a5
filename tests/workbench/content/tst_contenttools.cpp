/*
 * Runs the content tools of a whole workbench model against scripted replies and checks what they
 * send, show and store. The tests prepare a model, start a run, wait for its busy flag or its
 * request, and then compare the toast, progress, results and recorded requests. They cover the
 * order of the checks before a run, the white-background SKU image, the account reload after a
 * run, and results that arrive once the product has changed. Delayed replies hold a run open while
 * the test switches products, so the waits between the steps matter.
 */
#include "ToolBench.h"

#include <functional>

using namespace Fixture;

namespace {

const QString imagePath = QStringLiteral("/mavelo-api/ai/image");
const QString textPath = QStringLiteral("/mavelo-api/ai/text");

// The id doubles as the title, so a product opened from this row starts with a title that differs
// from any generated one.
ProductRow row(const QString &offerId)
{
    ProductRow product;
    product.offerId = offerId;
    product.title = offerId;
    return product;
}

}

// The white-background SKU image and what the image and copy runs share,
// against the stand-in service.
class TestContentTools : public QObject
{
    Q_OBJECT

private:
    ToolBench bench;
    // Refers into bench, which must therefore stay declared before it.
    StandInService &service = bench.service;
    // Given to the model in rows where ready is false. As a member it outlives the model each test
    // creates.
    PromptEngine notReady{QString()};

    std::unique_ptr<WorkbenchModel> newModel() { return bench.newModel(); }
    QList<StandInService::Request> sent(const QString &path) const { return bench.sent(path); }

private slots:
    void initTestCase() { QVERIFY(bench.start()); }

    void init()
    {
        QVERIFY(bench.reset());
        // Scripted after the reset, so that each test finds the picture behind the SKU link.
        service.script(QStringLiteral("/files/sku1.png"), StandInService::Reply::file(pictureBytes("PNG"), "image/png"));
    }

    // The checks of each image action in their order: the first that fails
    // decides; a busy model shows nothing.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("photos");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("toast");
        // Rows often break several conditions at once, and the toast shows which check came first.
        // This one is busy and signed out as well, yet the missing selection decides.
        QTest::newRow("sku: nothing selected, even while busy") << "sku" << false << true << false << true << false << "请先在上方选一张规格图";
        QTest::newRow("sku: busy") << "sku" << true << true << false << true << false << "before";
        // Signed out too, but the engine's message appears, so the engine is checked before the
        // session.
        QTest::newRow("sku: engine") << "sku" << true << false << false << true << false << "提示词引擎未就绪";
        QTest::newRow("sku: session") << "sku" << true << false << true << true << false << "请先登录卖家账号";
        QTest::newRow("poster: busy, even without photos") << "poster" << true << true << false << false << false << "before";
        // Photos and session are missing as well; the engine's message shows that it is checked
        // ahead of both.
        QTest::newRow("poster: engine") << "poster" << true << false << false << false << false << "提示词引擎未就绪";
        QTest::newRow("poster: photos") << "poster" << true << false << true << false << false << "请先采集或上传商品素材";
        QTest::newRow("poster: session") << "poster" << true << false << true << true << false << "请先登录卖家账号";
        // Everything else is in order here, so the busy flag alone stops the run.
        QTest::newRow("copy: busy") << "copy" << true << true << true << true << true << "before";
        QTest::newRow("copy: session") << "copy" << true << false << true << true << false << "请先登录卖家账号";
        QTest::newRow("english: busy") << "english" << true << true << true << true << true << "before";
        QTest::newRow("english: session") << "english" << true << false << true << true << false << "请先登录卖家账号";
    }
    void checksInOrder()
    {
        QFETCH(QString, action);
        QFETCH(bool, selected);
        QFETCH(bool, busy);
        QFETCH(bool, ready);
        QFETCH(bool, photos);
        QFETCH(bool, signedIn);
        QFETCH(QString, toast);
        // Done before the model is built, so that it starts without a session.
        if (!signedIn)
            Fixture::signOut();
        WorkbenchModel model(Fixture::session());
        model.usePromptEngine(ready ? *bench.scripts.engine : notReady);
        if (selected)
            model.setSkuSelected(dataUrl("sku"));
        if (photos)
            model.setUploaded({dataUrl("photo")});
        model.runs()->setGenerating(busy);
        // A known toast makes silence visible: a busy model must leave "before" in place.
        model.setToast(QStringLiteral("before"));
        if (action == "sku")
            model.generateSkuWhite();
        else if (action == "poster")
            model.poster()->generatePoster();
        else if (action == "copy")
            model.copy()->generateCopy();
        else
            model.copy()->generateCopyEn();
        QCOMPARE(model.toast(), toast);
        // A refused action neither sets the flag nor clears one that another run holds.
        QCOMPARE(model.runs()->generating(), busy);
        QCOMPARE(model.copy()->copyBusy(), false);
        QCOMPARE(model.copy()->copyEnBusy(), false);
        // Gives the event loop a moment, so that a request sent late would still be recorded
        // before the list is checked.
        QTest::qWait(20);
        QVERIFY(service.requests().isEmpty());
    }

    // A SKU picture held as a link goes to the service as a data URL.
    void skuWhiteFromALink()
    {
        auto model = newModel();
        const QString sku = service.url(QStringLiteral("/files/sku1.png"));
        model->setSkuList({sku});
        model->setSkuSelected(sku);
        // A result for another picture, which the new one must be added beside and not replace.
        model->setSkuGenerated({{QStringLiteral("other"), GenImage(QStringLiteral("data:keep"))}});
        service.script(imagePath, imageReply(dataUrl("white")));
        model->generateSkuWhite();
        // The flag has to be up as soon as the call returns; otherwise the wait below could pass
        // before the run had begun.
        QVERIFY(model->runs()->generating());
        QTRY_VERIFY(!model->runs()->generating());

        const QJsonObject body = sent(imagePath).first().json();
        // Built from the same bytes the service hands out for the link, so a match proves that the
        // picture was fetched and embedded.
        const QString reference = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pictureBytes("PNG").toBase64());
        QCOMPARE(body.value("referenceImage").toString(), reference);
        QCOMPARE(body.value("referenceImages").toArray(), QJsonArray{reference});
        QCOMPARE(body.value("outputType").toString(), QStringLiteral("sku"));
        QCOMPARE(body.value("withText"), QJsonValue(false));
        QCOMPARE(body.value("ratio").toString(), QStringLiteral("1:1"));
        QCOMPARE(body.value("batchIndex").toInt(), 1);
        const QJsonObject context = promptContext(sent(imagePath).first());
        QCOMPARE(context.value("shotKey").toString(), QStringLiteral("white"));
        QCOMPARE(context.value("shotSub").toString(), QStringLiteral("白底SKU图"));
        QCOMPARE(context.value("refName").toString(), QStringLiteral("SKU规格图"));
        QCOMPARE(context.value("withText"), QJsonValue(false));

        QCOMPARE(model->toast(), QStringLiteral("白底 SKU 图已生成"));
        QCOMPARE(model->runs()->genProgress(), 100.0);
        // The result is filed under the original link, not under the data URL that was sent.
        QCOMPARE(model->skuGeneratedSource(sku), dataUrl("white"));
        QCOMPARE(model->skuGeneratedSource("other"), QStringLiteral("data:keep"));
        QCOMPARE(model->skuViewMode(), QStringLiteral("compare"));
    }

    void skuWhiteFailures_data()
    {
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("title");
        QTest::addColumn<StandInService::Reply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("reference");
        // A link whose download fails. The run goes on and sends the link itself as the reference.
        const QString dead = QStringLiteral("http://127.0.0.1:1/dead.png");
        QTest::newRow("no image") << dataUrl("sku") << "t" << StandInService::Reply::json(200, {{"dataUrl", ""}})
                                  << "白底 SKU 图生成失败" << dataUrl("sku");
        QTest::newRow("service error, dead link sent as it is")
            << dead << "t" << StandInService::Reply::json(402, {{"error", "积分不足，请先充值"}}) << "积分不足，请先充值" << dead;
        QTest::newRow("service error without a message")
            << dataUrl("sku") << "t" << StandInService::Reply::json(500, {{"error", ""}}) << "白底 SKU 图生成失败"
            << dataUrl("sku");
        // The empty reference column means that no request is expected. The scripted reply holds a
        // picture, so the failure comes before the service is asked.
        QTest::newRow("empty prompt") << dataUrl("sku") << "NOPROMPT" << imageReply(dataUrl("x")) << "白底 SKU 图生成失败"
                                      << "";
        // The service does answer with a source in these rows, but one the run must refuse just
        // like a missing image.
        for (const auto &[name, source] : unusableSources())
            QTest::newRow(name) << dataUrl("sku") << "t" << imageReply(source) << "白底 SKU 图生成失败" << dataUrl("sku");
    }
    void skuWhiteFailures()
    {
        QFETCH(QString, sku);
        QFETCH(QString, title);
        QFETCH(StandInService::Reply, reply);
        QFETCH(QString, toast);
        QFETCH(QString, reference);
        auto model = newModel();
        model->setTitle(title);
        model->setSkuSelected(sku);
        // An earlier result for the same picture, which a failed run must leave in place.
        model->setSkuGenerated({{sku, GenImage(QStringLiteral("data:old"))}});
        service.script(imagePath, reply);
        model->generateSkuWhite();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), toast);
        // Progress goes back to 0 on failure, where a successful run ends at 100.
        QCOMPARE(model->runs()->genProgress(), 0.0);
        QCOMPARE(model->skuGeneratedSource(sku), QStringLiteral("data:old"));
        QCOMPARE(sent(imagePath).size(), reference.isEmpty() ? 0 : 1);
        if (!reference.isEmpty())
            QCOMPARE(sent(imagePath).first().json().value("referenceImage").toString(), reference);
    }

    // A run that spends points reloads the account quietly when it ends, so
    // the top bar and the member card show the balance the account holds.
    void accountReloadedWhenARunEnds_data()
    {
        QTest::addColumn<QString>("action");
        // Each name must also be a key of the start map below, since calling the empty function
        // returned for an unknown key throws.
        for (const char *action : {"one shot", "whole set", "sku", "poster", "detail set", "plan", "copy", "english", "video"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void accountReloadedWhenARunEnds()
    {
        QFETCH(QString, action);
        auto model = newModel();
        // Photo and selected SKU picture together meet the preconditions of all nine actions, so
        // one setup serves every row.
        model->setUploaded({dataUrl("p")});
        model->setSkuSelected(dataUrl("sku"));
        model->account()->setUserPoints(1280);
        service.script(imagePath, imageReply(dataUrl("made")));
        // One reply serves the different text runs: modules for the detail plan, title for the
        // copy.
        service.script(textPath, StandInService::Reply::json(200, {{"text", R"({"modules":{"detailHero":"x"},"title":"T"})"}}));
        // The video run takes two steps: the first reply names a task, and the status reply then
        // reports it as finished.
        service.scriptApi(QStringLiteral("/ai/video"), StandInService::Reply::json(200, {{"taskId", "t1"}, {"reqKey", "rk"}}));
        service.scriptApi(QStringLiteral("/ai/video/status"),
                          StandInService::Reply::json(200, {{"status", "succeeded"}, {"videoUrl", "https://v.example.com/1.mp4"}}));
        service.scriptApi(QStringLiteral("/me"), StandInService::Reply::json(200, {{"user", QJsonObject{{"points", 1082}, {"tier", "pro"}}}}));
        const QMap<QString, std::function<void()>> start{
            {"one shot", [&] { model->mainImages()->generateOne(0); }},
            {"whole set", [&] { model->mainImages()->generateAll(); }},
            {"sku", [&] { model->generateSkuWhite(); }},
            {"poster", [&] { model->poster()->generatePoster(); }},
            {"detail set", [&] { model->detail()->generateDetailSet(); }},
            {"plan", [&] { model->detail()->planDetail(); }},
            {"copy", [&] { model->copy()->generateCopy(); }},
            {"english", [&] { model->copy()->generateCopyEn(); }},
            {"video", [&] { model->video()->generateProductVideo(); }},
        };
        start.value(action)();
        // The balance moves from 1280 to 1082 only through the scripted account reply, so reaching
        // it shows that the reload has come back. By then the run's own flags must be down.
        QTRY_COMPARE(model->account()->userPoints(), 1082);
        QCOMPARE(model->account()->tierName(), QStringLiteral("专业版"));
        QVERIFY(!model->runs()->generating() && !model->copy()->copyBusy() && !model->copy()->copyEnBusy()
                && !model->detail()->detailPlanBusy() && !model->video()->videoGenBusy());
        // Asked once, after the run's last request.
        const QList<StandInService::Request> all = service.requests();
        QCOMPARE(sent(QStringLiteral("/mavelo-api/me")).size(), 1);
        // Being last in the list shows that the reload did not overtake a request of the run,
        // which could have left an outdated balance.
        QCOMPARE(all.last().path, QByteArray("/mavelo-api/me"));
    }

    // Results that arrive after another product was opened: the poster, the
    // English copy and the SKU image belong to no product and land whatever
    // product is open; the Chinese copy lands in the saved state of the
    // product it was written for.
    void lateResultsLandWhereTheyBelong()
    {
        auto model = newModel();
        model->productList()->reset({row("A"), row("B")});
        model->setUploaded({dataUrl("p")});
        model->setSkuSelected(dataUrl("sku"));
        model->loadProduct(row("A"));
        StandInService::Reply slowImage = imageReply(dataUrl("late"));
        // Long enough to open another product while the reply is out.
        slowImage.delayMs = 300;
        service.script(imagePath, slowImage);
        StandInService::Reply slowText = StandInService::Reply::json(200, {{"text", R"({"mainTitle":"迟到","title":"Late"})"}});
        slowText.delayMs = 300;
        service.script(textPath, slowText);

        model->poster()->generatePoster();
        // The request must have reached the service before the product changes; otherwise the run
        // might not be under way at the switch.
        QTRY_COMPARE(sent(imagePath).size(), 1);
        model->loadProduct(row("B"));
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->poster()->posterImage(), dataUrl("late"));
        QCOMPARE(model->toast(), QStringLiteral("活动海报已生成"));
        QCOMPARE(model->runs()->genProgress(), 100.0);

        // Three runs overlap, all started with B open. The two copy runs have flags of their own,
        // apart from the one the image runs share.
        model->copy()->generateCopy();
        model->copy()->generateCopyEn();
        model->generateSkuWhite();
        // Four in all: the poster and the SKU image on the image path, and the two copies on the
        // text path.
        QTRY_COMPARE(sent(imagePath).size() + sent(textPath).size(), 4);
        model->loadProduct(row("A"));
        QTRY_VERIFY(!model->runs()->generating() && !model->copy()->copyBusy() && !model->copy()->copyEnBusy());
        QCOMPARE(model->skuGeneratedSource(dataUrl("sku")), dataUrl("late"));
        QCOMPARE(model->skuViewMode(), QStringLiteral("compare"));
        QCOMPARE(model->copy()->copyEnText(), QStringLiteral("Late"));
        // A is open when B's copy arrives, so A's title must not take it.
        QVERIFY(model->title() != QStringLiteral("迟到"));
        // Waits, because the draft may be written some time after the busy flags fall. Snapshots
        // are keyed by offer id, here "B".
        QTRY_COMPARE(savedDraft().value("snapshots").toObject().value("B").toObject().value("title").toString(),
                     QStringLiteral("迟到"));
        // Opening B again brings the late title back from its saved state.
        model->loadProduct(row("B"));
        QCOMPARE(model->title(), QStringLiteral("迟到"));
    }

    // A collection empties the SKU results: a white image still out for a
    // picture of the product before it has no place.
    void skuImageAfterACollectionHasNoPlace()
    {
        auto model = newModel();
        model->setSkuSelected(dataUrl("sku"));
        model->setLinkInput(QStringLiteral("https://detail.1688.com/offer/2.html"));
        StandInService::Reply slowImage = imageReply(dataUrl("late"));
        // Keeps the image out while the undelayed collection finishes first.
        slowImage.delayMs = 400;
        service.script(imagePath, slowImage);
        service.scriptApi(QStringLiteral("/collect/product-link"),
                          StandInService::Reply::json(200, {{"product", QJsonObject{{"title", "新商品"}}}}));
        model->generateSkuWhite();
        QTRY_COMPARE(sent(imagePath).size(), 1);
        // Collecting is allowed while an image run is out. It clears the SKU results that the run
        // was going to write to.
        model->collect();
        QTRY_VERIFY(!model->collecting());
        QTRY_VERIFY(!model->runs()->generating());
        QVERIFY(model->skuGenerated().isEmpty());
        // The dropped image does not count as a success: progress is 0 and the toast stays the
        // collection's. That toast names 0 pictures because the scripted product has only a title.
        QCOMPARE(model->runs()->genProgress(), 0.0);
        QCOMPARE(model->toast(), QStringLiteral("已采集：新商品（0 张素材）"));
    }
};

// The include below brings in the moc output for the Q_OBJECT class defined in this source file.
MAVELO_TEST_MAIN(TestContentTools)
#include "tst_contenttools.moc"
