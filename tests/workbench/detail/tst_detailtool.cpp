// The detail tool: reading plan replies, the module briefs and the plan
// prompts; the plan button and the set run against the stand-in service, with
// its style anchor, progress and toasts; the long image it leaves and its export.

#include "AnsweringDialogs.h"
#include "FileSizeLimit.h"
#include "RunReplies.h"
#include "SourcePicture.h"
#include "TestPictures.h"
#include "ToolBench.h"
#include "prompt/PromptEngine.h"
#include "ToolFixture.h"
#include "workbench/runs/JsonReply.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using Fixture::imageReply;
using Fixture::promptContext;
using Fixture::textReply;
using RunReplies::imagePath;
using RunReplies::textPath;
using TestPictures::pictureUrl;
using TestPictures::pngBytes;

// Tests of texts and composing set a ToolFixture directly; tests of runs take one from makeModel
// and script the service first. Replies given with scriptOnce are used up in order, one per
// request, and the one given with script answers the requests after them. Since a set asks for its
// modules in a fixed order, this decides which module gets which reply.
class TestDetailTool : public ToolTest
{
    Q_OBJECT

public:
    // Only the replies a test scripts.
    TestDetailTool() { bench.scriptedOnly = true; }

private:
    // A model with one photo, the reference of every module.
    std::unique_ptr<ToolFixture> makeModel()
    {
        auto model = newTools();
        // Without a photo a set run is refused before it sends anything, so each test of a run
        // needs this one. It also has to turn up as the first reference of every image request.
        model->product()->setUploaded({pictureUrl(30, 40, Qt::gray)});
        return model;
    }

private slots:
    // ---- The plan: replies, briefs, prompts and the plan button ----

    void parsePlanModules_data()
    {
        // The rows fix what counts as a plan line: a string under "modules" that is not blank. If
        // no line is left, the result is the same as for a reply that could not be read.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QVariantMap>("plan"); // empty: nothing

        // The hero line is a space and a tab, which is blank, so only the scene is left. The code
        // fence around the object does no harm.
        QTest::newRow("one module, fenced")
            << "```json\n{\"subject\":\"s\",\"modules\":{\"detailScene\":\"客厅\",\"detailHero\":\" \\t\"}}\n```"
            << QVariantMap{{"detailScene", "客厅"}};
        // A lone line break is kept as content although a space and a tab are not. " 大图 " keeps
        // its outer spaces, the unknown key stays, and the number under detailSelling is dropped.
        QTest::newRow("line break counts, value untrimmed, extra key kept")
            << "{\"modules\":{\"detailSize\":\"\\n\",\"detailHero\":\" 大图 \",\"extra\":\"x\",\"detailSelling\":3}}"
            << QVariantMap{{"detailSize", "\n"}, {"detailHero", " 大图 "}, {"extra", "x"}};
        // The first of the two blanks is the ideographic space U+3000, which counts as blank like
        // the ASCII one.
        QTest::newRow("only blanks") << "{\"modules\":{\"detailHero\":\"　 \"}}" << QVariantMap();
        QTest::newRow("modules not an object") << "{\"modules\":[\"a\"]}" << QVariantMap();
        // Two objects in a row are refused as a whole; the usable first one is not picked out.
        QTest::newRow("two objects") << "{\"modules\":{\"detailHero\":\"a\"}}{\"x\":1}" << QVariantMap();
    }
    void parsePlanModules()
    {
        QFETCH(QString, reply);
        QFETCH(QVariantMap, plan);
        const auto parsed = DetailTool::parsePlanModules(reply);
        // An empty result must come back as "nothing", not as an empty plan, because callers tell
        // success from failure by it.
        QCOMPARE(bool(parsed), !plan.isEmpty());
        QVariantMap got;
        if (parsed) {
            // Copied into a QVariantMap, the type of the data column, so that one comparison
            // covers keys and values.
            for (auto it = parsed->cbegin(); it != parsed->cend(); ++it)
                got.insert(it.key(), it.value());
        }
        QCOMPARE(got, plan);
    }

    // A brief comes from the module's plan line if it has one, otherwise from a fixed sentence.
    // Only the hero and selling sentences take in product text, the points before the proof; the
    // other modules ignore both.
    void detailBrief_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("pointsText");
        QTest::addColumn<QString>("proof");
        QTest::addColumn<QString>("planLine");
        QTest::addColumn<QString>("brief");

        const QString points = QStringLiteral("透气网布\n加固连接");
        // Points and proof are both there and only the points appear, their lines joined with "、".
        QTest::newRow("hero, points") << "detailHero" << points << "背书"
                                      << ""
                                      << "突出商品整体形象与核心价值：透气网布、加固连接";
        QTest::newRow("hero, proof") << "detailHero"
                                     << ""
                                     << "背书"
                                     << ""
                                     << "突出商品整体形象与核心价值：背书";
        // With neither text the sentence ends at its colon; the brief is never empty.
        QTest::newRow("hero, neither") << "detailHero"
                                       << ""
                                       << ""
                                       << ""
                                       << "突出商品整体形象与核心价值：";
        QTest::newRow("selling, points") << "detailSelling" << points << ""
                                         << ""
                                         << "可视化核心卖点：透气网布、加固连接";
        QTest::newRow("selling, proof") << "detailSelling"
                                        << ""
                                        << "背书"
                                        << ""
                                        << "可视化核心卖点：背书";
        QTest::newRow("material") << "detailMaterial" << points << "背书"
                                  << ""
                                  << "特写商品材质与工艺细节，传达品质感";
        QTest::newRow("scene") << "detailScene"
                               << ""
                               << ""
                               << ""
                               << "展示真实使用画面，有生活气息";
        QTest::newRow("size") << "detailSize" << points << "背书"
                              << ""
                              << "规整平铺展示，便于后期标注尺寸";
        // The plan line comes back with its outer spaces, exactly as typed.
        QTest::newRow("plan line wins") << "detailSize" << points << ""
                                        << " 平铺 "
                                        << " 平铺 ";
        // A line of blanks is as good as none, so the fixed sentence returns.
        QTest::newRow("blank plan line") << "detailScene"
                                         << ""
                                         << ""
                                         << " \t"
                                         << "展示真实使用画面，有生活气息";
    }
    void detailBrief()
    {
        QFETCH(QString, key);
        QFETCH(QString, pointsText);
        QFETCH(QString, proof);
        QFETCH(QString, planLine);
        QFETCH(QString, brief);
        ToolFixture model(Fixture::session());
        model.product()->setPointsText(pointsText);
        model.product()->setProof(proof);
        // Rows without a plan line leave the plan untouched, which keeps "no entry" apart from the
        // "blank entry" of the last row.
        if (!planLine.isEmpty())
            model.detail()->setDetailPlanText(key, planLine);
        QCOMPARE(model.detail()->detailBrief(key), brief);
    }

    // The plan button and the set run build nearly the same prompt. They differ in small wordings,
    // in how many points go in, and in the shop's preset line, which only the run has. Splitting
    // at line breaks lets each line be checked by position.
    void planPrompts()
    {
        ToolFixture model(Fixture::session());
        model.product()->setTitle(QString());
        model.product()->setProductName(QStringLiteral("围栏"));
        // Seven points show the difference in length: the button sends all seven, the set run only
        // the first four.
        model.product()->setPointsText(QStringLiteral("一\n二\n三\n四\n五\n六\n七"));
        const QStringList button = model.detail()->detailPlanPrompt(false).split(QLatin1Char('\n'));
        const QStringList run = model.detail()->detailPlanPrompt(true).split(QLatin1Char('\n'));
        QCOMPARE(button.size(), 5); // the preset line belongs to the set run only
        QCOMPARE(run.size(), 6);
        QVERIFY(button.at(0).contains(QStringLiteral("（不要解释、")));
        QVERIFY(run.at(0).contains(QStringLiteral("（不要任何解释、")));
        QVERIFY(button.at(2).contains(QStringLiteral("商品、不要空话")));
        QVERIFY(run.at(2).contains(QStringLiteral("商品，不要空话")));
        // The second line shows the model the shape of the answer. It is the same for both and
        // must itself parse as one JSON object.
        QCOMPARE(button.at(1), run.at(1));
        QVERIFY(JsonReply::parseObject(button.at(1)));
        QCOMPARE(button.at(3), QStringLiteral("商品：围栏"));
        QCOMPARE(button.at(4), QStringLiteral("卖点：一、二、三、四、五、六、七"));
        QCOMPARE(run.at(4), QStringLiteral("卖点：一、二、三、四"));
        QCOMPARE(run.at(5),
                 QStringLiteral("店铺视觉预设（风格必须贴合）：低饱和浅色、干净柔和、有家庭感，不做促销堆字。"));

        // With the preset empty its line disappears, taking the run's prompt from six lines to
        // five. The points line stays as a bare label when there are neither points nor proof.
        model.shop().setShopPreset(QString());
        model.product()->setPointsText(QString());
        model.product()->setProof(QString());
        QCOMPARE(model.detail()->detailPlanPrompt(true).split(QLatin1Char('\n')).size(), 5);
        QVERIFY(model.detail()->detailPlanPrompt(true).endsWith(QStringLiteral("\n卖点：")));
    }

    void planButton_data()
    {
        QTest::addColumn<StandInService::Reply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QVariantMap>("plan");

        // The plan put in before the request. The failing rows expect it back unchanged.
        const QVariantMap old{{"detailHero", "旧的首屏"}, {"detailSize", "旧的尺寸"}};
        // A successful plan replaces the old one whole: the old hero line goes because the reply
        // has none, and the old size line goes because the new one is blank.
        QTest::newRow("fenced, one module")
            << textReply("```json\n{\"subject\":\"s\",\"style\":\"t\",\"modules\":{\"detailScene\":\"客厅地垫上\","
                         "\"detailSize\":\"  \"}}\n```")
            << "规划完成 · 可逐条修改再一键生成" << QVariantMap{{"detailScene", "客厅地垫上"}};
        QTest::newRow("two objects") << textReply("{\"modules\":{\"detailHero\":\"a\"}}\n{\"modules\":{}}")
                                     << "规划失败，请稍后重试" << old;
        QTest::newRow("service error") << StandInService::Reply::json(402, {{"error", "积分不足"}}) << "积分不足"
                                       << old;
        // An empty message is not shown as an empty toast; the tool's own short sentence stands in
        // for it.
        QTest::newRow("service error without a message")
            << StandInService::Reply::json(402, {{"error", ""}}) << "规划失败" << old;
        // The connection is reset without an answer. The rest of that toast is the network layer's
        // wording, so the test checks only how it begins.
        QTest::newRow("no reply") << StandInService::Reply::resetting() << "" << old; // toast checked below
    }
    void planButton()
    {
        QFETCH(StandInService::Reply, reply);
        QFETCH(QString, toast);
        QFETCH(QVariantMap, plan);
        auto model = makeModel();
        model->detail()->setDetailPlanText(QStringLiteral("detailHero"), QStringLiteral("旧的首屏"));
        model->detail()->setDetailPlanText(QStringLiteral("detailSize"), QStringLiteral("旧的尺寸"));
        service.scriptApi(QStringLiteral("/ai/text"), reply);

        model->detail()->planDetail();
        // The first call has already raised the busy flag, so this one is ignored; the single
        // request counted below proves it.
        model->detail()->planDetail(); // one request while the first runs
        QVERIFY(model->detail()->detailPlanBusy());
        QCOMPARE(model->toast(), QStringLiteral("AI 正在规划详情页…"));
        QTRY_VERIFY(!model->detail()->detailPlanBusy());
        QCOMPARE(sent(textPath).size(), 1);
        QMap<QString, QString> expected;
        for (auto it = plan.cbegin(); it != plan.cend(); ++it)
            expected.insert(it.key(), it.value().toString());
        QCOMPARE(model->detail()->detailPlan(), expected);
        if (toast.isEmpty())
            QVERIFY(model->toast().startsWith(QStringLiteral("网络请求失败：")));
        else
            QCOMPARE(model->toast(), toast);
        const QString prompt = sent(textPath).first().json().value(QStringLiteral("prompt")).toString();
        QCOMPARE(prompt.count(QLatin1Char('\n')), 4); // the preset line is the set run's alone
    }

    // The two refusals are tried one at a time: first a running set with the seller signed in,
    // then no login with the set over. Neither may raise the busy flag or send a request, since a
    // flag raised here would have no reply to lower it.
    void planButtonRefused()
    {
        auto model = makeModel();
        model->runs()->setGenerating(true);
        model->detail()->planDetail();
        QVERIFY(!model->detail()->detailPlanBusy());
        model->runs()->setGenerating(false);
        Fixture::signOut();
        model->detail()->planDetail();
        QCOMPARE(model->toast(), QStringLiteral("请先登录卖家账号"));
        QVERIFY(!model->detail()->detailPlanBusy());
        QVERIFY(service.requests().isEmpty());
    }

    // ---- The set run ----

    void detailSet()
    {
        auto model = makeModel();
        // Only the selling line is usable. The empty scene line counts as none and does not enter
        // the plan.
        service.scriptApi(QStringLiteral("/ai/text"),
                          textReply("{\"modules\":{\"detailSelling\":\"三个卖点并排\",\"detailScene\":\"\"}}"));
        const QString second = pictureUrl(1000, 1500, Qt::red);
        // The first image request is answered with 200 but no picture, so the hero fails. The red
        // second picture is then the first to succeed and becomes the style anchor; the last
        // script serves both remaining modules.
        service.scriptOnce(imagePath, StandInService::Reply::json(200, {}));
        service.scriptOnce(imagePath, imageReply(second));
        service.scriptOnce(imagePath, imageReply(pictureUrl(600, 400, Qt::blue)));
        service.scriptOnce(imagePath, imageReply(pictureUrl(600, 800, Qt::green)));
        service.script(imagePath, imageReply(pictureUrl(600, 800, Qt::yellow)));
        QList<double> progress;
        // Connected before the start, so the initial 0 is recorded too. A failed module moves the
        // progress like a finished one: five modules, 20 points each.
        connect(model->runs(), &ImageRuns::genProgressChanged, this, [&] { progress << model->runs()->genProgress(); });

        model->detail()->generateDetailSet();
        QVERIFY(model->runs()->generating());
        QCOMPARE(model->toast(), QStringLiteral("AI 正在规划详情页…"));
        // The queue holds all five modules as soon as the call returns, while the planning request
        // is still open.
        QCOMPARE(model->detail()->detailQueue().size(), 5);
        QTRY_VERIFY(!model->runs()->generating());

        QCOMPARE(model->toast(), QStringLiteral("详情页生成完成：4/5 张；「首屏海报」失败"));
        QCOMPARE(progress, (QList<double>{0, 20, 40, 60, 80, 100}));
        QStringList statuses;
        for (const DetailQueueItem &item : model->detail()->detailQueue())
            statuses << item.status;
        QCOMPARE(statuses, (QStringList{"failed", "done", "done", "done", "done"}));
        QCOMPARE(model->detail()->detailGen().size(), 4);
        QCOMPARE(model->detail()->detailGen().first().key, QStringLiteral("detailSelling"));
        QCOMPARE(model->detail()->detailPlan(), (QMap<QString, QString>{{"detailSelling", "三个卖点并排"}}));

        // The set run's own plan prompt carries the preset line.
        const QString planPrompt = sent(textPath).first().json().value(QStringLiteral("prompt")).toString();
        // Five line breaks make the six lines of the set run's prompt, one more than the button
        // sends.
        QCOMPARE(planPrompt.count(QLatin1Char('\n')), 5);

        const QList<StandInService::Request> images = sent(imagePath);
        QCOMPARE(images.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const QJsonObject body = images.at(i).json();
            const QJsonArray refs = body.value(QStringLiteral("referenceImages")).toArray();
            // The first two requests carry the photo alone: the hero has nothing before it, and
            // its failure leaves the selling module without an anchor. From the third on the red
            // picture is sent as second reference, and stays the anchor although newer pictures
            // follow.
            QCOMPARE(refs.size(), i < 2 ? 1 : 2);
            QCOMPARE(refs.at(0).toString(), model->product()->uploaded().first());
            // The photo is sent twice, as the single referenceImage and as the first entry of the
            // list.
            QCOMPARE(body.value(QStringLiteral("referenceImage")).toString(), model->product()->uploaded().first());
            if (i >= 2)
                QCOMPARE(refs.at(1).toString(), second);
            // The service counts from 1. A failed module keeps its number, so the index always
            // names the module's place among the five.
            QCOMPARE(body.value(QStringLiteral("batchIndex")).toInt(), i + 1);
            QCOMPARE(body.value(QStringLiteral("batchTotal")).toInt(), 5);
            QCOMPARE(body.value(QStringLiteral("outputType")).toString(), QStringLiteral("detail"));
            QCOMPARE(body.value(QStringLiteral("ratio")).toString(), QStringLiteral("3:4"));
            QCOMPARE(body.value(QStringLiteral("withText")).toBool(), true);
            const QJsonObject ctx = promptContext(images.at(i));
            QCOMPARE(ctx.value(QStringLiteral("hasStyleAnchor")).toBool(), i >= 2);
            QCOMPARE(ctx.value(QStringLiteral("refName")).toString(), QStringLiteral("参考图1"));
            QCOMPARE(ctx.value(QStringLiteral("shotKey")).toString(), DetailTool::detailModules().at(i).key);
        }
        // The planned module goes out with its plan line as custom text; the material module,
        // which has none, goes out with its fixed sentence.
        QCOMPARE(promptContext(images.at(1)).value(QStringLiteral("custom")).toString(),
                 QStringLiteral("三个卖点并排"));
        QCOMPARE(promptContext(images.at(2)).value(QStringLiteral("custom")).toString(),
                 QStringLiteral("特写商品材质与工艺细节，传达品质感"));

        // Long image: 800 × (1200 + 533.3 + 1066.7 + 1066.7), red on top.
        const QImage long_ = sourcePicture(model->detail()->detailLongImage());
        QCOMPARE(long_.width(), 800);
        // The heights come to 3866.7, and one pixel either way is allowed for rounding. Row 600 is
        // the middle of the first picture's 1200 rows, which shows that the failed hero left no
        // gap on top.
        QVERIFY(qAbs(long_.height() - 3867) <= 1);
        QCOMPARE(long_.pixelColor(400, 600), QColor(Qt::red));
    }

    void detailSetEnds_data()
    {
        QTest::addColumn<StandInService::Reply>("imageReply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("tiles");

        // When nothing was made and every module failed for the same reason, the toast gives that
        // reason alone, without a count or names.
        QTest::newRow("five service errors")
            << StandInService::Reply::json(500, {{"error", "积分不足"}}) << "详情页生成失败：积分不足" << 0;
        // dataUrl is a number, so there is no picture and no reason to report. The toast names the
        // first three modules and sums up the rest as "等 5 段", where 5 is the total.
        QTest::newRow("five replies without image")
            << StandInService::Reply::json(200, {{"dataUrl", 3}})
            << "详情页生成完成：0/5 张；「首屏海报」、「卖点图」、「材质图」等 5 段失败" << 0;
        QTest::newRow("links are fetched for the long image")
            << StandInService::Reply::json(200, {{"imageUrl", "LINK"}}) << "详情页生成完成：5/5 张" << 5;
    }
    void detailSetEnds()
    {
        QFETCH(StandInService::Reply, imageReply);
        QFETCH(QString, toast);
        QFETCH(int, tiles);
        // The service's address is known only while the test runs, so it is put into the reply's
        // body here and not in the data row.
        if (imageReply.body.contains("LINK"))
            imageReply.body.replace("LINK", service.url(QStringLiteral("/files/t.png")).toUtf8());
        service.script(QStringLiteral("/files/t.png"),
                       StandInService::Reply::file(pngBytes(400, 300, Qt::cyan), "image/png"));
        auto model = makeModel();
        // A planning request that fails does not stop the set; the modules are still made, from
        // their fixed sentences.
        service.scriptApi(QStringLiteral("/ai/text"), StandInService::Reply::json(500, {}));
        service.script(imagePath, imageReply);

        model->detail()->generateDetailSet();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), toast);
        QCOMPARE(model->detail()->detailGen().size(), tiles);
        // The progress reaches 100 even when all five failed, since it counts modules dealt with,
        // not pictures.
        QCOMPARE(model->runs()->genProgress(), 100.0);
        QVERIFY(model->detail()->detailPlan().isEmpty());
        // With planning failed every module goes with its fixed sentence.
        QCOMPARE(promptContext(sent(imagePath).at(4)).value(QStringLiteral("custom")).toString(),
                 QStringLiteral("规整平铺展示，便于后期标注尺寸"));
        const QImage long_ = sourcePicture(model->detail()->detailLongImage());
        if (tiles == 0) {
            QCOMPARE(model->detail()->detailLongImage(), QString());
        } else {
            // Each fetched picture is 400 × 300 and becomes 800 × 600, five times over. The tile
            // keeps the fetched picture as a data URL, not the link, so composing needs no second
            // download.
            QCOMPARE(long_.size(), QSize(800, 3000));
            QVERIFY(model->detail()->detailGen().first().src.startsWith(QStringLiteral("data:image/png;base64,")));
        }
    }

    // A module far taller than a module may be (a thin strip) fails, whether
    // it came as data or as a link, and the toast counts what the long image holds.
    void tallModulesFail_data()
    {
        QTest::addColumn<bool>("asLink");
        QTest::newRow("data url") << false;
        QTest::newRow("link") << true;
    }
    void tallModulesFail()
    {
        QFETCH(bool, asLink);
        auto model = makeModel();
        service.scriptApi(QStringLiteral("/ai/text"), StandInService::Reply::json(500, {}));
        // At 800 wide a 10 × 400 strip would be 32000 high. Both rows use the same strip, so the
        // limit has to hold for fetched pictures as well as for those that came in the reply.
        service.script(QStringLiteral("/files/strip.png"),
                       StandInService::Reply::file(pngBytes(10, 400, Qt::red), "image/png"));
        const QJsonObject strip = asLink ? QJsonObject{{"imageUrl", service.url(QStringLiteral("/files/strip.png"))}}
                                         : QJsonObject{{"dataUrl", pictureUrl(10, 400, Qt::red)}};
        // Only the hero gets the strip; the other four modules get an ordinary picture.
        service.scriptOnce(imagePath, StandInService::Reply::json(200, strip));
        service.script(imagePath, imageReply(pictureUrl(600, 800, Qt::blue)));

        model->detail()->generateDetailSet();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), QStringLiteral("详情页生成完成：4/5 张；「首屏海报」失败"));
        QCOMPARE(model->detail()->detailQueue().first().status, QStringLiteral("failed"));
        QCOMPARE(model->detail()->detailGen().size(), 4);
        QCOMPARE(model->detail()->detailGen().first().key, QStringLiteral("detailSelling"));
        // Four pictures of 600 × 800 are 1066.7 high each at 800 wide, together 4266.7. The strip
        // adds nothing.
        QCOMPARE(sourcePicture(model->detail()->detailLongImage()).size(), QSize(800, 4267));
    }

    // Replies that are no picture fail their modules.
    void unusableModulesFail()
    {
        auto model = makeModel();
        service.scriptApi(QStringLiteral("/ai/text"), StandInService::Reply::json(500, {}));
        const auto sources = Fixture::unusableSources();
        // Each of the first four modules gets a different kind of unusable source. The fifth gets
        // a real picture, which shows that a row of failures does not end the run.
        for (qsizetype i = 0; i < 4; ++i)
            service.scriptOnce(imagePath, imageReply(sources.at(i).second));
        service.script(imagePath, imageReply(pictureUrl(600, 800, Qt::blue)));
        model->detail()->generateDetailSet();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(),
                 QStringLiteral("详情页生成完成：1/5 张；「首屏海报」、「卖点图」、「材质图」等 4 段失败"));
        QCOMPARE(model->detail()->detailGen().size(), 1);
        QCOMPARE(model->detail()->detailQueue().last().status, QStringLiteral("done"));
    }

    // The plan line NOPROMPT leaves the scene module without a prompt. That module fails without a
    // request, so the service sees four, while the modules before and after it are made as usual.
    void moduleWithoutPromptSendsNothing()
    {
        auto model = makeModel();
        service.scriptApi(QStringLiteral("/ai/text"), textReply("{\"modules\":{\"detailScene\":\"NOPROMPT\"}}"));
        service.script(imagePath, imageReply(pictureUrl(30, 40, Qt::red)));
        model->detail()->generateDetailSet();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(sent(imagePath).size(), 4);
        QCOMPARE(model->detail()->detailQueue().at(3).status, QStringLiteral("failed"));
        QCOMPARE(model->toast(), QStringLiteral("详情页生成完成：4/5 张；「场景图」失败"));
    }

    // A set that ran out of points part way names the modules it did not
    // make and why, each reason once: the seller knows what to do for which.
    void detailSetNamesWhatFailedAndWhy()
    {
        auto model = makeModel();
        service.scriptApi(QStringLiteral("/ai/text"), StandInService::Reply::json(500, {}));
        // In module order: the hero succeeds, selling gets a reply without picture or reason, and
        // the material image succeeds. The refusal scripted after the loop then answers both the
        // scene and the size image.
        for (const StandInService::Reply &reply :
             {imageReply(pictureUrl(600, 800, Qt::blue)), StandInService::Reply::json(200, {}),
              imageReply(pictureUrl(600, 800, Qt::blue))})
            service.scriptOnce(imagePath, reply);
        service.script(imagePath, RunReplies::pointsRefused());
        model->detail()->generateDetailSet();
        QTRY_VERIFY(!model->runs()->generating());
        // Failures are grouped by reason: the one without a reason stands alone, and the two
        // refused for points share one clause.
        QCOMPARE(
            model->toast(),
            QStringLiteral("详情页生成完成：2/5 张；「卖点图」失败；「场景图」、「尺寸图」失败：积分不足，请先充值"));
        QCOMPARE(model->detail()->detailGen().size(), 2);
    }

    // The seller stays signed out throughout, which shows the order of the checks: missing photos
    // are reported before the missing login, and so is a prompt engine that is not ready. None of
    // the starts may leave a queue behind.
    void refusedStarts()
    {
        auto model = makeModel();
        model->product()->setUploaded({});
        Fixture::signOut();
        model->detail()->generateDetailSet();
        QCOMPARE(model->toast(), QStringLiteral("请先采集或上传商品素材"));
        model->product()->setUploaded({pictureUrl(3, 4, Qt::red)});
        model->detail()->generateDetailSet();
        QCOMPARE(model->toast(), QStringLiteral("请先登录卖家账号"));
        QTemporaryDir empty;
        // The folder is empty, so the engine finds nothing to load and is not ready.
        PromptEngine broken(empty.path());
        model->usePromptEngine(broken);
        model->detail()->generateDetailSet();
        QCOMPARE(model->toast(), QStringLiteral("提示词引擎未就绪"));
        QVERIFY(!model->runs()->generating());
        QVERIFY(model->detail()->detailQueue().isEmpty());
        // The broken engine is declared after the model and so destroyed before it. The model gets
        // the bench's engine back first and does not outlive the one it uses.
        model->usePromptEngine(*bench.scripts.engine);
    }

    // The plan lines the seller has, planned or typed, stand in a set run:
    // only the modules without one are planned, and with every line filled
    // nothing is planned at all.
    void setRunKeepsThePlanLines()
    {
        auto model = makeModel();
        // Plans three of the five modules. Material and size get no line and are left for the set
        // run to plan.
        service.scriptOnce(
            textPath,
            textReply(R"({"modules":{"detailHero":"首屏甲","detailSelling":"卖点乙","detailScene":"场景丙"}})"));
        model->detail()->planDetail();
        QTRY_VERIFY(!model->detail()->detailPlanBusy());
        QCOMPARE(model->toast(), QStringLiteral("规划完成 · 可逐条修改再一键生成"));
        model->detail()->setDetailPlanText(QStringLiteral("detailSelling"), QStringLiteral("改过的卖点"));
        // Blanking a line gives it up: the set run treats the scene as unplanned and may fill it
        // again.
        model->detail()->setDetailPlanText(QStringLiteral("detailScene"), QStringLiteral("  "));

        // The reply offers new lines for all five modules, so the two kept ones show that existing
        // lines win over the reply, not merely that the reply lacked them.
        service.scriptOnce(
            textPath,
            textReply(
                R"({"modules":{"detailHero":"新首屏","detailSelling":"新卖点","detailMaterial":"新材质","detailScene":"新场景","detailSize":"新尺寸"}})"));
        service.script(imagePath, imageReply(pictureUrl(30, 40, Qt::red)));
        model->detail()->generateDetailSet();
        QCOMPARE(model->toast(), QStringLiteral("AI 正在规划详情页…"));
        QTRY_VERIFY(!model->runs()->generating());
        // In module order: the planned hero, the edited selling line, then three lines from the
        // second reply.
        const QStringList kept{"首屏甲", "改过的卖点", "新材质", "新场景", "新尺寸"};
        QStringList customs;
        for (const StandInService::Request &request : sent(imagePath))
            customs << promptContext(request).value(QStringLiteral("custom")).toString();
        QCOMPARE(customs, kept);
        QCOMPARE(model->detail()->detailPlan(),
                 (QMap<QString, QString>{{"detailHero", "首屏甲"},
                                         {"detailSelling", "改过的卖点"},
                                         {"detailMaterial", "新材质"},
                                         {"detailScene", "新场景"},
                                         {"detailSize", "新尺寸"}}));

        // Forgets the requests so far, so the checks below see only the second set run.
        service.clearRequests();
        model->detail()->setDetailPlanText(QStringLiteral("detailHero"), QStringLiteral("再改一次"));
        model->detail()->generateDetailSet();
        // All five lines are filled, so the run starts with the toast for generating instead of
        // planning, and no text request goes out.
        QCOMPARE(model->toast(), QStringLiteral("AI 正在生成详情页…"));
        QTRY_VERIFY(!model->runs()->generating());
        QVERIFY(sent(textPath).isEmpty());
        QCOMPARE(promptContext(sent(imagePath).first()).value(QStringLiteral("custom")).toString(),
                 QStringLiteral("再改一次"));
        QCOMPARE(model->detail()->detailPlanText(QStringLiteral("detailSelling")), QStringLiteral("改过的卖点"));
    }

    // ---- The long image and its export ----

    void composeDetailLong()
    {
        ToolFixture model(Fixture::session());
        // Only tiles that hold their picture as data are composed. The link between the two
        // pictures is skipped without leaving a gap, and the result is the number of tiles placed,
        // here 2 of 3.
        model.detail()->setDetailGen(
            {DetailTile(QStringLiteral("detailHero"), QStringLiteral("首屏海报"), pictureUrl(1000, 1500, Qt::red)),
             DetailTile(QStringLiteral("detailSelling"), QStringLiteral("卖点图"),
                        QStringLiteral("https://img.example.com/2.png")),
             DetailTile(QStringLiteral("detailMaterial"), QStringLiteral("材质图"),
                        pictureUrl(600, 400, Qt::blue, "JPG"))});
        QCOMPARE(QCoro::waitFor(model.detail()->composeDetailLong()), 2);
        QVERIFY(model.detail()->detailLongImage().startsWith(QStringLiteral("data:image/png;base64,")));
        const QImage long_ = sourcePicture(model.detail()->detailLongImage());
        QCOMPARE(long_.width(), 800);
        // 1000 × 1500 becomes 1200 high and 600 × 400 becomes 533.3, so 1733.3 in all; rounding up
        // or down is accepted.
        QVERIFY2(long_.height() == 1733 || long_.height() == 1734, qPrintable(QString::number(long_.height())));
        // First tile on top, scaled to 800 × 1200; the second below it.
        QCOMPARE(long_.pixelColor(400, 10), QColor(Qt::red));
        QCOMPARE(long_.pixelColor(400, 1195), QColor(Qt::red));
        const QColor below = long_.pixelColor(400, 1210);
        // The blue picture is a JPEG, whose colours are not exact after decoding, hence the bounds
        // instead of an equal colour.
        QVERIFY(below.blue() > 200 && below.red() < 40);
        QVERIFY(long_.pixelColor(400, long_.height() - 2).blue() > 200);

        // Only links: no long image.
        model.detail()->setDetailGen(
            {DetailTile(QStringLiteral("detailHero"), QStringLiteral("首屏海报"), QStringLiteral("https://x/1.png"))});
        // With no tile to place the earlier long image is cleared, so an outdated one cannot be
        // exported.
        QCOMPARE(QCoro::waitFor(model.detail()->composeDetailLong()), 0);
        QCOMPARE(model.detail()->detailLongImage(), QString());

        // A strip far taller than a module may be is left out, not stretched
        // to 800 wide (it would make the long image 800 × 32000).
        model.detail()->setDetailGen(
            {DetailTile(QStringLiteral("detailHero"), QStringLiteral("首屏海报"), pictureUrl(10, 400, Qt::red)),
             DetailTile(QStringLiteral("detailSelling"), QStringLiteral("卖点图"), pictureUrl(600, 800, Qt::blue))});
        QCOMPARE(QCoro::waitFor(model.detail()->composeDetailLong()), 1);
        QCOMPARE(sourcePicture(model.detail()->detailLongImage()).size(), QSize(800, 1067));
    }

    // Each module takes 800 × its own height ÷ its own width of the long image,
    // fractions kept, also when it is decoded smaller than it came; one that
    // can be seen through stands on white.
    void composeDetailLongPlaces()
    {
        ToolFixture model(Fixture::session());
        QImage seeThrough(1000, 1333, QImage::Format_ARGB32);
        // Blue at alpha 128 over white comes to about 127, 127, 255. On a black or missing
        // background red and green would be near 0.
        seeThrough.fill(QColor(0, 0, 255, 128));
        model.detail()->setDetailGen(
            {DetailTile(QStringLiteral("detailHero"), QStringLiteral("首屏海报"), pictureUrl(1000, 1333, Qt::red)),
             DetailTile(QStringLiteral("detailSelling"), QStringLiteral("卖点图"),
                        TestPictures::dataUrl(TestPictures::encoded(seeThrough))),
             DetailTile(QStringLiteral("detailMaterial"), QStringLiteral("材质图"),
                        pictureUrl(1000, 1333, Qt::green, "JPG"))});
        QCOMPARE(QCoro::waitFor(model.detail()->composeDetailLong()), 3);
        const QImage long_ = sourcePicture(model.detail()->detailLongImage());
        // Three times 1066.4: the edges at 1066 and 2133, 3199 in all.
        QCOMPARE(long_.size(), QSize(800, 3199));
        QCOMPARE(long_.pixelColor(400, 0), QColor(Qt::red));
        QCOMPARE(long_.pixelColor(400, 1065), QColor(Qt::red));
        // The first, a middle and the last row of the second module. A seam or an overlap of one
        // row at either edge would change the colour there.
        for (const int y : {1066, 1600, 2132}) {
            const QColor over = long_.pixelColor(400, y);
            QVERIFY2(qAbs(over.red() - 127) <= 2 && qAbs(over.green() - 127) <= 2 && over.blue() == 255,
                     qPrintable(QStringLiteral("%1: %2").arg(y).arg(over.name())));
        }
        // The first and the last row of the third module, so the picture also has to reach the
        // bottom of the long image. It is a JPEG, so again only bounds are checked.
        for (const int y : {2133, 3198}) {
            const QColor below = long_.pixelColor(400, y);
            QVERIFY2(below.green() > 200 && below.red() < 60 && below.blue() < 60, qPrintable(QString::number(y)));
        }
    }

    void exportDetailLong()
    {
        RecordingDesktop desktop;
        AnsweringDialogs dialogs;
        QTemporaryDir dir;
        ToolFixture model(Fixture::session());
        model.product()->setProductName(QStringLiteral("A/B 宝宝游戏围栏婴儿爬行护栏加高款"));

        // Without a long image the export stops at the toast and does not open the dialog.
        model.detail()->exportDetailLong();
        QCOMPARE(model.toast(), QStringLiteral("还没有详情长图，先生成再导出"));
        QVERIFY(dialogs.saveRequests.isEmpty());

        const QByteArray png = pngBytes(8, 8, Qt::green);
        model.detail()->setDetailLongImage(QStringLiteral("data:image/png;base64,")
                                           + QString::fromLatin1(png.toBase64()));
        model.setToast(QString());
        // No answer is queued, which the dialog takes as a cancel. The request is still recorded,
        // so the suggested name can be checked; a cancel shows no toast.
        model.detail()->exportDetailLong(); // cancelled
        QCOMPARE(dialogs.saveRequests.size(), 1);
        // The slash becomes "-" and the product name is cut to its first 16 characters, so "加高款"
        // is gone.
        QCOMPARE(dialogs.saveRequests.last().suggestedName,
                 QStringLiteral("详情长图_A-B 宝宝游戏围栏婴儿爬行护栏.png"));
        QCOMPARE(model.toast(), QString());

        const QString path = dir.filePath(QStringLiteral("long.png"));
        dialogs.saveAnswers.enqueue(path);
        model.detail()->exportDetailLong();
        QTRY_COMPARE(model.toast(), QStringLiteral("详情长图已导出"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file holds the bytes decoded from the data URL, not a picture encoded anew.
        QCOMPARE(written.readAll(), png);
        QCOMPARE(model.toast(), QStringLiteral("详情长图已导出"));
        QCOMPARE(desktop.revealed, QStringList{path});

        dialogs.saveAnswers.enqueue(dir.filePath(QStringLiteral("no-such-folder/long.png")));
        model.detail()->exportDetailLong();
        QTRY_COMPARE(model.toast(), QStringLiteral("导出失败"));
        // Still the one from the successful export: a failed one reveals nothing.
        QCOMPARE(desktop.revealed.size(), 1);

        // A write that fails part way (the disk fills up) leaves the file it
        // was to replace byte for byte.
        const QByteArray larger = pngBytes(64, 64, Qt::red);
        model.detail()->setDetailLongImage(QStringLiteral("data:image/png;base64,")
                                           + QString::fromLatin1(larger.toBase64()));
        dialogs.saveAnswers.enqueue(path);
        // The chosen file exists by now, so the export also asks whether to replace it and needs a
        // yes to get as far as writing.
        dialogs.replaceAnswers.enqueue(true);
        model.setToast(QString());
        {
            // Written on a worker: the limit holds until the export has told how it went.
            FileSizeLimit limit(32);
            // Makes sure that the limit is really exceeded; a picture that fitted into 32 bytes
            // would be written whole and the test would prove nothing.
            QVERIFY(larger.size() > 32);
            model.detail()->exportDetailLong();
            QTRY_VERIFY(!model.toast().isEmpty());
        }
        QCOMPARE(model.toast(), QStringLiteral("导出失败"));
        // Opened again by its path, so the bytes read are those of the file standing there now and
        // not of one that may have been replaced.
        written.close();
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), png);
        // Hidden files are listed too, so a half-written temporary file left beside the target
        // would be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("long.png")});
    }
};

MAVELO_TEST_MAIN(TestDetailTool)
#include "tst_detailtool.moc"
