#include "AnsweringDialogs.h"
#include "HeldWorkers.h"
#include "SourcePicture.h"
#include "TestPictures.h"
#include "PageBench.h"
#include "RunReplies.h"
#include "workbench/model/WorkbenchModel.h"

using Fixture::imageReply;
using Fixture::textReply;
using RunReplies::imagePath;
using RunReplies::textPath;
using TestPictures::pictureUrl;

// The detail set as the page holds it: results that keep their product while
// the seller opens another, a set stopped by leaving its product or by a
// collection, and tiles a newer run leaves no place; against the stand-in
// service (the detail tool on its own: detail/tst_detailtool).
class TestPageDetail : public PageTest
{
    Q_OBJECT

public:
    // Only the replies a test scripts.
    TestPageDetail() { bench.scriptedOnly = true; }

private:
    // A model with one photo, the reference of every module.
    std::unique_ptr<WorkbenchModel> makeModel()
    {
        auto model = newModel();
        model->product()->setUploaded({pictureUrl(30, 40, Qt::gray)});
        return model;
    }

private slots:
    // Leaving the product stops its detail run at once: the product opened
    // next can generate at once, the modules not yet made read "stopped", and
    // the module out then still lands, with the long image made of the tiles.
    void leavingTheProductStopsTheSet()
    {
        auto model = makeModel();
        model->productList()->reset({ProductRow{QStringLiteral("A"), QStringLiteral("甲")},
                                     ProductRow{QStringLiteral("B"), QStringLiteral("乙")}});
        AnsweringQuestions questions(true); // the photos open before A are in no list
        model->loadProduct(model->productList()->at(0));
        service.scriptApi(QStringLiteral("/ai/text"), textReply("{}"));
        service.scriptOnce(imagePath, imageReply(pictureUrl(30, 40, Qt::red)));
        StandInService::Reply out = imageReply(pictureUrl(30, 40, Qt::blue));
        out.held = true; // until the product is left
        service.scriptOnce(imagePath, out);
        model->detail()->generateDetailSet();
        QTRY_COMPARE(sent(imagePath).size(), 2);
        model->loadProduct(model->productList()->at(1));

        QVERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), QStringLiteral("该商品没有链接，无法采集 · 详情页已停止：已完成 1/5 张"));
        QStringList statuses;
        for (const DetailQueueItem &item : model->detail()->detailQueue())
            statuses << item.status;
        QCOMPARE(statuses, (QStringList{"done", "running", "stopped", "stopped", "stopped"}));

        service.releaseHeld();
        QTRY_COMPARE(model->detail()->detailQueue().at(1).status, QStringLiteral("done"));
        QCOMPARE(model->detail()->detailGen().size(), 2);
        QTRY_VERIFY(!model->detail()->detailLongImage().isEmpty());
        const QImage long_ = sourcePicture(model->detail()->detailLongImage());
        QCOMPARE(long_.pixelColor(400, 10), QColor(Qt::red));
        QCOMPARE(long_.pixelColor(400, long_.height() - 10), QColor(Qt::blue));
        QCOMPARE(sent(imagePath).size(), 2);
        QVERIFY(!model->toast().startsWith(QStringLiteral("详情页生成")));
    }

    // A set stopped while a module's request body is being made (its
    // product left for a row with nothing to collect: no collection at all)
    // sends nothing more: that module reads "stopped" and no image is asked
    // for.
    void setStoppedWhileAModuleIsMadeReadySendsNothing()
    {
        auto model = makeModel();
        model->productList()->reset({ProductRow{QStringLiteral("A"), QStringLiteral("甲")},
                                     ProductRow{QStringLiteral("B"), QStringLiteral("乙")}});
        AnsweringQuestions questions(true); // the photos open before A are in no list
        model->loadProduct(model->productList()->at(0));
        // Planned already: the set's first request is its first module's.
        for (const DetailModule &module : DetailTool::detailModules())
            model->detail()->setDetailPlanText(module.key, QStringLiteral("要点"));
        service.script(imagePath, imageReply(pictureUrl(30, 40, Qt::red)));
        std::optional<HeldWorkers> bodies(std::in_place);
        model->detail()->generateDetailSet();
        QTRY_COMPARE(model->detail()->detailQueue().first().status, QStringLiteral("running"));
        model->loadProduct(model->productList()->at(1));
        QVERIFY(!model->runs()->generating());
        QVERIFY(!model->collecting());

        bodies.reset();
        QTRY_COMPARE(model->detail()->detailQueue().first().status, QStringLiteral("stopped"));
        QVERIFY(TestSupport::waitForWorkers());
        QVERIFY(traffic.waitQuiet());
        QVERIFY(sent(imagePath).isEmpty());
    }

    // A collection empties the detail results: pressing "采集" while the set
    // runs asks first, naming the module made and the one still out; going
    // on stops the set as the collection goes out, and the module that comes
    // after the collection has emptied the results says it was not kept.
    void collectionWithAModuleOut()
    {
        auto model = makeModel();
        AnsweringQuestions questions(true);
        service.scriptApi(QStringLiteral("/ai/text"), textReply("{}"));
        service.scriptApi(QStringLiteral("/collect/product-link"),
                          StandInService::Reply::json(200, {{"product", QJsonObject{{"title", "新商品"}}}}));
        service.scriptOnce(imagePath, imageReply(pictureUrl(30, 40, Qt::red)));
        StandInService::Reply out = imageReply(pictureUrl(30, 40, Qt::blue));
        out.held = true; // until the collection is in
        service.scriptOnce(imagePath, out);
        model->detail()->generateDetailSet();
        QTRY_COMPARE(sent(imagePath).size(), 2);
        QTRY_COMPARE(model->detail()->detailGen().size(), 1);
        model->setLinkInput(QStringLiteral("https://detail.1688.com/offer/1.html"));
        model->collect();
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(questions.asked.first().text,
                 QStringLiteral("「宝宝游戏围栏 婴儿爬行护栏」不在选品表中，采集新商品会替换它的素材和文案，并丢弃 1 "
                                "张详情图，可先导出。1 张详情图正在生成，生成后也会丢弃。"));
        QVERIFY(model->collecting());
        QVERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), QStringLiteral("正在采集商品，请稍候… · 详情页已停止：已完成 1/5 张"));
        QTRY_VERIFY(!model->collecting());
        QVERIFY(model->detail()->detailGen().isEmpty());

        service.releaseHeld();
        const QString module = DetailTool::detailModules().at(1).title;
        QTRY_COMPARE(model->toast(),
                     QStringLiteral("已生成详情图「") + module
                         + QStringLiteral("」，但详情页已随新采集的商品清空，这张详情图未保留"));
        QVERIFY(model->detail()->detailGen().isEmpty());
        QVERIFY(model->detail()->detailLongImage().isEmpty());
        QCOMPARE(sent(imagePath).size(), 2);
    }

    // A newer detail run empties the detail results: a tile of the stopped
    // run that comes after that has no place in it.
    void newerRunLeavesStoppedTilesNoPlace()
    {
        auto model = makeModel();
        AnsweringQuestions questions(true); // the photos open before A are in no list
        model->loadProduct(ProductRow{QStringLiteral("A")});
        service.scriptApi(QStringLiteral("/ai/text"), textReply("{}"));
        // The stopped run's answer, asked for first, and the newer run's
        // first are held until both are out: the stopped run's answer comes
        // first, while the newer run waits for its own.
        StandInService::Reply old = imageReply(pictureUrl(30, 40, Qt::blue));
        old.held = true;
        service.scriptOnce(imagePath, old);
        StandInService::Reply freshFirst = imageReply(pictureUrl(30, 40, Qt::red));
        freshFirst.held = true;
        service.scriptOnce(imagePath, freshFirst);
        service.script(imagePath, imageReply(pictureUrl(30, 40, Qt::red)));
        QStringList toasts;
        RunReplies::record(*model, &WorkbenchModel::toastChanged, "toast", toasts);
        model->detail()->generateDetailSet();
        QTRY_COMPARE(sent(imagePath).size(), 1);
        model->loadProduct(ProductRow{QStringLiteral("B")});
        model->detail()->generateDetailSet();
        QVERIFY(model->runs()->generating());
        QTRY_COMPARE(service.heldCount(), 2);
        service.releaseHeld(1);
        QTRY_VERIFY(bench.traffic.cameBack(imagePath.toUtf8(), 0));
        service.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!model->runs()->generating(), 20000);
        QCOMPARE(sent(imagePath).size(), 6);
        QCOMPARE(model->toast(), QStringLiteral("详情页生成完成：5/5 张"));
        QCOMPARE(model->detail()->detailGen().size(), 5);
        for (const DetailTile &tile : model->detail()->detailGen())
            QCOMPARE(sourcePicture(tile.src).pixelColor(0, 0), QColor(Qt::red));
        // The stopped run's module was made and paid for: not kept, and said.
        const QString notKept = QStringLiteral("已生成详情图「") + DetailTool::detailModules().first().title
            + QStringLiteral("」，但详情页已重新生成，这张详情图未保留");
        QVERIFY2(toasts.contains(notKept), qPrintable(toasts.join(u'\n')));
    }
    // The results stay when another product is opened: they say whose they
    // are, and the long image is exported under that product's name as the
    // seller left it, whichever product is open. Back on it, the line goes.
    void resultsKeepTheirProduct()
    {
        RecordingDesktop desktop;
        AnsweringDialogs dialogs;
        auto model = makeModel();
        model->productList()->reset({ProductRow{QStringLiteral("A"), QStringLiteral("甲")},
                                     ProductRow{QStringLiteral("B"), QStringLiteral("乙")}});
        AnsweringQuestions questions(true); // the photos open before A are in no list
        // Rows without links: each product's name is typed.
        model->loadProduct(model->productList()->at(0));
        model->product()->setProductName(QStringLiteral("甲商品"));
        model->loadProduct(model->productList()->at(1));
        model->product()->setProductName(QStringLiteral("乙商品"));
        service.scriptApi(QStringLiteral("/ai/text"), textReply("{}"));
        service.script(imagePath, imageReply(pictureUrl(30, 40, Qt::red)));
        model->detail()->generateDetailSet();
        QTRY_VERIFY(!model->runs()->generating() && !model->detail()->detailLongImage().isEmpty());
        QCOMPARE(model->detail()->detailResultFrom(), QString());
        model->product()->setProductName(QStringLiteral("乙商品 加厚款"));

        model->loadProduct(model->productList()->at(0));
        QCOMPARE(model->product()->productName(), QStringLiteral("甲商品"));
        QCOMPARE(model->detail()->detailResultFrom(), QStringLiteral("来自「乙商品 加厚款」"));
        model->detail()->exportDetailLong(); // cancelled
        QCOMPARE(dialogs.saveRequests.last().suggestedName, QStringLiteral("详情长图_乙商品 加厚款.png"));

        model->loadProduct(model->productList()->at(1));
        QCOMPARE(model->detail()->detailResultFrom(), QString());
    }

    // A plan asked for one product that comes after another was opened stays
    // that product's: it says whose it is, and no set run of the open product
    // is made from it (nothing is asked of the service) until this product
    // is planned. Back on its own product the line goes.
    void planKeepsItsProduct()
    {
        auto model = makeModel();
        model->productList()->reset({ProductRow{QStringLiteral("A"), QStringLiteral("甲")},
                                     ProductRow{QStringLiteral("B"), QStringLiteral("乙")}});
        AnsweringQuestions questions(true); // the photos open before A are in no list
        model->loadProduct(model->productList()->at(0));
        model->product()->setProductName(QStringLiteral("甲商品"));
        model->product()->setUploaded({pictureUrl(30, 40, Qt::gray)});
        StandInService::Reply planA = textReply(R"({"modules":{"detailHero":"甲的首屏"}})");
        planA.held = true; // until B is open
        service.scriptOnce(textPath, planA);
        model->detail()->planDetail();
        QTRY_COMPARE(service.heldCount(), 1);
        model->loadProduct(model->productList()->at(1));
        model->product()->setProductName(QStringLiteral("乙商品"));
        model->product()->setUploaded({pictureUrl(30, 40, Qt::gray)});
        service.releaseHeld();
        QTRY_VERIFY(!model->detail()->detailPlanBusy());
        QCOMPARE(model->detail()->detailPlanText(QStringLiteral("detailHero")), QStringLiteral("甲的首屏"));
        QCOMPARE(model->detail()->detailPlanFrom(), QStringLiteral("来自「甲商品」"));

        model->detail()->generateDetailSet();
        QCOMPARE(model->toast(), QStringLiteral("当前规划来自「甲商品」，请先为本商品重新「AI 规划」再生成详情页"));
        QVERIFY(!model->runs()->generating());
        QVERIFY(model->detail()->detailQueue().isEmpty());
        QVERIFY(sent(imagePath).isEmpty());
        QCOMPARE(sent(textPath).size(), 1);

        model->loadProduct(model->productList()->at(0));
        QCOMPARE(model->detail()->detailPlanFrom(), QString());
        model->loadProduct(model->productList()->at(1));
        service.scriptOnce(textPath, textReply(R"({"modules":{"detailHero":"乙的首屏"}})"));
        model->detail()->planDetail();
        QTRY_VERIFY(!model->detail()->detailPlanBusy());
        QCOMPARE(model->detail()->detailPlanText(QStringLiteral("detailHero")), QStringLiteral("乙的首屏"));
        QCOMPARE(model->detail()->detailPlanFrom(), QString());
    }
};

MAVELO_TEST_MAIN(TestPageDetail)
#include "tst_pagedetail.moc"
