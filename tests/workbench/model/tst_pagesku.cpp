#include "PageBench.h"
#include "RunReplies.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace Fixture;

using RunReplies::imagePath;
using RunReplies::row;
using RunReplies::textPath;

// SKU pictures and late results as the page holds them: where late results
// land once another product is open, the pictures' product, and a white image
// a collection leaves no place; against the stand-in service (the SKU tool on
// its own: sku/tst_skutool).
class TestPageSku : public PageTest
{
    Q_OBJECT

private slots:
    // Results that arrive after another product was opened: the poster, the
    // English copy and the SKU image belong to no product and land whatever
    // product is open; the Chinese copy lands in the saved state of the
    // product it was written for.
    void lateResultsLandWhereTheyBelong()
    {
        auto model = newModel();
        model->productList()->reset({row("A"), row("B")});
        model->loadProduct(row("A"));
        model->product()->setUploaded({dataUrl("p")});
        model->sku()->setSkuSelected(dataUrl("sku"));
        // Every answer is held until the other product is open.
        StandInService::Reply lateImage = imageReply(dataUrl("late"));
        lateImage.held = true;
        service.script(imagePath, lateImage);
        StandInService::Reply lateText =
            StandInService::Reply::json(200, {{"text", R"({"mainTitle":"迟到","title":"Late"})"}});
        lateText.held = true;
        service.script(textPath, lateText);

        model->poster()->generatePoster();
        QTRY_COMPARE(sent(imagePath).size(), 1);
        model->loadProduct(row("B"));
        service.releaseHeld();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->poster()->posterImage(), dataUrl("late"));
        QCOMPARE(model->toast(), QStringLiteral("活动海报已生成"));
        QCOMPARE(model->runs()->genProgress(), 100.0);

        model->copy()->generateCopy();
        model->copy()->generateCopyEn();
        model->sku()->generateSkuWhite();
        QTRY_COMPARE(sent(imagePath).size() + sent(textPath).size(), 4);
        model->loadProduct(row("A"));
        service.releaseHeld();
        QTRY_VERIFY(!model->runs()->generating() && !model->copy()->copyBusy() && !model->copy()->copyEnBusy());
        QCOMPARE(model->sku()->skuGeneratedSource(dataUrl("sku")), dataUrl("late"));
        QCOMPARE(model->sku()->skuViewMode(), QStringLiteral("compare"));
        QCOMPARE(model->copy()->copyEnText(), QStringLiteral("Late"));
        QVERIFY(model->product()->title() != QStringLiteral("迟到"));
        QTRY_COMPARE(savedDraft().value("snapshots").toObject().value("B").toObject().value("title").toString(),
                     QStringLiteral("迟到"));
        model->loadProduct(row("B"));
        QCOMPARE(model->product()->title(), QStringLiteral("迟到"));
    }

    // A collection empties the SKU results: a white image still out for a
    // picture of the product before has no place. The press asks first,
    // naming it, and when it comes its toast says it was not kept.
    void skuImageAfterACollectionHasNoPlace()
    {
        AnsweringQuestions questions(true);
        auto model = newModel();
        model->sku()->setSkuSelected(dataUrl("sku"));
        model->setLinkInput(QStringLiteral("https://detail.1688.com/offer/2.html"));
        StandInService::Reply lateImage = imageReply(dataUrl("late"));
        lateImage.held = true; // until the collection is in
        service.script(imagePath, lateImage);
        service.scriptApi(QStringLiteral("/collect/product-link"),
                          StandInService::Reply::json(200, {{"product", QJsonObject{{"title", "新商品"}}}}));
        model->sku()->generateSkuWhite();
        QTRY_COMPARE(sent(imagePath).size(), 1);
        model->collect();
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(questions.asked.first().text,
                 QStringLiteral("采集新商品会替换 SKU 图和详情图。1 张 SKU 白底图正在生成，生成后也会丢弃。"));
        QCOMPARE(questions.asked.first().goOnLabel, QStringLiteral("继续采集"));
        QTRY_VERIFY(!model->collecting());
        QCOMPARE(model->toast(), QStringLiteral("已采集：新商品（0 张素材）"));
        service.releaseHeld();
        QTRY_VERIFY(!model->runs()->generating());
        QVERIFY(model->sku()->skuGenerated().isEmpty());
        QCOMPARE(model->runs()->genProgress(), 0.0);
        QCOMPARE(model->toast(), QStringLiteral("白底 SKU 图已生成，但 SKU 图已随新采集的商品更换，这张白底图未保留"));
    }

    // The SKU pictures (and the collected detail images) stay when another
    // product is opened: they say whose they are, and the white images are
    // exported under that product's name whichever product is open. Back on
    // their product, the line goes.
    void picturesKeepTheirProduct()
    {
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        service.script(QStringLiteral("/files/sku1.png"),
                       StandInService::Reply::file(pictureBytes("PNG"), "image/png"));
        service.script(QStringLiteral("/files/sku2.png"),
                       StandInService::Reply::file(pictureBytes("PNG"), "image/png"));
        service.script(QStringLiteral("/files/d.png"), StandInService::Reply::file(pictureBytes("JPEG"), "image/jpeg"));
        const auto collected = [&](const char *title, const char *sku) {
            return StandInService::Reply::json(
                200,
                {{"product",
                  QJsonObject{{"title", title},
                              {"skuImages", QJsonArray{service.url(QString::fromLatin1(sku))}},
                              {"detailImages", QJsonArray{service.url(QStringLiteral("/files/d.png"))}}}}});
        };
        const QString collectPath = QStringLiteral("/mavelo-api/collect/product-link");
        service.scriptOnce(collectPath, collected("红色儿童遮阳帽 夏季防晒款", "/files/sku1.png"));
        service.scriptOnce(collectPath, collected("蓝色成人遮阳帽 夏季防晒款", "/files/sku2.png"));
        auto model = newModel();
        ProductRow a = row("A");
        a.link = QStringLiteral("https://detail.1688.com/offer/1.html");
        ProductRow b = row("B");
        b.link = QStringLiteral("https://detail.1688.com/offer/2.html");
        model->productList()->reset({a, b});
        SkuTool &tool = *model->sku();
        QSignalSpy announced(&tool, &SkuTool::skuFromChanged);

        model->loadProduct(a);
        QTRY_VERIFY(!model->collecting());
        model->loadProduct(b);
        QTRY_VERIFY(!model->collecting());
        const QString skuOfB = service.url(QStringLiteral("/files/sku2.png"));
        QCOMPARE(tool.skuList(), QStringList{skuOfB});
        QCOMPARE(tool.skuFrom(), QString());
        QCOMPARE(model->detail()->detailSourceFrom(), QString());

        announced.clear();
        model->loadProduct(a);
        QCOMPARE(model->product()->productName(), QStringLiteral("红色儿童遮阳帽 夏季防晒款"));
        QCOMPARE(tool.skuList(), QStringList{skuOfB});
        QCOMPARE(tool.skuFrom(), QStringLiteral("来自「蓝色成人遮阳帽 夏季防晒款」"));
        QVERIFY(!announced.isEmpty());
        QCOMPARE(model->detail()->detailSourceFrom(), QStringLiteral("来自「蓝色成人遮阳帽 夏季防晒款」"));

        tool.setSkuGenerated({{skuOfB, GenImage(pictureDataUrl("PNG", "image/png"))}});
        dialogs.folderAnswers.enqueue(target.path());
        tool.exportSkuImages();
        QTRY_VERIFY(!desktop.folders.isEmpty());
        QCOMPARE(desktop.folders, QStringList{target.filePath(QStringLiteral("SKU白底_蓝色成人遮阳帽 夏季防晒款"))});

        model->loadProduct(b);
        QCOMPARE(tool.skuFrom(), QString());
        QCOMPARE(model->detail()->detailSourceFrom(), QString());
    }
};

MAVELO_TEST_MAIN(TestPageSku)
#include "tst_pagesku.moc"
