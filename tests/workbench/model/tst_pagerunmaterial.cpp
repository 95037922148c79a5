#include "HeldWorkers.h"
#include "PageBench.h"
#include "RunReplies.h"
#include "workbench/pictures/PictureDecoder.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <optional>

using namespace Fixture;
using RunReplies::imagePath;
using RunReplies::textPath;
using RunReplies::videoPath;
using RunReplies::videoStatusPath;

// What the paid runs send while the page shows material of another product
// than the one open: two products of the list collected one after the
// other, then the first opened again, which keeps the second's SKU pictures
// and detail images on show. A run either sends material of one product
// alone, or says why it cannot and sends nothing.
class TestPageRunMaterial : public PageTest
{
    Q_OBJECT

    // A collected product: its row, and what of it could reach a request.
    struct Product
    {
        QString offerId;
        QString name; // the ASCII start of each text marks it
        QString point;
        QColor colour; // its pictures' colours start here
        bool photos = true;
        QString plan; // a line of the plan the text service writes for it

        QString marker() const { return name.section(u' ', 0, 0); }
        QString picturePath(const char *kind) const
        {
            return QStringLiteral("/files/%1-%2.png").arg(offerId, QLatin1String(kind));
        }
        QByteArray pictureBytes(int shade) const
        {
            // 9:16, the video's aspect: its first frame goes as it is.
            return TestPictures::pngBytes(90, 160, colour.darker(100 + 20 * shade));
        }
        // The texts and pictures a request of this product would carry.
        QList<QByteArray> markers() const
        {
            QList<QByteArray> all{marker().toUtf8(), point.section(u' ', 0, 0).toUtf8(), plan.toUtf8()};
            for (int shade = 0; shade < 3; ++shade)
                all << pictureBytes(shade).toBase64();
            // A picture link that goes as it is.
            for (const char *kind : {"photo", "sku", "detail"})
                all << picturePath(kind).toUtf8();
            return all;
        }
        bool carriedBy(const StandInService::Request &request) const
        {
            const QList<QByteArray> all = markers();
            return std::any_of(all.cbegin(), all.cend(),
                               [&](const QByteArray &marker) { return request.body.contains(marker); });
        }
        ProductRow row() const
        {
            ProductRow product =
                RunReplies::row(offerId, QStringLiteral("https://detail.1688.com/offer/%1.html").arg(offerId));
            product.title = name;
            return product;
        }
    };

    const Product one{"01", "FIRSTGOOD 儿童遮阳帽", "ONEPOINT 透气网眼", Qt::red, true, "ONEPLAN"};
    const Product two{"02", "SECONDGOOD 成人遮阳帽", "TWOPOINT 折叠收纳", Qt::blue, true, "TWOPLAN"};

    // Serves `product`'s pictures, and queues its collection (answered when
    // released, with `collectionHeld`).
    void serve(const Product &product, bool skuHeld = false, bool collectionHeld = false)
    {
        StandInService::Reply sku = StandInService::Reply::file(product.pictureBytes(1), "image/png");
        sku.held = skuHeld;
        service.script(product.picturePath("photo"), StandInService::Reply::file(product.pictureBytes(0), "image/png"));
        service.script(product.picturePath("sku"), sku);
        service.script(product.picturePath("detail"),
                       StandInService::Reply::file(product.pictureBytes(2), "image/png"));
        QJsonObject collected{{"title", product.name},
                              {"points", QJsonArray{product.point}},
                              {"skuImages", QJsonArray{service.url(product.picturePath("sku"))}}};
        if (product.photos) {
            collected.insert("images", QJsonArray{service.url(product.picturePath("photo"))});
            collected.insert("detailImages", QJsonArray{service.url(product.picturePath("detail"))});
        }
        StandInService::Reply collection = StandInService::Reply::json(200, {{"product", collected}});
        collection.held = collectionHeld;
        service.scriptOnce(QStringLiteral("/mavelo-api/collect/product-link"), collection);
    }

    static bool underWay(WorkbenchModel &model)
    {
        return model.runs()->generating() || model.detail()->detailPlanBusy() || model.copy()->copyBusy()
            || model.copy()->copyEnBusy() || model.video()->videoGenBusy() || model.video()->batchBusy();
    }

    // A page with `first` and `second` in its list, each opened and
    // collected in turn: the second is open.
    std::unique_ptr<WorkbenchModel> collectedInTurn(const Product &first, const Product &second)
    {
        auto model = newModel();
        model->productList()->reset({first.row(), second.row()});
        model->loadProduct(first.row());
        if (!QTest::qWaitFor([&] { return !model->collecting(); }))
            return nullptr;
        model->loadProduct(second.row());
        if (!QTest::qWaitFor([&] { return !model->collecting(); }))
            return nullptr;
        return model;
    }

    QList<StandInService::Request> paidRequests() const { return sent(imagePath) + sent(textPath) + sent(videoPath); }

private slots:
    void cleanup() { service.releaseHeld(); }

    // Each run pressed on the first product after the second was opened and
    // the first opened again. "during": the second product is opened again
    // and the run pressed there, then the first opened while the run awaits
    // its SKU picture.
    void runsSendOneProductsMaterial_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<bool>("firstHasPhotos");
        QTest::addColumn<bool>("switchDuring");
        QTest::addColumn<QString>("refusal"); // empty: it is sent
        const QString skuRefusal = QStringLiteral(
            "SKU 图来自「SECONDGOOD 成人遮阳帽」，不是当前商品的；请先打开「SECONDGOOD 成人遮阳帽」再生成白底图");
        const QString noPicture = QStringLiteral("当前商品还没有主图，请先在别的页采集或导入商品");
        for (const char *run : {"one", "all", "plan", "detail", "poster", "copy", "copyEn", "video", "videoBatch"})
            QTest::addRow("%s", run) << QString::fromLatin1(run) << true << false << QString();
        QTest::addRow("sku") << "sku" << true << false << skuRefusal;
        QTest::addRow("sku, no photos") << "sku" << false << false << skuRefusal;
        QTest::addRow("video, no photos") << "video" << false << false << noPicture;
        QTest::addRow("videoBatch, no photos") << "videoBatch" << false << false << QString();
        QTest::addRow("sku, product switched during its download") << "sku" << true << true << QString();
    }
    void runsSendOneProductsMaterial()
    {
        QFETCH(QString, run);
        QFETCH(bool, firstHasPhotos);
        QFETCH(bool, switchDuring);
        QFETCH(QString, refusal);
        Product first = one;
        first.photos = firstHasPhotos;
        serve(first);
        serve(two, switchDuring);
        service.script(imagePath, imageReply(TestPictures::pictureUrl(90, 160, Qt::green)));
        service.script(textPath, textReply(QString::fromUtf8(R"({"modules":{"detailHero":"x"},"title":"T"})")));
        service.script(videoPath, RunReplies::videoAccepted());
        service.script(videoStatusPath, RunReplies::videoStatus("succeeded", "https://v.example.com/made.mp4"));

        auto model = collectedInTurn(first, two);
        QVERIFY(model);
        model->loadProduct(first.row());
        QVERIFY(!model->collecting());
        QCOMPARE(model->product()->productName(), first.name);
        QCOMPARE(model->sku()->skuFrom(), QStringLiteral("来自「SECONDGOOD 成人遮阳帽」"));
        QCOMPARE(model->detail()->detailSourceFrom(), QStringLiteral("来自「SECONDGOOD 成人遮阳帽」"));
        const Product &pressedOn = switchDuring ? two : first;
        if (switchDuring) {
            model->loadProduct(two.row());
            QCOMPARE(model->sku()->skuFrom(), QString());
        }
        model->setToast(QString());

        press(*model, run);
        if (switchDuring) {
            QTRY_COMPARE(service.heldCount(), 1);
            model->loadProduct(first.row());
            service.releaseHeld();
        }
        QTRY_VERIFY(!underWay(*model));
        const QList<StandInService::Request> requests = paidRequests();
        if (!refusal.isEmpty()) {
            QCOMPARE(model->toast(), refusal);
            QCOMPARE(requests.size(), 0);
            QVERIFY(model->sku()->skuGenerated().isEmpty());
            return;
        }
        QVERIFY(!requests.isEmpty());
        for (const StandInService::Request &request : requests) {
            const bool ofFirst = first.carriedBy(request);
            const bool ofSecond = two.carriedBy(request);
            QVERIFY2(!(ofFirst && ofSecond), request.path.constData());
            // A batch makes each row's video of that row's product; every
            // other run is the product it was pressed on.
            if (run == QLatin1String("videoBatch"))
                QVERIFY2(ofFirst || ofSecond, request.path.constData());
            else
                QVERIFY2(pressedOn.carriedBy(request), request.path.constData());
        }
    }

    // A row of the list opened without a link keeps showing the product
    // left, now under its own ID, and keeps it when it is left in turn. A
    // batch over the list, pressed on that row or after it was left, makes
    // the row's video of that material with that material's name: no
    // request names one product over another's picture.
    // With one of that material's names emptied first, the other names it,
    // as a single video of it is named: the short title (else the name) in
    // the prompt, the name (else the short title) in the history.
    void batchRowOpenedWithoutALinkIsOneProduct_data()
    {
        QTest::addColumn<bool>("rowLeft");
        QTest::addColumn<QString>("emptied"); // "title", "name" or neither
        QTest::newRow("pressed on the row") << false << QString();
        QTest::newRow("pressed after the row was left") << true << QString();
        QTest::newRow("short title emptied, pressed on the row") << false << QStringLiteral("title");
        QTest::newRow("name blanked, pressed after the row was left") << true << QStringLiteral("name");
    }
    void batchRowOpenedWithoutALinkIsOneProduct()
    {
        QFETCH(bool, rowLeft);
        QFETCH(QString, emptied);
        const Product third{"03", "THIRDGOOD 防晒冰袖", "THREEPOINT 冰丝", Qt::green, false, "THREEPLAN"};
        ProductRow thirdRow = third.row();
        thirdRow.link.clear();
        serve(one);
        serve(two);
        service.script(videoPath, RunReplies::videoAccepted());
        service.script(videoStatusPath, RunReplies::videoStatus("succeeded", "https://v.example.com/made.mp4"));

        auto model = collectedInTurn(one, two);
        QVERIFY(model);
        model->productList()->reset({one.row(), two.row(), thirdRow});
        model->loadProduct(thirdRow);
        QCOMPARE(model->toast(), QStringLiteral("该商品没有链接，无法采集"));
        QCOMPARE(model->currentOfferId(), third.offerId);
        QCOMPARE(model->product()->productName(), two.name);
        const QString shortTitle = model->product()->title();
        QVERIFY(!shortTitle.isEmpty());
        if (emptied == QLatin1String("title"))
            model->product()->setTitle(QString());
        if (emptied == QLatin1String("name"))
            model->product()->setProductName(QStringLiteral(" "));
        if (rowLeft)
            model->loadProduct(one.row());

        press(*model, QStringLiteral("videoBatch"));
        QTRY_VERIFY(!underWay(*model));
        const QList<StandInService::Request> videos = sent(videoPath);
        QCOMPARE(videos.size(), 3);
        for (const StandInService::Request &request : videos) {
            const int products =
                int(one.carriedBy(request)) + int(two.carriedBy(request)) + int(third.carriedBy(request));
            QVERIFY2(products == 1, qPrintable(request.json().value(QStringLiteral("prompt")).toString()));
        }
        // The third row's video is of the second product's picture, and
        // named after it in the history too.
        QVERIFY(two.carriedBy(videos.last()));
        const QString prompt = videos.last().json().value(QStringLiteral("prompt")).toString();
        const QString promptName = emptied == QLatin1String("title") ? two.name : shortTitle;
        QVERIFY2(prompt.contains(QStringLiteral("商品：") + promptName + QStringLiteral("。")), qPrintable(prompt));
        const QList<ProductVideo> history = model->video()->videoHistory();
        QCOMPARE(history.first().offerId, third.offerId);
        QCOMPARE(history.first().name, emptied == QLatin1String("name") ? shortTitle : two.name);
    }

    // The open row's collection goes out while a batch is under way: when
    // the batch comes to that row, the workbench still shows the product
    // left (its photos already gone). The row's video is made of its own
    // product, collected anew by the batch, not of what the workbench holds.
    void batchRowWhoseCollectionIsOutIsCollectedAnew()
    {
        serve(one);
        serve(two, false, true); // the page's collection of the second row, held
        serve(two); // the batch's own collection of it
        StandInService::Reply firstAccepted = RunReplies::videoAccepted();
        firstAccepted.held = true; // until the second row's collection is out
        service.scriptOnce(videoPath, firstAccepted);
        service.script(videoPath, RunReplies::videoAccepted());
        service.script(videoStatusPath, RunReplies::videoStatus("succeeded", "https://v.example.com/made.mp4"));
        auto model = newModel();
        model->productList()->reset({one.row(), two.row()});
        model->loadProduct(one.row());
        QTRY_VERIFY(!model->collecting());

        press(*model, QStringLiteral("videoBatch"));
        QTRY_COMPARE(service.heldCount(), 1);
        model->loadProduct(two.row());
        QTRY_COMPARE(service.heldCount(), 2);
        QVERIFY(model->collecting());
        service.releaseHeld(1);
        QTRY_VERIFY(!model->video()->batchBusy());
        QVERIFY(model->collecting());
        service.releaseHeld();
        QTRY_VERIFY(!model->collecting());

        const QList<StandInService::Request> videos = sent(videoPath);
        QCOMPARE(videos.size(), 2);
        QVERIFY(one.carriedBy(videos.first()) && !two.carriedBy(videos.first()));
        QVERIFY(two.carriedBy(videos.last()) && !one.carriedBy(videos.last()));
    }

    // A product collected without photos after another product's SKU
    // pictures were on show: its own first SKU picture is its video's first
    // frame, and the video carries that picture alone.
    void videoFrameIsTheOpenProductsOwnSkuPicture()
    {
        Product second = two;
        second.photos = false;
        serve(one);
        serve(second);
        service.script(videoPath, RunReplies::videoAccepted());
        service.script(videoStatusPath, RunReplies::videoStatus("succeeded", "https://v.example.com/made.mp4"));

        auto model = collectedInTurn(one, second);
        QVERIFY(model);
        QVERIFY(model->product()->photos().isEmpty());
        QCOMPARE(model->sku()->skuFrom(), QString());
        QCOMPARE(model->video()->videoFrame(), service.url(second.picturePath("sku")));

        press(*model, QStringLiteral("video"));
        QTRY_VERIFY(!underWay(*model));
        const QList<StandInService::Request> videos = sent(videoPath);
        QCOMPARE(videos.size(), 1);
        QVERIFY(videos.first().body.contains(second.pictureBytes(1).toBase64()));
        QVERIFY(!one.carriedBy(videos.first()));
    }

    // A white image pressed while the next row is collected says to wait
    // for the collection, as every paid press does then, and sends nothing:
    // the SKU pictures on show are the product left, which cannot be opened
    // meanwhile.
    void skuWhitePressedDuringACollectionSaysToWait()
    {
        serve(one);
        auto model = newModel();
        model->productList()->reset({one.row(), two.row()});
        model->loadProduct(one.row());
        QTRY_VERIFY(!model->collecting());
        StandInService::Reply collected =
            StandInService::Reply::json(200, {{"product", QJsonObject{{"title", two.name}}}});
        collected.held = true;
        service.scriptOnce(QStringLiteral("/mavelo-api/collect/product-link"), collected);
        model->loadProduct(two.row());
        QTRY_COMPARE(service.heldCount(), 1);
        QVERIFY(model->collecting());
        QVERIFY(!model->sku()->skuFrom().isEmpty());

        model->sku()->generateSkuWhite();
        QCOMPARE(model->toast(), QStringLiteral("正在采集商品，请稍候再生成"));
        service.releaseHeld();
        QTRY_VERIFY(!model->collecting());
        QVERIFY(paidRequests().isEmpty());
    }

    // A plan asked on the second product lands while a detail set of the
    // first is under way: while the set checks its photos, or while its own
    // plan is still out. The modules are made from the first product's plan,
    // never from the second's lines.
    void detailSetKeepsItsProductsPlan_data()
    {
        QTest::addColumn<bool>("duringCheck");
        QTest::newRow("while its own plan is out") << false;
        QTest::newRow("while its photos are checked") << true;
    }
    void detailSetKeepsItsProductsPlan()
    {
        QFETCH(bool, duringCheck);
        serve(one);
        serve(two);
        service.script(imagePath, imageReply(TestPictures::pictureUrl(90, 160, Qt::green)));
        const auto planOf = [](const Product &product) {
            QJsonObject modules;
            for (const char *key : {"detailHero", "detailSelling", "detailMaterial", "detailScene", "detailSize"})
                modules.insert(QLatin1String(key), product.plan + QLatin1Char(' ') + QLatin1String(key));
            StandInService::Reply reply = textReply(
                QString::fromUtf8(QJsonDocument(QJsonObject{{"modules", modules}}).toJson(QJsonDocument::Compact)));
            reply.held = true;
            return reply;
        };
        service.scriptOnce(textPath, planOf(two));
        service.scriptOnce(textPath, planOf(one));

        auto model = collectedInTurn(one, two);
        QVERIFY(model);
        model->detail()->planDetail();
        QTRY_COMPARE(service.heldCount(), 1);
        model->loadProduct(one.row());
        std::optional<HeldWorkers> checks;
        if (duringCheck)
            checks.emplace(PictureDecoder::pool());
        model->detail()->generateDetailSet();
        if (duringCheck) {
            service.releaseHeld(1);
            QTRY_COMPARE(model->detail()->detailPlanFrom(), QStringLiteral("来自「SECONDGOOD 成人遮阳帽」"));
            checks->release();
            QTRY_COMPARE(service.heldCount(), 1);
        } else {
            QTRY_COMPARE(service.heldCount(), 2);
            service.releaseHeld(1);
            QTRY_COMPARE(model->detail()->detailPlanFrom(), QStringLiteral("来自「SECONDGOOD 成人遮阳帽」"));
        }
        service.releaseHeld();
        QTRY_VERIFY(!underWay(*model));

        const QList<StandInService::Request> images = sent(imagePath);
        QCOMPARE(images.size(), 5);
        for (const StandInService::Request &request : images) {
            QVERIFY(one.carriedBy(request));
            QVERIFY(request.body.contains(one.plan.toUtf8()));
            QVERIFY(!two.carriedBy(request));
        }
    }
};

MAVELO_TEST_MAIN(TestPageRunMaterial)
#include "tst_pagerunmaterial.moc"
