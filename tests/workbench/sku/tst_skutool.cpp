#include "MetaProperty.h"
#include "RunReplies.h"
#include "ToolBench.h"

#include <QJsonArray>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <functional>

using namespace Fixture;

using RunReplies::imagePath;
using RunReplies::row;
using RunReplies::textPath;
using MetaMap = QMap<QString, SkuMeta>;

namespace {

// Presses the paid run a case names: the rows of the tables over every run.
void pressRun(ToolFixture &model, const QString &action)
{
    // The lambdas hold the model by reference and are used only within this call, so the table may
    // be built anew for each press.
    const QMap<QString, std::function<void()>> start{
        {"one shot", [&] { model.mainImages()->generateOne(0); }},
        {"whole set", [&] { model.mainImages()->generateAll(); }},
        {"sku", [&] { model.sku()->generateSkuWhite(); }},
        {"poster", [&] { model.poster()->generatePoster(); }},
        {"detail set", [&] { model.detail()->generateDetailSet(); }},
        {"plan", [&] { model.detail()->planDetail(); }},
        {"copy", [&] { model.copy()->generateCopy(); }},
        {"english", [&] { model.copy()->generateCopyEn(); }},
        {"video", [&] { model.video()->generateProductVideo(); }},
        {"batch", [&] { model.video()->generateBatchVideos(); }},
    };
    // A name not in the table would yield an empty std::function, and calling that throws; the
    // check returns first. It returns from this helper only, so the calling test carries on.
    QVERIFY2(start.contains(action), qPrintable(action));
    start.value(action)();
}

} // namespace

// The white-background SKU images, the tool built on its own: its state, the
// checks before an image run and the run's request, the account reload after
// a run, and the export, against the stand-in service (where late results
// land once the page opens another product: model/tst_pagesku).
class TestSkuTool : public ToolTest
{
    Q_OBJECT

public:
    // A SKU picture held as a link.
    TestSkuTool()
    {
        // skuWhiteFromALink expects these same bytes back as a data URL, so its reference is
        // computed from pictureBytes("PNG") too.
        bench.served << std::pair{QStringLiteral("/files/sku1.png"),
                                  StandInService::Reply::file(pictureBytes("PNG"), "image/png")}
                     << RunReplies::rowPicture();
    }

private:
    // Stands in for the scripted engine in the rows whose `ready` is false, where the action must
    // stop at the engine check.
    PromptEngine notReady{QString()};

private slots:
    // Views write only the mode and the curtain's place; the pictures, the
    // white images and their names are read-only to them.
    void viewsWriteOnlyTheModeAndTheCurtain()
    {
        ToolFixture model(Fixture::session());
        SkuTool &tool = *model.sku();
        const QMetaObject *meta = tool.metaObject();
        QStringList writable;
        // Starting at propertyOffset() leaves out inherited properties. QObject's own objectName
        // is writable and would otherwise join the list.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            if (meta->property(i).isWritable())
                writable << QString::fromLatin1(meta->property(i).name());
        }
        // The loop follows the order of declaration, so this compares the order of the two names
        // as well. A further writable property fails here until it is allowed on purpose.
        QCOMPARE(writable, (QStringList{"skuViewMode", "skuSliderPct"}));

        QQmlEngine engine;
        QQmlComponent component(&engine);
        // Assigning to a read-only property throws in QML's JavaScript; tryWrite turns that into a
        // text the test can compare.
        component.setData(R"QML(
import QtQml
import Mavelo
QtObject {
    required property QtObject m
    function pick() { m.sku.skuViewMode = "after"; m.sku.skuSliderPct = 30 }
    function tryWrite() { try { m.sku.skuGenerated = {}; return "written" } catch (e) { return "refused" } }
}
)QML",
                          QUrl(QStringLiteral("qrc:/test.qml")));
        // Set before the view tries to write, so that the last check can show the refused
        // assignment left the image in place.
        tool.setSkuGenerated({{QStringLiteral("s"), GenImage(QStringLiteral("w"))}});
        // `m` is a required property, so it must be given at creation. The view is declared after
        // the model and the engine and is therefore destroyed before them.
        std::unique_ptr<QObject> view(component.createWithInitialProperties({{"m", QVariant::fromValue(&model)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QVERIFY(QMetaObject::invokeMethod(view.get(), "pick"));
        QCOMPARE(tool.skuViewMode(), QStringLiteral("after"));
        QCOMPARE(tool.skuSliderPct(), 30.0);
        QVariant answer;
        QVERIFY(QMetaObject::invokeMethod(view.get(), "tryWrite", Q_RETURN_ARG(QVariant, answer)));
        QCOMPARE(answer.toString(), QStringLiteral("refused"));
        QCOMPARE(tool.skuGeneratedSource(QStringLiteral("s")), QStringLiteral("w"));
    }

    // The selected picture's name and price follow both the selection and the
    // names and prices collected.
    void nameAndPriceFollowTheirInputs_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("derived");
        QTest::addColumn<QString>("expected");
        // A table row in one call: `input` names the property to change, `derived` the one that
        // must follow. Inside this function the lambda hides RunReplies::row.
        const auto row = [](const char *tag, const char *input, const QVariant &value, const char *derived,
                            const char *expected) {
            QTest::newRow(tag) << input << value << derived << QString::fromUtf8(expected);
        };
        // The price is known beforehand and only the selection changes: from none to s1, which
        // gives "9.9".
        row("sku price", "skuSelected", QStringLiteral("s1"), "skuSelectedPrice", "9.9");
        // The selection stays on s1 while its name changes from "Red" to "Blue".
        row("name collected", "skuMeta",
            QVariant::fromValue(MetaMap{{QStringLiteral("s1"), SkuMeta(QStringLiteral("Blue"), QString())}}),
            "skuSelectedName", "Blue");
        // With the names and prices gone, the selected picture's price falls back to empty text
        // and must not linger at "9.9".
        row("price gone", "skuMeta", QVariant::fromValue(MetaMap()), "skuSelectedPrice", "");
    }
    void nameAndPriceFollowTheirInputs()
    {
        QFETCH(QString, input);
        QFETCH(QVariant, value);
        QFETCH(QString, derived);
        QFETCH(QString, expected);
        ToolFixture model(Fixture::session());
        SkuTool &tool = *model.sku();
        // The starting state is complete before the spy exists, so the spy counts only the change
        // under test.
        tool.setSkuMeta({{QStringLiteral("s1"), SkuMeta(QStringLiteral("Red"), QStringLiteral("9.9"))}});
        // A new selection starts from none; new names and prices come for the selected picture.
        tool.setSkuSelected(input == QLatin1String("skuMeta") ? QStringLiteral("s1") : QString());
        // Found by name, so one test body serves both derived properties; the spy then listens to
        // the notify signal a binding would use.
        const QMetaProperty prop = metaProperty(tool, derived.toLatin1().constData());
        QSignalSpy spy(&tool, prop.notifySignal());
        if (input == QLatin1String("skuSelected"))
            tool.setSkuSelected(value.toString());
        else
            tool.setSkuMeta(value.value<MetaMap>());
        // One announcement is enough and more are allowed. What matters is that a binding reads
        // again and then finds the right value.
        QVERIFY2(spy.count() >= 1, qPrintable(derived));
        QCOMPARE(prop.read(&tool).toString(), expected);
    }

    // Selecting also sets the view mode, by whether the picture already has a white image: s2 has
    // one and opens in "compare", s1 has none and opens in "before".
    void selectSku()
    {
        ToolFixture model(Fixture::session());
        SkuTool &tool = *model.sku();
        tool.setSkuGenerated({{QStringLiteral("s2"), GenImage(QStringLiteral("w2"))}});
        tool.selectSku(QStringLiteral("s2"));
        QCOMPARE(tool.skuViewMode(), QStringLiteral("compare"));
        tool.selectSku(QStringLiteral("s1"));
        QCOMPARE(tool.skuSelected(), QStringLiteral("s1"));
        QCOMPARE(tool.skuViewMode(), QStringLiteral("before"));
    }

    // The checks of each image action in their order: the first that fails
    // decides; a busy model says an image is being made.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("photos");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("toast");
        // The sku rows leave the later checks failing as well, so the toast proves the order:
        // selection, busy, engine, session. This first row fails all four and must name the
        // selection.
        QTest::newRow("sku: nothing selected, even while busy")
            << "sku" << false << true << false << true << false << "请先在上方选一张规格图";
        QTest::newRow("sku: busy") << "sku" << true << true << false << true << false
                                   << "图片正在生成，请等生成完成后再试";
        QTest::newRow("sku: engine") << "sku" << true << false << false << true << false << "提示词引擎未就绪";
        QTest::newRow("sku: session") << "sku" << true << false << true << true << false << "请先登录卖家账号";
        // The poster asks in another order: busy, engine, photos, session. Here too a row fails
        // its own check and those after it.
        QTest::newRow("poster: busy, even without photos")
            << "poster" << true << true << false << false << false << "图片正在生成，请等生成完成后再试";
        QTest::newRow("poster: engine") << "poster" << true << false << false << false << false << "提示词引擎未就绪";
        QTest::newRow("poster: photos") << "poster" << true << false << true << false << false
                                        << "请先采集或上传商品素材";
        QTest::newRow("poster: session") << "poster" << true << false << true << true << false << "请先登录卖家账号";
        // Everything but `busy` is in order here, so a running image alone is enough to hold back
        // the copy.
        QTest::newRow("copy: busy") << "copy" << true << true << true << true << true
                                    << "图片正在生成，请等生成完成后再试";
        QTest::newRow("copy: session") << "copy" << true << false << true << true << false << "请先登录卖家账号";
        QTest::newRow("english: busy") << "english" << true << true << true << true << true
                                       << "图片正在生成，请等生成完成后再试";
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
        // Comes before the model is built from the session, so the model starts signed out.
        if (!signedIn)
            Fixture::signOut();
        ToolFixture model(Fixture::session());
        model.usePromptEngine(ready ? *bench.scripts.engine : notReady);
        if (selected)
            model.sku()->setSkuSelected(dataUrl("sku"));
        // Only the rows that are to pass the photo check get an upload; for the others the product
        // stays without material.
        if (photos)
            model.product()->setUploaded({dataUrl("photo")});
        // The flag is set by hand, with no run behind it, so nothing but the action itself could
        // change it later.
        model.runs()->setGenerating(busy);
        // A known text in the toast: the expected message can then only have come from the action.
        model.setToast(QStringLiteral("before"));
        if (action == "sku")
            model.sku()->generateSkuWhite();
        else if (action == "poster")
            model.poster()->generatePoster();
        else if (action == "copy")
            model.copy()->generateCopy();
        else
            model.copy()->generateCopyEn();
        QCOMPARE(model.toast(), toast);
        // A refused action must leave the shared flag as it found it: not raised when idle, and
        // not cleared when another run holds it.
        QCOMPARE(model.runs()->generating(), busy);
        QCOMPARE(model.copy()->copyBusy(), false);
        QCOMPARE(model.copy()->copyEnBusy(), false);
        // A request would have been made before the action returned: none was.
        QVERIFY(bench.traffic.waitQuiet());
        // Checked at both ends: no request counted as made, and none received by the service.
        QCOMPARE(bench.traffic.made(), 0);
        QVERIFY(service.requests().isEmpty());
    }

    // A SKU picture held as a link goes to the service as a data URL.
    void skuWhiteFromALink()
    {
        auto model = newTools();
        SkuTool &tool = *model->sku();
        const QString sku = service.url(QStringLiteral("/files/sku1.png"));
        tool.setSkuList({sku});
        tool.setSkuSelected(sku);
        // A result for another picture, there to show that the run adds its image to the map and
        // does not replace the map.
        tool.setSkuGenerated({{QStringLiteral("other"), GenImage(QStringLiteral("data:keep"))}});
        service.script(imagePath, imageReply(dataUrl("white")));
        tool.generateSkuWhite();
        // The flag is up as soon as the action returns. Without this check the wait below could
        // pass on a run that never began.
        QVERIFY(model->runs()->generating());
        QTRY_VERIFY(!model->runs()->generating());

        const QJsonObject body = sent(imagePath).first().json();
        const QString reference =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pictureBytes("PNG").toBase64());
        QCOMPARE(body.value("referenceImage").toString(), reference);
        // The one picture is sent twice, as the main reference and as the only entry of the list.
        QCOMPARE(body.value("referenceImages").toArray(), QJsonArray{reference});
        QCOMPARE(body.value("outputType").toString(), QStringLiteral("sku"));
        QCOMPARE(body.value("withText"), QJsonValue(false));
        QCOMPARE(body.value("ratio").toString(), QStringLiteral("1:1"));
        QCOMPARE(body.value("batchIndex").toInt(), 1);
        // The prompt has its own context beside the body's fields; "withText" must be false in
        // both, or prompt and request would disagree about lettering.
        const QJsonObject context = promptContext(sent(imagePath).first());
        QCOMPARE(context.value("shotKey").toString(), QStringLiteral("white"));
        QCOMPARE(context.value("shotSub").toString(), QStringLiteral("白底SKU图"));
        QCOMPARE(context.value("refName").toString(), QStringLiteral("SKU规格图"));
        QCOMPARE(context.value("withText"), QJsonValue(false));

        QCOMPARE(model->toast(), QStringLiteral("白底 SKU 图已生成"));
        // A stored result leaves the progress at 100; skuWhiteFailures expects 0 after a failed
        // run.
        QCOMPARE(model->runs()->genProgress(), 100.0);
        QCOMPARE(tool.skuGeneratedSource(sku), dataUrl("white"));
        QCOMPARE(tool.skuGeneratedSource("other"), QStringLiteral("data:keep"));
        // The picture is still the selected one, so its new white image brings up the comparison.
        QCOMPARE(tool.skuViewMode(), QStringLiteral("compare"));
    }

    void skuWhiteFailures_data()
    {
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("title");
        QTest::addColumn<StandInService::Reply>("reply");
        QTest::addColumn<QString>("toast");
        // The referenceImage the service should receive. Left empty, it means that no request may
        // be sent at all.
        QTest::addColumn<QString>("reference");
        const QString dead = QStringLiteral("http://127.0.0.1:1/dead.png");
        QTest::newRow("no image") << dataUrl("sku") << "t" << StandInService::Reply::json(200, {{"dataUrl", ""}})
                                  << "白底 SKU 图生成失败" << dataUrl("sku");
        // A picture that cannot be fetched does not stop the run: its link goes out unchanged, so
        // picture and expected reference are the same text. The toast is the service's own
        // message.
        QTest::newRow("service error, dead link sent as it is")
            << dead << "t" << StandInService::Reply::json(402, {{"error", "积分不足，请先充值"}})
            << "积分不足，请先充值" << dead;
        // An empty message is no reason to show, so the run's own failure text takes its place.
        QTest::newRow("service error without a message")
            << dataUrl("sku") << "t" << StandInService::Reply::json(500, {{"error", ""}}) << "白底 SKU 图生成失败"
            << dataUrl("sku");
        // With this title the prompt comes out empty and the run ends before the service is asked.
        // The scripted reply holds a good image, so a request sent by mistake would show as a
        // success.
        QTest::newRow("empty prompt") << dataUrl("sku") << "NOPROMPT" << imageReply(dataUrl("x"))
                                      << "白底 SKU 图生成失败"
                                      << "";
        // The service answers with success, but the image source cannot be used; that must end
        // like a reply without an image.
        for (const auto &[name, source] : unusableSources())
            QTest::newRow(name) << dataUrl("sku") << "t" << imageReply(source) << "白底 SKU 图生成失败"
                                << dataUrl("sku");
    }
    void skuWhiteFailures()
    {
        QFETCH(QString, sku);
        QFETCH(QString, title);
        QFETCH(StandInService::Reply, reply);
        QFETCH(QString, toast);
        QFETCH(QString, reference);
        auto model = newTools();
        SkuTool &tool = *model->sku();
        model->product()->setTitle(title);
        tool.setSkuSelected(sku);
        // An earlier white image of the same picture: a failed second run must not take it away.
        tool.setSkuGenerated({{sku, GenImage(QStringLiteral("data:old"))}});
        service.script(imagePath, reply);
        tool.generateSkuWhite();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), toast);
        QCOMPARE(model->runs()->genProgress(), 0.0);
        QCOMPARE(tool.skuGeneratedSource(sku), QStringLiteral("data:old"));
        // The request count separates a run that failed at the service, with one request, from one
        // that stopped before it, with none.
        QCOMPARE(sent(imagePath).size(), reference.isEmpty() ? 0 : 1);
        if (!reference.isEmpty())
            QCOMPARE(sent(imagePath).first().json().value("referenceImage").toString(), reference);
    }

    // A run that spends points reloads the account quietly when it ends, so
    // the top bar and the member card show the balance the account holds.
    void accountReloadedWhenARunEnds_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *action :
             {"one shot", "whole set", "sku", "poster", "detail set", "plan", "copy", "english", "video"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void accountReloadedWhenARunEnds()
    {
        QFETCH(QString, action);
        auto model = newTools();
        model->product()->setUploaded({dataUrl("p")});
        model->sku()->setSkuSelected(dataUrl("sku"));
        // Starts at 1280 while the account reply says 1082. No script mentions the difference, so
        // 1082 can only come from the reload.
        model->account()->setUserPoints(1280);
        service.script(imagePath, imageReply(dataUrl("made")));
        // One text reply holds both "modules" and "title", so the same script serves the plan and
        // the two copy runs.
        service.script(textPath,
                       StandInService::Reply::json(200, {{"text", R"({"modules":{"detailHero":"x"},"title":"T"})"}}));
        service.script(RunReplies::videoPath, RunReplies::videoAccepted(QStringLiteral("t1")));
        // A video run takes two answers: the submission is accepted first, then the status reports
        // the finished clip.
        service.scriptApi(
            QStringLiteral("/ai/video/status"),
            StandInService::Reply::json(200, {{"status", "succeeded"}, {"videoUrl", "https://v.example.com/1.mp4"}}));
        service.scriptApi(QStringLiteral("/me"),
                          StandInService::Reply::json(200, {{"user", QJsonObject{{"points", 1082}, {"tier", "pro"}}}}));
        pressRun(*model, action);
        // Waits for the balance and not for the busy flags, because the reload comes at the very
        // end of a run.
        QTRY_COMPARE(model->account()->userPoints(), 1082);
        QCOMPARE(model->account()->tierName(), QStringLiteral("专业版"));
        // Read once, without waiting: when the new balance is there, the run must already have let
        // go of its busy flags.
        QVERIFY(!model->runs()->generating() && !model->copy()->copyBusy() && !model->copy()->copyEnBusy()
                && !model->detail()->detailPlanBusy() && !model->video()->videoGenBusy());
        // Asked once, after the run's last request.
        const QList<StandInService::Request> all = service.requests();
        // This holds for the sets too: they send several requests, yet the account is reloaded
        // once per run and not once per image.
        QCOMPARE(sent(QStringLiteral("/mavelo-api/me")).size(), 1);
        QCOMPARE(all.last().path, QByteArray("/mavelo-api/me"));
    }

    // Every run that spends points, its requests refused: for points, as the
    // stand-in refuses them, the seller reads the service's reason ("try
    // later" would not help); without a reason, the run's own failure text.
    // A set run names what it did not make, grouped by reason.
    void failuresSayWhy_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<StandInService::Reply>("reply");
        QTest::addColumn<QString>("toast");
        const StandInService::Reply points = RunReplies::pointsRefused();
        const QString why = QStringLiteral("积分不足，请先充值");
        // Also refused with 402 but with an empty reason, so the choice of toast must rest on the
        // message and not on the status.
        const StandInService::Reply bare = StandInService::Reply::json(402, {{"error", ""}});
        // Per run: its name, the toast when points are refused, the toast without a reason. Sets
        // name at most three failures and then the total, as in "第 1、2、3 等 6 张失败" for six images.
        // The detail set differs: refused for points it reports one plain failure, without a
        // reason a tally of 0/5.
        const QList<std::tuple<const char *, QString, QString>> runs{
            {"one shot", why, QStringLiteral("生成失败，请稍后再试")},
            {"whole set", QStringLiteral("整套生成完成：0/6 张；第 1、2、3 等 6 张失败：") + why,
             QStringLiteral("整套生成完成：0/6 张；第 1、2、3 等 6 张失败")},
            {"sku", why, QStringLiteral("白底 SKU 图生成失败")},
            {"poster", why, QStringLiteral("活动海报生成失败")},
            {"detail set", QStringLiteral("详情页生成失败：") + why,
             QStringLiteral("详情页生成完成：0/5 张；「首屏海报」、「卖点图」、「材质图」等 5 段失败")},
            {"plan", why, QStringLiteral("规划失败")},
            {"copy", why, QStringLiteral("生成失败，请稍后重试")},
            {"english", why, QStringLiteral("生成失败，请稍后重试")},
            {"video", why, QStringLiteral("视频提交失败")},
            {"batch",
             QStringLiteral("批量出片完成 · 成功 0/5 条（见下方历史）；「一」、「二」、「三」等 5 条失败：") + why,
             QStringLiteral("批量出片完成 · 成功 0/5 条（见下方历史）；「一」、「二」、「三」等 5 条失败")},
        };
        // Doubles the table: "sku", for one, becomes the rows "sku: points" and "sku: no reason".
        for (const auto &[action, pointsToast, bareToast] : runs) {
            QTest::addRow("%s: points", action) << QString::fromLatin1(action) << points << pointsToast;
            QTest::addRow("%s: no reason", action) << QString::fromLatin1(action) << bare << bareToast;
        }
    }
    void failuresSayWhy()
    {
        QFETCH(QString, action);
        QFETCH(StandInService::Reply, reply);
        QFETCH(QString, toast);
        auto model = newTools();
        presetOff(*model);
        model->product()->setUploaded({dataUrl("p")});
        model->sku()->setSkuSelected(dataUrl("sku"));
        // Five rows for the batch run, which is where the "0/5" in its toast comes from.
        model->productList()->reset(RunReplies::numberedRows(5, service));
        // The image, text and video paths all refuse alike, so the test need not know which of
        // them a run asks first.
        for (const QString &path : {imagePath, textPath, RunReplies::videoPath})
            service.script(path, reply);
        pressRun(*model, action);
        // The runs keep separate busy flags, so all of them are awaited; for a run that does not
        // use a flag, that flag is simply down already.
        QTRY_VERIFY(!model->runs()->generating() && !model->copy()->copyBusy() && !model->copy()->copyEnBusy()
                    && !model->detail()->detailPlanBusy() && !model->video()->videoGenBusy()
                    && !model->video()->batchBusy());
        QCOMPARE(model->toast(), toast);
        // Shows that the failure came from a refused request and not from a check that stopped the
        // run beforehand.
        QVERIFY(!service.requests().isEmpty());
    }

    // The white images in the order of their pictures, named by position;
    // a result whose picture is no longer listed stays out.
    void skuImages()
    {
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        SkuTool &tool = *model.sku();
        const QString png = pictureDataUrl("PNG", "image/png");
        // Eighteen characters, of which the folder name keeps the first sixteen: it ends in 六
        // where the product name ends in 八.
        model.product()->setProductName(QStringLiteral("一二三四五六七八九十一二三四五六七八"));
        tool.setSkuList({QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")});
        // s3 is third in the list, so its file is SKU3白底.png although it is the only one written:
        // numbers follow the picture's place, not the count of exports. "elsewhere" is in no list
        // and adds nothing to the total.
        tool.setSkuGenerated({{QStringLiteral("s3"), GenImage(png)}, {QStringLiteral("elsewhere"), GenImage(png)}});
        // The answer must be queued before the export starts, since the export takes its target
        // folder from it.
        dialogs.folderAnswers.enqueue(target.path());
        tool.exportSkuImages();
        // The toast is awaited because the export may finish after the call returns; the folder is
        // read only once it reports the end.
        QTRY_COMPARE(model.toast(),
                     QStringLiteral("已导出 1 张 SKU 白底图到「SKU白底_一二三四五六七八九十一二三四五六」"));
        const QString folder = target.filePath(QStringLiteral("SKU白底_一二三四五六七八九十一二三四五六"));
        QCOMPARE(desktop.folders, QStringList{folder});
        // The complete listing, so a file written for s1, s2 or "elsewhere" would fail here as
        // well.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"SKU3白底.png"});
    }
};

MAVELO_TEST_MAIN(TestSkuTool)
#include "tst_skutool.moc"
