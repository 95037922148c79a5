#include "FakeService.h"
#include "HeldWorkers.h"
#include "PageBench.h"
#include "RunReplies.h"
#include "SourcePicture.h"
#include "TestPictures.h"
#include "workbench/pictures/PictureDecoder.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Fixture;
using RunReplies::batchIndexOf;
using RunReplies::heldImage;
using RunReplies::imagePath;
using RunReplies::row;
using RunReplies::textPath;
using RunReplies::videoPath;
using RunReplies::videoStatusPath;

// Main-image runs as the page holds them: results that arrive for a product
// no longer open, a collection meanwhile, a set stopped by leaving its product
// (one in no list asked first), and the draft that keeps them; and every
// tool's run that spends points held while a collection is out.
class TestPageMainImageRuns : public PageTest
{
    Q_OBJECT

    std::unique_ptr<WorkbenchModel> readyModel()
    {
        auto model = newModel();
        model->product()->setUploaded({dataUrl("photo")});
        return model;
    }

    QList<StandInService::Request> imageRequests() const { return sent(imagePath); }

private slots:
    // A case that fails while a reply is held leaves none out for the next.
    void cleanup() { service.releaseHeld(); }

    static QJsonObject savedGenerated(const QString &offerId)
    {
        return savedDraft().value("snapshots").toObject().value(offerId).toObject().value("generated").toObject();
    }

    // Product A with a stored state, product B open with one image of its own
    // and its state stored too; then A is opened again.
    std::unique_ptr<WorkbenchModel> modelOnA()
    {
        auto model = newModel();
        model->productList()->reset({row("A"), row("B")});
        model->loadProduct(row("A"));
        model->product()->setUploaded({dataUrl("photo")});
        model->loadProduct(row("B"));
        model->product()->setGenerated({{0, GenImage(dataUrl("b0"))}});
        model->loadProduct(row("A"));
        model->setToast(QString());
        return model;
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
        connect(model->runs(), &ImageRuns::generatingChanged, this, [&] { generating << model->runs()->generating(); });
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

    // A shot made for A under the TikTok tab lands after B, whose images are
    // Taobao's, is open (the tab follows B): it is named by the TikTok shot
    // it was made for, in its toast and in the history, never by B's.
    void lateShotIsNamedByItsOwnShots_data()
    {
        QTest::addColumn<bool>("wholeSet");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("history"); // the end of the history's newest batch's line
        QTest::newRow("one shot") << false << QStringLiteral("已生成 材质工艺，已存回「A」")
                                  << QStringLiteral(" 主图⑦");
        QTest::newRow("whole set") << true
                                   << QStringLiteral("已生成 生活场景，已存回「A」 · 整套主图已停止：已完成 2/9 张")
                                   << QString();
    }
    void lateShotIsNamedByItsOwnShots()
    {
        QFETCH(bool, wholeSet);
        QFETCH(QString, toast);
        QFETCH(QString, history);
        auto model = modelOnA();
        model->setPlatform(QStringLiteral("tiktok"));
        if (wholeSet) {
            service.scriptOnce(imagePath, imageReply(dataUrl("a0")));
            service.scriptOnce(imagePath, heldImage("a1"));
            model->mainImages()->generateAll();
            QTRY_COMPARE(imageRequests().size(), 2);
        } else {
            service.scriptOnce(imagePath, heldImage("a6"));
            model->mainImages()->generateOne(6);
            QTRY_COMPARE(imageRequests().size(), 1);
        }
        model->loadProduct(row("B"));
        QCOMPARE(model->platform(), QStringLiteral("taobao"));
        service.releaseHeld();
        QTRY_COMPARE(model->toast(), toast);
        if (!history.isEmpty()) {
            QTRY_COMPARE(model->mainImages()->genHistory().size(), 1);
            QVERIFY(model->mainImages()->genHistory().at(0).time.endsWith(history));
        }
        model->loadProduct(row("A"));
        QCOMPARE(model->platform(), QStringLiteral("tiktok"));
        QCOMPARE(model->product()->generated().keys(), wholeSet ? (QList<int>{0, 1}) : QList<int>{6});
    }

    // While a main image is being made for the product open, a tab or the
    // preset that would change the shot set is refused, saying why, and
    // nothing is asked: the image lands at its place in the set it was asked
    // for, which is still the one shown. A tab that keeps the set switches.
    // Once the run is over, the same press asks as always. The run counts
    // from its press: held before it is sent (its body still being made), the
    // shot goes out afterwards under the set it was pressed in. A one-shot
    // run goes on when its product is left: opened again before the shot
    // lands, the product keeps its set the same way.
    void shotSetStaysWhileAnImageIsMade_data()
    {
        QTest::addColumn<bool>("wholeSet");
        QTest::addColumn<bool>("heldBeforeSent");
        QTest::addColumn<bool>("leftAndBack");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("toast");
        const QString tiktok = QStringLiteral("主图正在生成，切换到「TikTok」会换一套主图，请等生成完成后再切换");
        const QString presetOff = QStringLiteral("主图正在生成，关闭 Lunebo 预设会换一套主图，请等生成完成后再切换");
        for (const bool before : {false, true}) {
            const char *held = before ? "its body made" : "its reply";
            QTest::addRow("one shot, TikTok tab, held at %s", held) << false << before << false << "tiktok" << tiktok;
            QTest::addRow("one shot, preset off, held at %s", held)
                << false << before << false << "toggle" << presetOff;
            QTest::addRow("whole set, TikTok tab, held at %s", held) << true << before << false << "tiktok" << tiktok;
            QTest::addRow("one shot, its product left and opened again, TikTok tab, held at %s", held)
                << false << before << true << "tiktok" << tiktok;
        }
    }
    void shotSetStaysWhileAnImageIsMade()
    {
        QFETCH(bool, wholeSet);
        QFETCH(bool, heldBeforeSent);
        QFETCH(bool, leftAndBack);
        QFETCH(QString, action);
        QFETCH(QString, toast);
        AnsweringQuestions questions(true);
        auto model = leftAndBack ? modelOnA() : readyModel();
        const auto press = [&] { action == "toggle" ? model->toggleDomesticPreset() : model->setPlatform(action); };
        std::optional<HeldWorkers> bodies;
        if (heldBeforeSent) {
            bodies.emplace();
            service.scriptOnce(imagePath, imageReply(dataUrl("made")));
        } else {
            service.scriptOnce(imagePath, heldImage("made"));
        }
        service.script(imagePath, imageReply(dataUrl("more")));
        wholeSet ? model->mainImages()->generateAll() : model->mainImages()->generateOne(2);
        if (heldBeforeSent) {
            QVERIFY(traffic.waitQuiet());
            QCOMPARE(imageRequests().size(), 0);
        } else {
            QTRY_COMPARE(imageRequests().size(), 1);
        }
        if (leftAndBack) {
            model->loadProduct(row("B"));
            model->loadProduct(row("A"));
        }

        press();
        QCOMPARE(model->platform(), QStringLiteral("taobao"));
        QCOMPARE(model->shopPreset(), QStringLiteral("lunebo"));
        QCOMPARE(model->toast(), toast);
        QVERIFY(questions.asked.isEmpty());
        model->setPlatform(QStringLiteral("pdd"));
        QCOMPARE(model->platform(), QStringLiteral("pdd"));

        if (bodies)
            bodies->release();
        service.releaseHeld();
        // A product left and opened again no longer shows the run: its shot
        // is awaited where it lands.
        QTRY_VERIFY(!model->runs()->generating());
        const int shot = wholeSet ? 0 : 2;
        QTRY_COMPARE(model->product()->generatedSource(shot), dataUrl("made"));
        QCOMPARE(model->mainImages()->shots().at(shot).sub,
                 wholeSet ? QStringLiteral("搜索点击首图") : QStringLiteral("核心卖点图"));
        QCOMPARE(model->product()->generated().size(), wholeSet ? 5 : 1);

        press();
        QCOMPARE(questions.asked.size(), 1);
        QVERIFY(model->product()->generated().isEmpty());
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

    // A product not in the list is asked about before anything of it stops,
    // naming the shot still out: a cancel leaves its whole-set run going;
    // going on stops the run, and the shot out then has no product to land
    // in, which its toast says.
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
        QCOMPARE(questions.asked.first().text,
                 QStringLiteral("「宝宝游戏围栏 婴儿爬行护栏」不在选品表中，打开其他商品会丢弃它的素材。1 "
                                "张主图正在生成，生成后也会丢弃。"));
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
        QCOMPARE(model->toast(),
                 QStringLiteral("已生成 搜索点击首图，但「宝宝游戏围栏 婴儿爬行护栏」不在选品表中，这张主图未保留 · "
                                "整套主图已停止：已完成 0/5 张"));
    }

    // While a collection is out no run that spends points starts, whichever
    // tool's: what it made would be for a product about to be replaced (its
    // prompt naming that product, its picture that product's), land among
    // results the collection empties, or, opening a row, be filed under the
    // row while made of the product left. The press says why and asks
    // nothing of the service; once the collection is in, the same press runs.
    void noPaidRunStartsWhileACollectionIsOut_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("path"); // where its request goes
        QTest::addColumn<bool>("openingARow"); // else a pasted link is collected
        const struct
        {
            const char *name;
            const char *run;
            QString path;
        } runs[] = {
            {"one main image", "one", imagePath},  {"whole set", "all", imagePath},
            {"SKU white image", "sku", imagePath}, {"detail plan", "plan", textPath},
            {"detail set", "detail", imagePath},   {"poster", "poster", imagePath},
            {"Chinese copy", "copy", textPath},    {"English copy", "copyEn", textPath},
            {"video", "video", videoPath},         {"video batch", "videoBatch", videoPath},
        };
        for (const auto &each : runs) {
            QTest::addRow("%s", each.name) << each.run << each.path << false;
            QTest::addRow("%s, row being opened", each.name) << each.run << each.path << true;
        }
    }
    void noPaidRunStartsWhileACollectionIsOut()
    {
        QFETCH(QString, run);
        QFETCH(QString, path);
        QFETCH(bool, openingARow);
        const QString link = QStringLiteral("https://detail.1688.com/offer/1.html");
        const QString collectApi = QStringLiteral("/collect/product-link");
        StandInService::Reply collected =
            StandInService::Reply::json(200, {{"product", QJsonObject{{"title", "新商品"}}}});
        collected.held = true;
        service.scriptApi(collectApi, collected);
        service.script(imagePath, imageReply(dataUrl("made")));
        service.script(videoPath, RunReplies::videoAccepted());
        service.script(videoStatusPath, RunReplies::videoStatus("succeeded", "https://v.example.com/made.mp4"));
        AnsweringQuestions questions(true); // the photo open is in no row
        auto model = readyModel();
        // A row of the batch with a picture of its own and nothing to collect.
        ProductRow pictured = row("R");
        pictured.image = dataUrl("row");
        model->productList()->reset({row("B", link), pictured});
        const auto start = [&] {
            model->sku()->setSkuSelected(dataUrl("sku"));
            press(*model, run);
        };
        const auto underWay = [&] {
            return model->runs()->generating() || model->detail()->detailPlanBusy() || model->copy()->copyBusy()
                || model->copy()->copyEnBusy() || model->video()->videoGenBusy() || model->video()->batchBusy();
        };
        if (openingARow) {
            model->loadProduct(row("B", link));
            // Photos uploaded for the row while it is being collected.
            model->product()->setUploaded({dataUrl("photo-b")});
        } else {
            model->setLinkInput(link);
            model->collect();
        }
        QVERIFY(model->collecting());
        QTRY_COMPARE(service.heldCount(), 1);
        model->setToast(QString());

        start();
        QCOMPARE(model->toast(), QStringLiteral("正在采集商品，请稍候再生成"));
        QVERIFY(!underWay());
        QVERIFY(TestSupport::waitForWorkers());
        for (const QString &paid : {imagePath, textPath, videoPath})
            QCOMPARE(traffic.made(paid.toUtf8()), 0);

        service.releaseHeld();
        QTRY_VERIFY(!model->collecting());
        QCOMPARE(model->toast(), QStringLiteral("已采集：新商品（1 张素材）"));
        // The batch collects a row not yet opened anew.
        collected.held = false;
        service.scriptApi(collectApi, collected);
        start();
        QVERIFY(underWay());
        QTRY_VERIFY(traffic.made(path.toUtf8()) > 0);
        QTRY_VERIFY(!underWay());
    }

    // A run pressed before a collection begins, and still waiting for work of
    // its own when it goes out (its photo checked, its first frame drawn, its
    // SKU picture downloaded, its body made), sends nothing once that work is
    // done: what it made would be for a product being replaced, or land among
    // results the collection empties. No request reaches a paid endpoint, no
    // point is spent, no toast says "已生成", and the collection's question
    // names none of them as being made: only what was sent is out. A run whose
    // work ends while that question is up waits for the answer: "继续采集"
    // drops it, "取消" sends it.
    void runNotYetSentWhenACollectionBeginsSendsNothing_data()
    {
        QTest::addColumn<QString>("run");
        // What holds the run at its last wait before sending: "workers" (the
        // photo check's, the frame's and the body's thread pools), "download"
        // (the SKU picture at the stand-in), "body" (the body's pool alone,
        // once the photos are checked).
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("onARow"); // the product open is a row of the list, else in no row
        QTest::addColumn<bool>("whileAsked"); // let go while the question is up, else once the collection is out
        QTest::addColumn<bool>("goOn"); // the question's answer
        // Let go only once the collection is in: the till finds no collection
        // out, and refuses by the run's own look at what its result is for.
        QTest::addColumn<bool>("landed");
        QTest::newRow("one main image, product in no row") << "one"
                                                           << "workers" << false << false << true << false;
        QTest::newRow("one main image, row") << "one"
                                             << "workers" << true << false << true << false;
        QTest::newRow("whole set") << "all"
                                   << "workers" << false << false << true << false;
        QTest::newRow("whole set, row") << "all"
                                        << "workers" << true << false << true << false;
        QTest::newRow("poster") << "poster"
                                << "workers" << false << false << true << false;
        QTest::newRow("video") << "video"
                               << "workers" << false << false << true << false;
        // Held at the body alone, the photos checked and the frame drawn before
        // the collection begins: a till looked at before the body is made
        // would have let the run through.
        QTest::newRow("one main image, body being made") << "one"
                                                         << "body" << false << false << true << false;
        QTest::newRow("whole set, body being made") << "all"
                                                    << "body" << true << false << true << false;
        QTest::newRow("poster, body being made") << "poster"
                                                 << "body" << false << false << true << false;
        QTest::newRow("SKU white image of a link") << "sku"
                                                   << "download" << false << false << true << false;
        QTest::newRow("SKU white image of a link, row") << "sku"
                                                        << "download" << true << false << true << false;
        QTest::newRow("detail set, planned in the run") << "detail"
                                                        << "workers" << false << false << true << false;
        QTest::newRow("detail set, module's body being made") << "detailModule"
                                                              << "body" << false << false << true << false;
        QTest::newRow("one main image, checked while asked, 继续采集") << "one"
                                                                       << "workers" << false << true << true << false;
        QTest::newRow("one main image, checked while asked, 取消") << "one"
                                                                   << "workers" << false << true << false << false;
        QTest::newRow("poster, checked while asked, 继续采集") << "poster"
                                                               << "workers" << false << true << true << false;
        // The SKU pictures replaced, and the product the frame was drawn of.
        QTest::newRow("SKU white image, body being made, let go once collected")
            << "sku"
            << "body" << false << false << true << true;
        QTest::newRow("video, let go once collected") << "video"
                                                      << "workers" << false << false << true << true;
    }
    void runNotYetSentWhenACollectionBeginsSendsNothing()
    {
        QFETCH(QString, run);
        QFETCH(QString, held);
        QFETCH(bool, onARow);
        QFETCH(bool, whileAsked);
        QFETCH(bool, goOn);
        QFETCH(bool, landed);
        const QString link = QStringLiteral("https://detail.1688.com/offer/1.html");
        StandInService::Reply collected =
            StandInService::Reply::json(200, {{"product", QJsonObject{{"title", "新商品"}}}});
        collected.held = !landed;
        service.scriptApi(QStringLiteral("/collect/product-link"), collected);
        StandInService::Reply skuPicture = StandInService::Reply::file(TestPictures::pngBytes(64, 64), "image/png");
        skuPicture.held = held == QLatin1String("download");
        service.script(QStringLiteral("/files/sku.png"), skuPicture);
        // Signed in to the stand-in's own account: its paid endpoints, which
        // nothing scripts here, spend its points.
        const QJsonObject login = QCoro::waitFor(BackendClient().loginPassword(
            QString::fromLatin1(FakeService::demoPhone), QString::fromLatin1(FakeService::demoPassword)));
        Fixture::signIn(login.value("token").toString());
        const auto points = [] {
            return QCoro::waitFor(Fixture::session()->client()->me()).value("user").toObject().value("points").toInt();
        };
        const int pointsBefore = points();
        QVERIFY(pointsBefore > 0);
        AnsweringQuestions questions(goOn);
        auto model = newModel();
        if (onARow) {
            model->productList()->reset({row("A")});
            model->loadProduct(row("A"));
        }
        model->product()->setUploaded({dataUrl("photo")});
        model->sku()->setSkuSelected(service.url(QStringLiteral("/files/sku.png")));
        if (run == QLatin1String("detailModule")) {
            for (const DetailModule &module : DetailTool::detailModules())
                model->detail()->setDetailPlanText(module.key, QStringLiteral("要点"));
        }
        model->setLinkInput(link);
        QStringList toasts;
        RunReplies::record(*model, &WorkbenchModel::toastChanged, "toast", toasts);
        service.clearRequests();
        traffic.clear();

        std::optional<HeldWorkers> bodies(std::in_place);
        std::optional<HeldWorkers> checks;
        std::optional<HeldWorkers> frames;
        if (held == QLatin1String("workers")) {
            checks.emplace(PictureDecoder::pool());
            frames.emplace(VideoTool::framePool());
        } else if (held == QLatin1String("download")) {
            bodies.reset();
        }
        press(*model, run);
        if (held == QLatin1String("download"))
            QTRY_COMPARE(service.heldCount(), 1);
        if (run == QLatin1String("detailModule"))
            QTRY_COMPARE(model->detail()->detailQueue().first().status, QStringLiteral("running"));
        if (held == QLatin1String("body") && run != QLatin1String("detailModule")) {
            // The photo check and the frame were handed their pools at the
            // press; once those are idle their results are posted, and taking
            // them brings the run to its body, which waits.
            QTRY_VERIFY(PictureDecoder::pool()->activeThreadCount() == 0
                        && VideoTool::framePool()->activeThreadCount() == 0);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(),
                     QThreadPool::globalInstance()->maxThreadCount());
        }
        const auto paidRequests = [&] {
            return sent(imagePath).size() + sent(textPath).size() + sent(videoPath).size();
        };
        const auto letGo = [&] {
            checks.reset();
            frames.reset();
            bodies.reset();
            if (held == QLatin1String("download"))
                service.releaseHeld(1);
        };
        // Once let go, the run goes through what is left of its work and
        // comes to its till: it sends, or is refused there and says so (a set
        // marks the item it was making stopped).
        const auto atTheTill = [&] {
            if (paidRequests() > 0)
                return true;
            if (run == QLatin1String("all"))
                return model->mainImages()->genQueue().first().status == QLatin1String("stopped");
            if (run == QLatin1String("detailModule"))
                return model->detail()->detailQueue().first().status == QLatin1String("stopped");
            if (run == QLatin1String("detail"))
                return TestSupport::waitForWorkers();
            return std::any_of(toasts.cbegin(), toasts.cend(),
                               [](const QString &toast) { return toast.contains(QStringLiteral("未生成")); });
        };
        if (whileAsked) {
            // While the box is up the event loop runs: the photo is checked
            // and the body made, each worker's result coming back in turn.
            questions.meanwhile = [&] {
                letGo();
                for (int stage = 0; stage < 3; ++stage)
                    QVERIFY(TestSupport::waitForWorkers());
            };
        }
        model->collect();
        if (whileAsked)
            QCOMPARE(questions.asked.size(), 1);
        if (!goOn) {
            // Kept: the run goes on as pressed, and sends.
            QVERIFY(!model->collecting());
            QTRY_COMPARE(sent(imagePath).size(), 1);
            return;
        }
        if (landed) {
            QTRY_VERIFY(!model->collecting());
            letGo();
            QTRY_VERIFY(atTheTill());
            QCOMPARE(paidRequests(), 0);
        } else {
            QVERIFY(model->collecting());
            QTRY_COMPARE(service.heldCount(), held == QLatin1String("download") && !whileAsked ? 2 : 1);
            if (!whileAsked)
                letGo();
            QTRY_VERIFY(atTheTill());
            QCOMPARE(paidRequests(), 0);
            QVERIFY(model->collecting());
        }

        service.releaseHeld();
        QTRY_VERIFY(!model->collecting());
        QVERIFY(traffic.waitQuiet());
        QVERIFY(TestSupport::waitForWorkers());
        QCOMPARE(paidRequests(), 0);
        QCOMPARE(points(), pointsBefore);
        for (const Questions::Request &question : std::as_const(questions.asked))
            QVERIFY2(!question.text.contains(QStringLiteral("正在生成")), qPrintable(question.text));
        for (const QString &toast : std::as_const(toasts))
            QVERIFY2(!toast.contains(QStringLiteral("已生成")), qPrintable(toast));
        QVERIFY(!model->runs()->generating());
        QVERIFY(!model->video()->videoGenBusy());
    }

    // A shot whose product has gone while its photo was checked, with no
    // collection at all (a product in no row left for a row of the list, the
    // question answered "继续打开"), sends nothing at its till: its picture
    // would have no place. The toast says the product was replaced and that
    // nothing was spent.
    void shotWhoseProductIsGoneIsNotSent()
    {
        AnsweringQuestions questions(true);
        auto model = readyModel();
        model->productList()->reset({row("A")});
        QStringList toasts;
        RunReplies::record(*model, &WorkbenchModel::toastChanged, "toast", toasts);
        service.clearRequests();
        std::optional<HeldWorkers> checks(std::in_place, PictureDecoder::pool());
        model->mainImages()->generateOne(0);
        QVERIFY(model->runs()->generating());
        model->loadProduct(row("A"));
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(model->currentOfferId(), QStringLiteral("A"));
        checks.reset();
        QTRY_VERIFY(std::any_of(toasts.cbegin(), toasts.cend(),
                                [](const QString &toast) { return toast.contains(QStringLiteral("未扣点数")); })
                    || !imageRequests().isEmpty());
        QVERIFY(TestSupport::waitForWorkers());
        QVERIFY(traffic.waitQuiet());
        QCOMPARE(imageRequests().size(), 0);
    }

    // While an image is being made no other image run starts, nor a text run
    // beside it: a press of any of their buttons (the copy's, the detail
    // plan's among them, which stay enabled) says why, naming what is being
    // made where it is known, and asks nothing of the service.
    void pressWhileAnImageIsMadeSaysWhy_data()
    {
        QTest::addColumn<QString>("underWay");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("toast");
        const QString mainImage = QStringLiteral("主图正在生成，请等生成完成后再试");
        for (const char *press : {"copy", "copyEn", "plan", "one", "all", "sku", "poster", "detail"})
            QTest::addRow("main image under way, %s", press) << "one" << press << mainImage;
        QTest::newRow("whole set under way, copy") << "all"
                                                   << "copy" << mainImage;
        QTest::newRow("detail set under way, plan") << "detail"
                                                    << "plan"
                                                    << "详情页正在生成，请等生成完成后再试";
        QTest::newRow("detail set under way, English copy") << "detail"
                                                            << "copyEn"
                                                            << "详情页正在生成，请等生成完成后再试";
        QTest::newRow("poster under way, copy") << "poster"
                                                << "copy"
                                                << "图片正在生成，请等生成完成后再试";
        QTest::newRow("SKU white image under way, plan") << "sku"
                                                         << "plan"
                                                         << "图片正在生成，请等生成完成后再试";
    }
    void pressWhileAnImageIsMadeSaysWhy()
    {
        QFETCH(QString, underWay);
        QFETCH(QString, pressed);
        QFETCH(QString, toast);
        service.scriptOnce(imagePath, heldImage("made"));
        service.script(imagePath, imageReply(dataUrl("more")));
        auto model = readyModel();
        model->sku()->setSkuSelected(dataUrl("sku"));
        for (const DetailModule &module : DetailTool::detailModules())
            model->detail()->setDetailPlanText(module.key, QStringLiteral("要点"));
        press(*model, underWay);
        QTRY_COMPARE(service.heldCount(), 1);
        QVERIFY(model->runs()->generating());
        model->setToast(QString());
        press(*model, pressed);
        QCOMPARE(model->toast(), toast);
        QVERIFY(!model->copy()->copyBusy());
        QVERIFY(!model->copy()->copyEnBusy());
        QVERIFY(!model->detail()->detailPlanBusy());
        // Only the run under way asked anything, once it is done too.
        service.releaseHeld();
        QTRY_VERIFY(!model->runs()->generating());
        QVERIFY(traffic.waitQuiet());
        QCOMPARE(imageRequests().size(),
                 underWay == QLatin1String("all")          ? 5
                     : underWay == QLatin1String("detail") ? 5
                                                           : 1);
        QCOMPARE(sent(textPath).size(), 0);
    }

    // A pasted link's collection over a product in no row replaces it
    // (asked first, as it holds a photo, naming the shot out): a shot made
    // for the product as it was has no place, and its toast says so. Over a
    // row of the list it leaves the row in the list, as opening another row
    // does: the shot lands in the row's kept state. Either way a whole-set
    // run made for the product stops as the collection goes out, and the new
    // product can generate at once.
    void collectionAndALateShot_data()
    {
        QTest::addColumn<bool>("onARow");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("question"); // empty: none is asked
        QTest::addColumn<QString>("toast"); // once the shot is in
        const QString replaced =
            QStringLiteral("「宝宝游戏围栏 婴儿爬行护栏」不在选品表中，采集新商品会替换它的素材和文案。"
                           "1 张主图正在生成，生成后也会丢弃。");
        const QString notKept =
            QStringLiteral("已生成 搜索点击首图，但「宝宝游戏围栏 婴儿爬行护栏」已被新采集的商品替换，这张主图未保留");
        QTest::newRow("one shot, product in no row") << false << false << replaced << notKept;
        QTest::newRow("whole set, product in no row")
            << false << true << replaced << notKept + QStringLiteral(" · 整套主图已停止：已完成 0/5 张");
        QTest::newRow("one shot, row") << true << false << ""
                                       << "已生成 搜索点击首图，已存回「A」";
        QTest::newRow("whole set, row") << true << true << ""
                                        << "已生成 搜索点击首图，已存回「A」 · 整套主图已停止：已完成 1/5 张";
    }
    void collectionAndALateShot()
    {
        QFETCH(bool, onARow);
        QFETCH(bool, all);
        QFETCH(QString, question);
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
        QCOMPARE(questions.asked.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty())
            QCOMPARE(questions.asked.first().text, question);
        // Stopped as the collection goes out: nothing more is asked for
        // while it is out.
        QVERIFY(model->collecting());
        QVERIFY(!model->runs()->generating());
        if (all) {
            QCOMPARE(model->toast(), QStringLiteral("正在采集商品，请稍候… · 整套主图已停止：已完成 0/5 张"));
            QCOMPARE(model->mainImages()->genQueue().at(1).status, QStringLiteral("stopped"));
        }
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
};

MAVELO_TEST_MAIN(TestPageMainImageRuns)
#include "tst_pagemainimageruns.moc"
