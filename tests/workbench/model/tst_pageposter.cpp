#include "HeldWorkers.h"
#include "AnsweringDialogs.h"
#include "AnsweringQuestions.h"
#include "PageBench.h"
#include "RecordingDesktop.h"
#include "RunReplies.h"

#include <QTemporaryDir>

using Fixture::fileBytes;
using Fixture::imageReply;
using Fixture::pictureBytes;
using RunReplies::imagePath;
using RunReplies::textPath;

// The poster as the page holds it: it stays when another product of the list
// is opened, and stays the poster of the product it was made for; against the
// stand-in service (the poster tool on its own: poster/tst_postertool).
class TestPagePoster : public PageTest
{
    Q_OBJECT

private slots:
    // A fresh page opens with a product of its own, named before any change:
    // a poster made for it is exported under that name.
    void freshPagesPosterIsNamedAfterItsProduct()
    {
        AnsweringDialogs dialogs; // cancels
        auto model = newModel();
        model->poster()->setPosterImage(TestPictures::dataUrl(pictureBytes("PNG"), "image/png"));
        model->poster()->exportPoster();
        QCOMPARE(dialogs.saveRequests.size(), 1);
        QCOMPARE(model->product()->productName(), QStringLiteral("宝宝游戏围栏 婴儿爬行护栏"));
        QCOMPARE(dialogs.saveRequests.first().suggestedName, QStringLiteral("活动海报_宝宝游戏围栏 婴儿爬行护栏.png"));
    }

    // Row 2's poster, then row 3 opened from the state kept for it: the
    // poster page still shows row 2's poster and says so, and its export is
    // named after row 2 and holds that poster. Back on row 2, the line goes.
    void posterKeepsItsProductAcrossRows()
    {
        QTemporaryDir target;
        AnsweringDialogs dialogs;
        RecordingDesktop desktop;
        auto model = newModel();
        model->productList()->reset({ProductRow{QStringLiteral("1"), QStringLiteral("甲")},
                                     ProductRow{QStringLiteral("2"), QStringLiteral("乙")},
                                     ProductRow{QStringLiteral("3"), QStringLiteral("丙")}});
        const auto rowAt = [&model](int index) { return model->productList()->at(index); };
        // Rows without links: each product's name is typed.
        model->loadProduct(rowAt(2));
        model->product()->setProductName(QStringLiteral("丙商品"));
        model->loadProduct(rowAt(1));
        model->product()->setProductName(QStringLiteral("乙商品 加厚款"));
        model->product()->setUploaded({Fixture::dataUrl("p")});
        const QByteArray posterOfRow2 = pictureBytes("PNG", Qt::darkGreen);
        service.script(imagePath, imageReply(TestPictures::dataUrl(posterOfRow2, "image/png")));
        model->poster()->generatePoster();
        QTRY_VERIFY(!model->runs()->generating());
        const QString poster = model->poster()->posterImage();
        QVERIFY(!poster.isEmpty());
        QCOMPARE(model->poster()->posterFrom(), QString());

        model->loadProduct(rowAt(2));
        QCOMPARE(model->product()->productName(), QStringLiteral("丙商品"));
        QCOMPARE(model->poster()->posterImage(), poster);
        QCOMPARE(model->poster()->posterFrom(), QStringLiteral("来自「乙商品 加厚款」"));
        const QString path = target.filePath(QStringLiteral("poster.png"));
        dialogs.saveAnswers.enqueue(path);
        model->poster()->exportPoster();
        QTRY_COMPARE(model->toast(), QStringLiteral("海报已导出"));
        QCOMPARE(dialogs.saveRequests.last().suggestedName, QStringLiteral("活动海报_乙商品 加厚款.png"));
        QCOMPARE(fileBytes(path), posterOfRow2);

        model->loadProduct(rowAt(1));
        QCOMPARE(model->poster()->posterFrom(), QString());
    }

    // Another row opened while the poster's photo is being checked: the
    // poster is asked with the texts and photo of the row it was pressed on,
    // and says it is that row's.
    void posterPressedBeforeASwitchIsAllOfItsProduct()
    {
        auto model = newModel();
        model->productList()->reset({ProductRow{QStringLiteral("1"), QStringLiteral("甲")},
                                     ProductRow{QStringLiteral("2"), QStringLiteral("乙")}});
        model->loadProduct(model->productList()->at(1));
        model->product()->setProductName(QStringLiteral("乙商品"));
        model->product()->setUploaded({Fixture::dataUrl("photo-b")});
        model->loadProduct(model->productList()->at(0));
        model->product()->setProductName(QStringLiteral("甲商品"));
        model->product()->setUploaded({Fixture::dataUrl("photo-a")});
        service.script(imagePath, imageReply(TestPictures::dataUrl(pictureBytes("PNG"), "image/png")));
        HeldWorkers held;
        model->poster()->generatePoster();
        model->loadProduct(model->productList()->at(1));
        QCOMPARE(model->product()->productName(), QStringLiteral("乙商品"));
        held.release();

        QTRY_VERIFY(!model->runs()->generating());
        const QList<StandInService::Request> asked = sent(imagePath);
        QCOMPARE(asked.size(), 1);
        const QJsonObject body = asked.first().json();
        QCOMPARE(body.value("productName").toString(), QStringLiteral("甲商品"));
        QCOMPARE(body.value("referenceImage").toString(), Fixture::dataUrl("photo-a"));
        QVERIFY(!model->poster()->posterImage().isEmpty());
        QCOMPARE(model->poster()->posterFrom(), QStringLiteral("来自「甲商品」"));
    }

    // A pasted link's product collected with no row open, its poster and
    // English copy made, then another pasted link's product collected in its
    // place ("继续采集"): both products have the empty offer ID, yet the
    // poster and the English copy stay the first product's, made before the
    // collection or landing after it. They say so, the poster is exported
    // under that product's name, and the new product's text file leaves the
    // English copy out, which goes into a file of its own named after its product.
    void posterAndEnglishCopyKeepTheirProductAcrossACollection_data()
    {
        QTest::addColumn<bool>("outWhileCollected");
        QTest::newRow("made before the collection") << false;
        QTest::newRow("out while the collection was applied") << true;
    }
    void posterAndEnglishCopyKeepTheirProductAcrossACollection()
    {
        QFETCH(bool, outWhileCollected);
        QTemporaryDir target;
        AnsweringDialogs dialogs;
        AnsweringQuestions questions(true); // the first product has a photo: "继续采集"
        RecordingDesktop desktop;
        service.script(QStringLiteral("/files/a.png"), StandInService::Reply::file(pictureBytes("PNG"), "image/png"));
        const auto collected = [&](const char *title) {
            return StandInService::Reply::json(
                200, {{"product", QJsonObject{{"title", title}, {"images", QJsonArray{service.url("/files/a.png")}}}}});
        };
        auto model = newModel();
        const auto collect = [&](const char *title, const QString &link) {
            service.scriptApi(QStringLiteral("/collect/product-link"), collected(title));
            model->setLinkInput(link);
            model->collect();
            QTRY_VERIFY(!model->collecting());
            QCOMPARE(model->toast(),
                     QStringLiteral("已采集：") + QString::fromUtf8(title) + QStringLiteral("（1 张素材）"));
        };
        collect("甲 遮阳帽", QStringLiteral("https://detail.1688.com/offer/1.html"));
        QCOMPARE(model->currentOfferId(), QString());

        const QByteArray posterOfA = pictureBytes("PNG", Qt::darkGreen);
        StandInService::Reply poster = imageReply(TestPictures::dataUrl(posterOfA, "image/png"));
        poster.held = outWhileCollected;
        service.script(imagePath, poster);
        StandInService::Reply english = StandInService::Reply::json(200, {{"text", R"({"title":"Straw Hat"})"}});
        english.held = outWhileCollected;
        service.script(textPath, english);
        // The copy first: neither copy starts while an image is being made.
        model->copy()->generateCopyEn();
        model->poster()->generatePoster();
        if (outWhileCollected) {
            QTRY_COMPARE(service.heldCount(), 2);
        } else {
            QTRY_VERIFY(!model->runs()->generating() && !model->copy()->copyEnBusy());
            QCOMPARE(model->poster()->posterFrom(), QString());
            QCOMPARE(model->copy()->copyEnFrom(), QString());
        }

        collect("乙 围栏", QStringLiteral("https://detail.1688.com/offer/2.html"));
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(model->currentOfferId(), QString());
        if (outWhileCollected) {
            service.releaseHeld();
            QTRY_VERIFY(!model->runs()->generating() && !model->copy()->copyEnBusy());
        }
        QVERIFY(!model->poster()->posterImage().isEmpty());
        QCOMPARE(model->copy()->copyEnText(), QStringLiteral("Straw Hat"));
        QCOMPARE(model->poster()->posterFrom(), QStringLiteral("来自「甲 遮阳帽」"));
        QCOMPARE(model->copy()->copyEnFrom(), QStringLiteral("来自「甲 遮阳帽」"));

        const QString posterPath = target.filePath(QStringLiteral("poster.png"));
        dialogs.saveAnswers.enqueue(posterPath);
        model->poster()->exportPoster();
        QTRY_COMPARE(model->toast(), QStringLiteral("海报已导出"));
        QCOMPARE(dialogs.saveRequests.last().suggestedName, QStringLiteral("活动海报_甲 遮阳帽.png"));
        QCOMPARE(fileBytes(posterPath), posterOfA);

        const QString copyPath = target.filePath(QStringLiteral("copy.txt"));
        dialogs.saveAnswers.enqueue(copyPath);
        model->copy()->exportCopyDoc();
        QTRY_COMPARE(model->toast(),
                     QStringLiteral("文案已导出 · 英文文案来自「甲 遮阳帽」，已另存为「跨境英文文案_甲 遮阳帽.txt」"));
        QCOMPARE(dialogs.saveRequests.last().suggestedName, QStringLiteral("标题卖点_乙 围栏.txt"));
        QVERIFY(fileBytes(copyPath).startsWith(QStringLiteral("【搜索标题】\n乙 围栏\n").toUtf8()));
        QVERIFY(!fileBytes(copyPath).contains("Straw Hat"));
        QVERIFY(!fileBytes(copyPath).contains(QStringLiteral("【跨境英文文案】").toUtf8()));
        QVERIFY(fileBytes(target.filePath(QStringLiteral("跨境英文文案_甲 遮阳帽.txt"))).contains("Straw Hat"));
    }
};

MAVELO_TEST_MAIN(TestPagePoster)
#include "tst_pageposter.moc"
