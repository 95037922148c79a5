#include "BrokenPhotos.h"
#include "HeldWorkers.h"
#include "TestSupport.h"
#include "TestPictures.h"
#include "RecordingDesktop.h"
#include "WorkbenchFixture.h"

#include "workbench/mainimages/MainImageTool.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/text/CollectedText.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <optional>

using namespace Fixture;

namespace {

const QString collectPath = QStringLiteral("/mavelo-api/collect/product-link");

QString dataOf(const QByteArray &bytes)
{
    return TestPictures::dataUrl(bytes);
}

// A small PNG that names itself.
QByteArray named(const char *name)
{
    return QByteArray::fromBase64(dataUrl(QString::fromLatin1(name)).section(u',', 1).toLatin1());
}

}

// Product-link collection against the stand-in service.
class TestCollection : public QObject
{
    Q_OBJECT

private:
    StandInService service;
    // Every question of a collection is answered here, "继续采集" unless a
    // test says otherwise.
    AnsweringQuestions questions{true};

private slots:
    void initTestCase()
    {
        QVERIFY(service.startAsServiceRoot());
        for (const char *name : {"p1", "p2", "p3", "s1"})
            service.script(QStringLiteral("/files/%1.png").arg(QLatin1String(name)),
                           StandInService::Reply::file(named(name), "image/png"));
    }

    void init()
    {
        TestSupport::wipeClientState();
        signIn();
        service.clearRequests();
        questions.goOn = true;
        questions.asked.clear();
    }

    void attributeLines_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<bool>("spec");
        QTest::newRow("full-width colon") << "材质：天然麦秆" << true;
        QTest::newRow("ascii colon") << "Size: L" << true;
        QTest::newRow("ten characters") << "一二三四五六七八九十：x" << true;
        QTest::newRow("eleven characters") << "一二三四五六七八九十一：x" << false;
        QTest::newRow("emoji counts once") << "👍👍👍👍👍👍👍👍👍👍:x" << true;
        QTest::newRow("colon first") << "：开头" << false;
        QTest::newRow("no colon") << "透气" << false;
    }
    void attributeLines()
    {
        QFETCH(QString, point);
        QFETCH(bool, spec);
        QCOMPARE(CollectedText::isAttributeLine(point), spec);
    }

    void shortTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bracket and variant") << "【新品】宝宝围栏，加厚款"
                                             << "宝宝围栏";
        QTest::newRow("square brackets, spaces") << "[包邮]  折叠\t草帽 / 男女"
                                                 << "折叠 草帽 ";
        QTest::newRow("cut to 16") << "一二三四五六七八九十一二三四五六七八"
                                   << "一二三四五六七八九十一二三四五六";
        QTest::newRow("separators only") << "，|/"
                                         << "，|/";
        QTest::newRow("nothing left") << "【全是括号】"
                                      << "采集商品";
    }
    void shortTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(CollectedText::shortTitle(title), expected);
    }

    void collectsAndAppliesAProduct()
    {
        const QString description = QString(50, QChar(u'述'));
        const QJsonObject product{
            {"title", "【新品】宝宝围栏，加厚款"},
            {"platform", "天猫"},
            {"description", "  " + description},
            {"imageUrl", service.url("/files/p1.png")},
            {"images",
             QJsonArray{service.url("/files/p1.png"), service.url("/files/p2.png"), service.url("/files/p3.png"),
                        service.url("/files/missing.png")}},
            {"detailImages", QJsonArray{service.url("/files/p2.png"), service.url("/files/missing.png")}},
            {"skuImages", QJsonArray{service.url("/files/s1.png"), "HTTP://upper/case.png"}},
            {"skuList",
             QJsonArray{QJsonObject{{"image", service.url("/files/s1.png")}, {"name", "红"}, {"price", 59.9}},
                        QJsonObject{{"image", QJsonObject{{"url", "//cdn/s2.png"}}}, {"price", "69"}},
                        QJsonObject{{"name", "no picture"}, {"price", 1}}}},
            {"points",
             QJsonArray{"材质：棉", QJsonObject{{"text", "柔软"}}, 5, "长度超过十个字的说明文字：值", "：冒号开头", "a",
                        "b", "c"}},
            {"brief", QJsonObject{{"category", "toys"}}},
            {"sourceVideo", " https://v/1.mp4 "},
        };
        service.script(collectPath, StandInService::Reply::json(200, {{"product", product}}));
        WorkbenchModel model(Fixture::session());
        model.assignPlatform(QStringLiteral("pdd"));
        model.product()->setLinkGroup(QStringLiteral("x"));
        model.product()->setGenerated({{0, GenImage(QStringLiteral("data:old"))}});
        model.detail()->setDetailLongImage(QStringLiteral("data:long"));
        model.setLinkInput(QStringLiteral(" \thttps://detail.tmall.com/item.htm?id=1 "));
        model.collect();
        QVERIFY(model.collecting());
        QCOMPARE(model.toast(), QStringLiteral("正在采集商品，请稍候…"));
        model.collect(); // a second press while the first runs
        QTRY_VERIFY(!model.collecting());

        const auto sent = service.requestsTo(collectPath.toUtf8());
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json(), (QJsonObject{{"url", "https://detail.tmall.com/item.htm?id=1"}}));
        QCOMPARE(model.toast(),
                 QStringLiteral("已采集：【新品】宝宝围栏，加厚款（3 张素材，图片「missing.png」无法下载，未采用）"));
        QCOMPARE(model.product()->productName(), QStringLiteral("【新品】宝宝围栏，加厚款"));
        QCOMPARE(model.product()->title(), QStringLiteral("宝宝围栏"));
        QCOMPARE(model.product()->subtitle(), QString(34, QChar(u'述')));
        QCOMPARE(model.product()->pointsText(), QStringLiteral("柔软\n长度超过十个字的说明文字：值\n：冒号开头\na\nb"));
        QCOMPARE(model.product()->proof(), QStringLiteral("材质：棉"));
        QCOMPARE(model.product()->category(), QStringLiteral("toys"));
        QCOMPARE(model.platform(), QStringLiteral("taobao"));
        QCOMPARE(model.product()->linkGroup(), QString());
        QCOMPARE(model.product()->uploaded(),
                 (QStringList{dataOf(named("p1")), dataOf(named("p2")), dataOf(named("p3"))}));
        QCOMPARE(model.product()->refIndex(), 0);
        QCOMPARE(model.product()->canvasMode(), QStringLiteral("material"));
        QCOMPARE(model.product()->productVideoUrl(), QStringLiteral("https://v/1.mp4"));
        QCOMPARE(model.sku()->skuList(), QStringList{service.url("/files/s1.png")});
        QCOMPARE(model.sku()->skuSelected(), service.url("/files/s1.png"));
        QCOMPARE(model.sku()->skuMeta().size(), 2);
        QCOMPARE(model.sku()->skuMeta().value(service.url("/files/s1.png")).price, QStringLiteral("59.9"));
        QCOMPARE(model.sku()->skuMeta().value(service.url("/files/s1.png")).name, QStringLiteral("红"));
        QCOMPARE(model.sku()->skuMeta().value("https://cdn/s2.png").price, QStringLiteral("69"));
        QCOMPARE(model.detail()->sourceDetailImages(), QStringList{dataOf(named("p2"))});
        QCOMPARE(model.detail()->detailViewMode(), QStringLiteral("material"));
        QCOMPARE(model.detail()->detailLongImage(), QString());
        QVERIFY(model.product()->generated().isEmpty());
        model.waitForDraftSaves();
        const QJsonObject saved = savedDraft().value("snapshots").toObject().value("__current__").toObject();
        QCOMPARE(saved.value("productName").toString(), QStringLiteral("【新品】宝宝围栏，加厚款"));
        QCOMPARE(saved.value("uploaded").toArray().size(), 3);
    }

    // Only pictures that decode whole within the bounds are material: an
    // HTML page answered 200, an error page, an empty body and a header
    // claiming a picture too large to show with nothing behind it are left
    // out, and so is a JPEG cut short (which Qt's reader would draw half
    // grey); the toast names each and counts what was kept.
    void keepsOnlyPictures()
    {
        service.script(QStringLiteral("/files/page.png"),
                       StandInService::Reply::raw(200, "<html><body>请登录</body></html>", "text/html"));
        service.script(QStringLiteral("/files/gone.png"),
                       StandInService::Reply::raw(404, "<html>404</html>", "image/png"));
        service.script(QStringLiteral("/files/empty.png"), StandInService::Reply::file(QByteArray(), "image/png"));
        service.script(QStringLiteral("/files/huge.png"),
                       StandInService::Reply::file(pngClaiming(20000, 20000), "image/png"));
        const QByteArray cut = TestPictures::cutAt(TestPictures::jpegBytes(TestPictures::photoLike(320, 240)), 60);
        QVERIFY(!QImage::fromData(cut).isNull());
        service.script(QStringLiteral("/files/cut.png"), StandInService::Reply::file(cut, "image/jpeg"));
        QJsonArray images;
        for (const char *name : {"page", "gone", "empty", "huge", "cut", "p1"})
            images.append(service.url(QStringLiteral("/files/%1.png").arg(QLatin1String(name))));
        service.script(
            collectPath,
            StandInService::Reply::json(
                200, {{"product", QJsonObject{{"title", "围栏"}, {"images", images}, {"detailImages", images}}}}));
        WorkbenchModel model(Fixture::session());
        model.setLinkInput(QStringLiteral("https://detail.tmall.com/item.htm?id=2"));
        model.collect();
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(model.toast(),
                 QStringLiteral("已采集：围栏（1 张素材，图片「page.png」「empty.png」等 4 张"
                                "无法读取（文件不完整或已损坏），未采用；图片「gone.png」无法下载，未采用）"));
        QCOMPARE(model.product()->uploaded(), QStringList{dataOf(named("p1"))});
        QCOMPARE(model.detail()->sourceDetailImages(), QStringList{dataOf(named("p1"))});
    }

    // Every reason a collection leaves photos out for is said in its toast,
    // naming one of them at least and counting the others ("等 N 张"); the
    // ones it keeps are counted. An animation of 170 frames of 1000 × 1000
    // is as large as one of its frames, and kept.
    void namesEveryPhotoLeftOut()
    {
        const QByteArray animation =
            BrokenPhotos::gifAnimation(QSize(1000, 1000), QList<QSize>(170, QSize(1000, 1000)));
        service.script(QStringLiteral("/files/moving.gif"), StandInService::Reply::file(animation, "image/gif"));
        const QByteArray bmp = TestPictures::encoded(TestPictures::photoLike(320, 240), "BMP");
        service.script(QStringLiteral("/files/cut.bmp"),
                       StandInService::Reply::file(BrokenPhotos::cutShort(bmp), "image/bmp"));
        service.script(QStringLiteral("/files/wide.png"),
                       StandInService::Reply::file(TestPictures::encoded(TestPictures::filled(9000, 10)), "image/png"));
        service.script(QStringLiteral("/files/gone.jpg"),
                       StandInService::Reply::raw(404, "<html>404</html>", "text/html"));
        const QJsonArray images{
            service.url(QStringLiteral("/files/moving.gif")), service.url(QStringLiteral("/files/cut.bmp")),
            QStringLiteral("data:image/png;base64,AAAA"),     service.url(QStringLiteral("/files/wide.png")),
            service.url(QStringLiteral("/files/gone.jpg")),   service.url(QStringLiteral("/files/p1.png"))};
        service.script(
            collectPath,
            StandInService::Reply::json(200, {{"product", QJsonObject{{"title", "围栏"}, {"images", images}}}}));
        WorkbenchModel model(Fixture::session());
        model.setLinkInput(QStringLiteral("https://detail.tmall.com/item.htm?id=4"));
        model.collect();
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(model.toast(),
                 QStringLiteral(
                     "已采集：围栏（2 张素材，图片「cut.bmp」等 2 张无法读取（文件不完整或已损坏），未采用；"
                     "图片「wide.png」尺寸过大，无法使用（最长边不超过 8192 像素、总像素不超过 4000 万），未采用；"
                     "图片「gone.jpg」无法下载，未采用）"));
        const QStringList uploaded = model.product()->uploaded();
        QCOMPARE(uploaded.size(), 2);
        QCOMPARE(QByteArray::fromBase64(uploaded.constFirst().section(u',', 1).toLatin1()), animation);
        QCOMPARE(uploaded.constLast(), dataOf(named("p1")));
    }

    // Downloading the photos is bounded twice: each photo by the image
    // deadline (a photo that trickles in or never answers is left out like
    // one that failed, and the next one is tried), and all of them together
    // by the collection's bound (the photo out when it passes and those not
    // yet asked for are left out). A photo held as a data URL needs no
    // download.
    void photoDownloadsAreBounded_data()
    {
        QTest::addColumn<int>("photoDeadlineMs");
        QTest::addColumn<int>("allPhotosBoundMs");
        QTest::addColumn<QStringList>("slowPaths"); // photos that do not come in time
        QTest::addColumn<int>("asked"); // of those, how many were asked for
        QTest::addColumn<QStringList>("uploaded");
        QTest::addColumn<QString>("leftOut"); // the photos the toast names as left out
        const int hour = 3600 * 1000;
        const QStringList held{dataOf(named("p1"))};
        QTest::newRow("a photo trickled past its deadline")
            << 200 << hour << QStringList{"/files/trickled.png"} << 1 << held << "「trickled.png」";
        QTest::newRow("photos that never answer") << 200 << hour << QStringList{"/files/hang1.png", "/files/hang2.png"}
                                                  << 2 << held << "「hang1.png」「hang2.png」";
        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            twelve << QStringLiteral("/files/hang%1.png").arg(i);
        // Twelve photos are all a record gives: the one held comes thirteenth,
        // and the photos of before stay. Those not asked for once the bound
        // passed are left out too, and counted.
        QTest::newRow("twelve photos that never answer") << hour << 300 << twelve << 1 << QStringList{"data:old"}
                                                         << "「hang1.png」「hang2.png」「hang3.png」等 12 张";
    }
    void photoDownloadsAreBounded()
    {
        QFETCH(int, photoDeadlineMs);
        QFETCH(int, allPhotosBoundMs);
        QFETCH(QStringList, slowPaths);
        QFETCH(int, asked);
        QFETCH(QStringList, uploaded);
        QFETCH(QString, leftOut);
        ServiceTransport::setImageDeadline(std::chrono::milliseconds(photoDeadlineMs));
        const auto restore = qScopeGuard([] { ServiceTransport::setImageDeadline(std::chrono::milliseconds(0)); });
        StandInService::Reply trickled = StandInService::Reply::file(named("slow"), "image/png");
        trickled.trickleMs = 50;
        service.script(QStringLiteral("/files/trickled.png"), trickled);
        QJsonArray images;
        for (const QString &path : slowPaths) {
            if (path.contains(QLatin1String("hang")))
                service.script(path, StandInService::Reply::hanging());
            images.append(service.url(path));
        }
        images.append(dataOf(named("p1")));
        service.script(
            collectPath,
            StandInService::Reply::json(200, {{"product", QJsonObject{{"title", "围栏"}, {"images", images}}}}));
        WorkbenchModel model(Fixture::session());
        model.product()->setUploaded({QStringLiteral("data:old")});
        model.setCollectionPhotosBound(std::chrono::milliseconds(allPhotosBoundMs));
        model.setLinkInput(QStringLiteral("https://detail.tmall.com/item.htm?id=3"));
        model.collect();
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(model.product()->uploaded(), uploaded);
        QCOMPARE(model.toast(), QStringLiteral("已采集：围栏（1 张素材，图片%1无法下载，未采用）").arg(leftOut));
        int requested = 0;
        for (const QString &path : slowPaths)
            requested += service.requestsTo(path.toUtf8()).size();
        QCOMPARE(requested, asked);
    }

    // What a collected product's texts become: control characters and
    // invisible format characters (a right-to-left override that turns the
    // text around) reach neither the fields nor the toast; a line break, a
    // tab, or a line or paragraph separator (U+2028, U+2029) inside a text of
    // one line stands as a space, and at an end it goes; the package folder
    // named after the product holds none of them.
    void collectedTextsAreCleaned_data()
    {
        QTest::addColumn<QJsonObject>("product");
        // name, title, subtitle, points, proof, category, SKU name, SKU price
        QTest::addColumn<QStringList>("texts");

        QTest::newRow("control and format characters") << QJsonObject{
            {"title", "\u202E围栏\u202C\n加厚款\u0007 "},
            {"description", "柔\u200B软\r\n透气"},
            {"points", QJsonArray{"材质\u2066：棉\u2069", "可\t折叠\u001B"}},
            {"brief", QJsonObject{{"category", "toys\u200F"}, {"copy", QJsonObject{{"title", "\u202D短标题"}}}}},
            {"skuList",
             QJsonArray{QJsonObject{{"image", "https://cdn/s1.png"}, {"name", "红\u202E色"}, {"price", "59\n"}}}},
        } << QStringList{"围栏 加厚款", "短标题", "柔软 透气", "可 折叠", "材质：棉", "toys", "红色", "59 "};
        QTest::newRow("line and paragraph separators") << QJsonObject{
            {"title", "宝宝\u2028围栏\u2029"},
            {"description", "柔软\u2029透气"},
            {"points", QJsonArray{"透气\u2028网布", "可\u2029折叠"}},
            {"brief", QJsonObject{{"category", "baby\u2028toys"}}},
            {"skuList",
             QJsonArray{QJsonObject{{"image", "https://cdn/s1.png"}, {"name", "红\u2029色"}, {"price", "59"}}}},
        } << QStringList{"宝宝 围栏",           "宝宝 围栏", "柔软 透气", "透气 网布\n可 折叠",
                         "透气 网布 · 可 折叠", "baby toys", "红 色",     "59"};
    }

    void collectedTextsAreCleaned()
    {
        QFETCH(QJsonObject, product);
        QFETCH(QStringList, texts);
        service.script(collectPath, StandInService::Reply::json(200, {{"product", product}}));
        WorkbenchModel model(Fixture::session());
        model.product()->setUploaded({QStringLiteral("data:old")});
        model.setLinkInput(QStringLiteral("https://x/1"));
        model.collect();
        QTRY_VERIFY(!model.collecting());
        const QString name = texts.at(0);
        QCOMPARE(model.product()->productName(), name);
        QCOMPARE(model.toast(), QStringLiteral("已采集：%1（1 张素材）").arg(name));
        QCOMPARE(model.product()->title(), texts.at(1));
        QCOMPARE(model.product()->subtitle(), texts.at(2));
        QCOMPARE(model.product()->pointsText(), texts.at(3));
        QCOMPARE(model.product()->proof(), texts.at(4));
        QCOMPARE(model.product()->category(), texts.at(5));
        QCOMPARE(model.sku()->skuMeta().value("https://cdn/s1.png").name, texts.at(6));
        QCOMPARE(model.sku()->skuMeta().value("https://cdn/s1.png").price, texts.at(7));

        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        model.product()->setGenerated({{0, GenImage(dataOf(named("p1")))}});
        dialogs.folderAnswers.enqueue(target.path());
        model.mainImages()->exportPackage();
        const QString folder = QStringLiteral("映岚主图_") + name;
        QTRY_COMPARE(model.toast(), QStringLiteral("已导出 1 张主图到「%1」").arg(folder));
        QCOMPARE(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{folder});
    }

    // A record with nothing usable still applies; photos of before stay.
    void emptyRecord()
    {
        service.script(collectPath, StandInService::Reply::json(200, {{"product", QJsonObject{}}}));
        WorkbenchModel model(Fixture::session());
        model.product()->setUploaded({QStringLiteral("data:old")});
        model.product()->setProof(QStringLiteral("旧"));
        model.setLinkInput(QStringLiteral("https://x/1"));
        model.collect();
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(model.product()->productName(), QStringLiteral("采集商品"));
        QCOMPARE(model.product()->title(), QStringLiteral("采集商品"));
        QCOMPARE(model.product()->subtitle(), QString());
        QCOMPARE(model.product()->proof(), QString());
        QCOMPARE(model.product()->pointsText(), QStringLiteral("透气网布\n加固连接\n可视陪伴"));
        QCOMPARE(model.product()->uploaded(), QStringList{"data:old"});
        QCOMPARE(model.detail()->detailViewMode(), QStringLiteral("result"));
        QCOMPARE(model.toast(), QStringLiteral("已采集：采集商品（1 张素材）"));
    }

    // The collected product's fields change as one: each is announced once,
    // when all are in, so whatever follows the product (the page's bindings,
    // the canvas) sees it whole, never the new name beside the old photos or
    // the new photos on the old canvas mode beside the old main images.
    void theProductChangesAsOne()
    {
        const QJsonObject product{
            {"title", "新品"},
            {"images", QJsonArray{service.url("/files/p1.png"), service.url("/files/p2.png")}},
        };
        service.script(collectPath, StandInService::Reply::json(200, {{"product", product}}));
        WorkbenchModel model(Fixture::session());
        WorkbenchProduct *open = model.product();
        open->setCanvasMode(QStringLiteral("result"));
        open->setGenerated({{0, GenImage(QStringLiteral("data:old"))}});
        QStringList seen;
        const auto follow = [&](void (WorkbenchProduct::*changed)(), const QString &field) {
            connect(open, changed, &model, [&seen, open, field] {
                seen << QStringLiteral("%1: %2, %3 photos, %4, %5 main images")
                            .arg(field, open->productName(), QString::number(open->photos().size()), open->canvasMode(),
                                 QString::number(open->generated().size()));
            });
        };
        follow(&WorkbenchProduct::productNameChanged, QStringLiteral("name"));
        follow(&WorkbenchProduct::uploadedChanged, QStringLiteral("photos"));
        follow(&WorkbenchProduct::generatedChanged, QStringLiteral("main images"));
        follow(&WorkbenchProduct::canvasModeChanged, QStringLiteral("canvas"));
        model.setLinkInput(QStringLiteral("https://x/1"));
        model.collect();
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("name: 新品, 2 photos, material, 0 main images"),
                              QStringLiteral("photos: 新品, 2 photos, material, 0 main images"),
                              QStringLiteral("main images: 新品, 2 photos, material, 0 main images"),
                              QStringLiteral("canvas: 新品, 2 photos, material, 0 main images")}));
    }

    // Opening a row changes the product as one, whether the row's kept state
    // comes back or the row is emptied to be collected: no announcement shows
    // the new photos beside the main images left, or the reverse.
    void openingARowChangesTheProductAsOne_data()
    {
        QTest::addColumn<bool>("kept"); // else the row is collected
        QTest::newRow("row kept") << true;
        QTest::newRow("row to collect") << false;
    }
    void openingARowChangesTheProductAsOne()
    {
        QFETCH(bool, kept);
        const ProductRow a{QStringLiteral("A"), QStringLiteral("甲"), QString()};
        const ProductRow b{QStringLiteral("B"), QStringLiteral("乙"),
                           QStringLiteral("https://detail.1688.com/offer/2.html")};
        const ProductRow c{QStringLiteral("C"), QStringLiteral("丙"), QString()};
        service.script(collectPath, StandInService::Reply::json(500, {{"error", "链接不支持"}}));
        WorkbenchModel model(Fixture::session());
        model.productList()->reset({a, b, c});
        questions.goOn = true;
        if (kept) {
            // A is left with no photos and no main images, and kept so.
            model.loadProduct(a);
            model.loadProduct(c);
        }
        WorkbenchProduct *open = model.product();
        open->setUploaded({dataOf(named("p1"))});
        open->setGenerated({{1, GenImage(QStringLiteral("data:g1"))}});
        QStringList seen;
        for (auto changed : {&WorkbenchProduct::uploadedChanged, &WorkbenchProduct::generatedChanged}) {
            connect(open, changed, &model, [&seen, open] {
                seen << QStringLiteral("%1 photos, %2 main images")
                            .arg(QString::number(open->photos().size()), QString::number(open->generated().size()));
            });
        }
        model.loadProduct(kept ? a : b);
        QCOMPARE(model.currentOfferId(), kept ? a.offerId : b.offerId);
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("0 photos, 0 main images"), QStringLiteral("0 photos, 0 main images")}));
        QTRY_VERIFY(!model.collecting());
    }

    // The product open is in no row of the list (a link collected, photos
    // uploaded before any product was opened): a pasted link's product takes
    // its place. While it holds photos or main images the seller is asked
    // first, naming it and what would go; a cancel sends nothing and changes
    // nothing, going on collects. With nothing made or uploaded it collects
    // at once.
    void replacingAProductInNoRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<QList<int>>("made");
        QTest::addColumn<QString>("question"); // empty: none is asked
        QTest::newRow("photos and main images")
            << "儿童遮阳帽 夏季" << QStringList{"data:p1", "data:p2"} << QList<int>{0, 1, 4}
            << "「儿童遮阳帽 夏季」不在选品表中，采集新商品会替换它的素材和文案，并丢弃它的 3 张主图，可先导出。";
        QTest::newRow("photos only") << "围栏" << QStringList{"data:p1"} << QList<int>{}
                                     << "「围栏」不在选品表中，采集新商品会替换它的素材和文案。";
        QTest::newRow("main images of a product without a name")
            << " \t" << QStringList{} << QList<int>{2}
            << "「商品」不在选品表中，采集新商品会替换它的文案，并丢弃它的 1 张主图，可先导出。";
        QTest::newRow("nothing made or uploaded") << "围栏" << QStringList{} << QList<int>{} << "";
    }
    void replacingAProductInNoRow()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, photos);
        QFETCH(QList<int>, made);
        QFETCH(QString, question);
        service.script(
            collectPath,
            StandInService::Reply::json(
                200,
                {{"product", QJsonObject{{"title", "新围栏"}, {"images", QJsonArray{service.url("/files/p3.png")}}}}}));
        const QString link = QStringLiteral("https://detail.tmall.com/item.htm?id=9");
        WorkbenchModel model(Fixture::session());
        fillProduct(*model.product(), name, photos, made);
        model.setToast(QStringLiteral("已生成 白底确认图"));
        model.setLinkInput(link);

        questions.goOn = false;
        model.collect();
        if (!question.isEmpty()) {
            QCOMPARE(questions.asked.size(), 1);
            QCOMPARE(questions.asked.first().text, question);
            QCOMPARE(questions.asked.first().goOnLabel, QStringLiteral("继续采集"));
            QCOMPARE(questions.asked.first().cancelLabel, QStringLiteral("取消"));
            // Cancelled: no collection started, the product is as it was.
            QVERIFY(!model.collecting());
            QCOMPARE(model.toast(), QStringLiteral("已生成 白底确认图"));
            QCOMPARE(model.product()->productName(), name);
            QCOMPARE(model.product()->uploaded(), photos);
            QCOMPARE(model.product()->generated().keys(), made);
            QCOMPARE(model.linkInput(), link);
            model.waitForDraftSaves();
            QVERIFY(!QFile::exists(draftPath()));

            questions.goOn = true;
            model.collect();
            QCOMPARE(questions.asked.size(), 2);
        } else {
            QVERIFY(questions.asked.isEmpty());
        }
        QVERIFY(model.collecting());
        QTRY_VERIFY(!model.collecting());
        // One request: the cancelled press sent none.
        const auto sent = service.requestsTo(collectPath.toUtf8());
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json(), (QJsonObject{{"url", link}}));
        QCOMPARE(model.toast(), QStringLiteral("已采集：新围栏（1 张素材）"));
        QCOMPARE(model.product()->productName(), QStringLiteral("新围栏"));
        QCOMPARE(model.product()->uploaded(), QStringList{dataOf(named("p3"))});
        QVERIFY(model.product()->generated().isEmpty());
        QCOMPARE(model.currentOfferId(), QString());
    }

    // A row of the list is open: a pasted link's product is in no row, so
    // the row keeps what was made for it under its own id, as when another
    // row is opened (nothing is lost, nothing asked), and no row is marked
    // open. The collected product is then in no row: leaving it for a row
    // asks. A row opened from the list collects its own link into itself.
    void pastedLinkLeavesTheOpenRowInTheList()
    {
        const auto product = [&](const char *title, const char *photo) {
            return StandInService::Reply::json(
                200,
                {{"product",
                  QJsonObject{{"title", title},
                              {"images",
                               QJsonArray{service.url(QStringLiteral("/files/%1.png").arg(QLatin1String(photo)))}}}}});
        };
        service.script(collectPath, product("粘贴的商品", "p2"));
        const ProductRow a{QStringLiteral("A"), QStringLiteral("甲")};
        const ProductRow b{QStringLiteral("B"), QStringLiteral("乙"),
                           QStringLiteral("https://detail.1688.com/offer/2.html")};
        WorkbenchModel model(Fixture::session());
        model.productList()->reset({a, b});
        model.loadProduct(a); // no link, no state kept: the workbench's state is A's now
        QCOMPARE(model.currentOfferId(), QStringLiteral("A"));
        model.product()->setProductName(QStringLiteral("甲的名字"));
        model.product()->setUploaded({dataOf(named("p1"))});
        model.product()->setGenerated({{0, GenImage(QStringLiteral("data:a0"))}});
        const QString link = QStringLiteral("https://detail.tmall.com/item.htm?id=7");
        model.setLinkInput(link);

        model.collect();
        QTRY_VERIFY(!model.collecting());
        QVERIFY(questions.asked.isEmpty());
        QCOMPARE(service.requestsTo(collectPath.toUtf8()).size(), 1);
        QCOMPARE(model.toast(), QStringLiteral("已采集：粘贴的商品（1 张素材）"));
        QCOMPARE(model.currentOfferId(), QString());
        QCOMPARE(model.product()->productName(), QStringLiteral("粘贴的商品"));
        QVERIFY(model.product()->generated().isEmpty());
        const WorkbenchSnapshot kept = model.snapshots().value(QStringLiteral("A"));
        QCOMPARE(kept.productName, QStringLiteral("甲的名字"));
        QCOMPARE(kept.uploaded, ImageSource::listOf({dataOf(named("p1"))}));
        QCOMPARE(kept.generated.value(0).src.toString(), QStringLiteral("data:a0"));
        model.waitForDraftSaves();
        const QJsonObject saved = savedDraft();
        QCOMPARE(saved.value("currentOfferId").toString(), QString());
        const QJsonObject snapshots = saved.value("snapshots").toObject();
        QCOMPARE(snapshots.value("A").toObject().value("productName").toString(), QStringLiteral("甲的名字"));
        QCOMPARE(snapshots.value("A").toObject().value("generated").toObject().keys(), QStringList{"0"});
        QCOMPARE(snapshots.value("__current__").toObject().value("productName").toString(),
                 QStringLiteral("粘贴的商品"));

        // B is opened from the list (the pasted product goes, asked first)
        // and collects its own link: it stays the row open.
        service.script(collectPath, product("乙的商品", "p3"));
        model.loadProduct(b);
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(questions.asked.first().goOnLabel, QStringLiteral("继续打开"));
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(service.requestsTo(collectPath.toUtf8()).size(), 2);
        QCOMPARE(model.currentOfferId(), QStringLiteral("B"));
        QCOMPARE(model.product()->productName(), QStringLiteral("乙的商品"));

        // Back on A, as it was left.
        model.loadProduct(a);
        QCOMPARE(model.currentOfferId(), QStringLiteral("A"));
        QCOMPARE(model.product()->productName(), QStringLiteral("甲的名字"));
        QCOMPARE(model.product()->generatedSource(0), QStringLiteral("data:a0"));
        QCOMPARE(model.snapshots().value(QStringLiteral("B")).productName, QStringLiteral("乙的商品"));
        QCOMPARE(questions.asked.size(), 1);
    }

    // A pasted link that is the open row's own (the row's link, or one the
    // service says is the row's offer) collects into the row: it stays the
    // row open, nothing of it is kept aside under its id as another
    // product's, and leaving it for another row asks nothing. Before, the
    // product became one of no row, and the next switch asked whether to
    // drop "「…」不在选品表中" though it was the row itself. What the row held
    // stays, nothing having been asked about it: its main images made, and
    // its photos after the ones collected (it lost both when first made so).
    void pastedLinkOfTheOpenRowCollectsIntoIt_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QJsonValue>("offerId"); // what the reply names, if anything
        const QString own = QStringLiteral("https://detail.1688.com/offer/602.html");
        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("the row's link") << own << none;
        QTest::newRow("another link to the row's offer")
            << QStringLiteral("https://detail.1688.com/offer/602.html?spm=a2615.7691456") << QJsonValue("602");
        QTest::newRow("the offer as a number")
            << QStringLiteral("https://m.1688.com/offer/602.html") << QJsonValue(602);
    }
    void pastedLinkOfTheOpenRowCollectsIntoIt()
    {
        QFETCH(QString, pasted);
        QFETCH(QJsonValue, offerId);
        const auto product = [&](const char *title, const char *photo, const QJsonValue &offer) {
            QJsonObject record{
                {"title", title},
                {"images", QJsonArray{service.url(QStringLiteral("/files/%1.png").arg(QLatin1String(photo)))}}};
            if (!offer.isUndefined())
                record.insert("offerId", offer);
            return StandInService::Reply::json(200, {{"product", record}});
        };
        const ProductRow first{QStringLiteral("601"), QStringLiteral("甲")};
        const ProductRow second{QStringLiteral("602"), QStringLiteral("乙"),
                                QStringLiteral("https://detail.1688.com/offer/602.html")};
        WorkbenchModel model(Fixture::session());
        model.productList()->reset({first, second});
        model.loadProduct(first); // no link, no state kept: the workbench's state is 601's now
        model.product()->setProductName(QStringLiteral("甲的名字"));
        service.script(collectPath, product("乙的商品", "p1", QJsonValue(QJsonValue::Undefined)));
        model.loadProduct(second);
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(model.currentOfferId(), QStringLiteral("602"));
        model.product()->setGenerated({{0, GenImage(QStringLiteral("data:b0"))}});

        service.script(collectPath, product("乙的商品（再采）", "p2", offerId));
        model.setLinkInput(pasted);
        model.collect();
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(service.requestsTo(collectPath.toUtf8()).size(), 2);
        QCOMPARE(model.toast(), QStringLiteral("已采集：乙的商品（再采）（2 张素材）"));
        QCOMPARE(model.currentOfferId(), QStringLiteral("602"));
        QCOMPARE(model.product()->productName(), QStringLiteral("乙的商品（再采）"));
        QCOMPARE(model.product()->uploaded(), (QStringList{dataOf(named("p2")), dataOf(named("p1"))}));
        // The main image made for the row is the same offer's: it stays.
        QCOMPARE(model.product()->generated().value(0).src, QStringLiteral("data:b0"));
        QVERIFY(!model.snapshots().contains(QStringLiteral("602")));
        model.waitForDraftSaves();
        QCOMPARE(savedDraft().value("currentOfferId").toString(), QStringLiteral("602"));

        // Leaving it asks nothing: it is the row, kept under its id.
        model.loadProduct(first);
        QVERIFY2(questions.asked.isEmpty(), qPrintable(questions.asked.value(0).text));
        QCOMPARE(model.product()->productName(), QStringLiteral("甲的名字"));
        model.loadProduct(second);
        QCOMPARE(model.currentOfferId(), QStringLiteral("602"));
        QCOMPARE(model.product()->productName(), QStringLiteral("乙的商品（再采）"));
        QCOMPARE(model.product()->uploaded(), (QStringList{dataOf(named("p2")), dataOf(named("p1"))}));
        QCOMPARE(model.product()->generated().value(0).src, QStringLiteral("data:b0"));
        QVERIFY(questions.asked.isEmpty());
    }

    // A row whose collection fails is not opened: the page goes back to the
    // row left, with its work, and the row can be opened again. Before, the
    // page stayed under the failed row's id showing the row left's name, a
    // second click on the row did nothing, and leaving it kept the row left's
    // name under the failed row.
    void aRowThatFailsToCollectIsNotOpened()
    {
        const ProductRow a{QStringLiteral("A"), QStringLiteral("甲")};
        const ProductRow b{QStringLiteral("B"), QStringLiteral("乙"),
                           QStringLiteral("https://detail.1688.com/offer/2.html")};
        WorkbenchModel model(Fixture::session());
        model.productList()->reset({a, b});
        model.loadProduct(a);
        model.product()->setProductName(QStringLiteral("甲的名字"));
        model.product()->setUploaded({dataOf(named("p1"))});
        model.product()->setGenerated({{0, GenImage(QStringLiteral("data:a0"))}});

        service.script(collectPath, StandInService::Reply::json(500, {{"error", "链接不支持"}}));
        model.loadProduct(b);
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(model.toast(), QStringLiteral("链接不支持"));
        QCOMPARE(model.currentOfferId(), QStringLiteral("A"));
        QCOMPARE(model.product()->productName(), QStringLiteral("甲的名字"));
        QCOMPARE(model.product()->uploaded(), QStringList{dataOf(named("p1"))});
        QCOMPARE(model.product()->generatedSource(0), QStringLiteral("data:a0"));
        QVERIFY(!model.snapshots().contains(QStringLiteral("B")));
        model.waitForDraftSaves();
        QCOMPARE(savedDraft().value("currentOfferId").toString(), QStringLiteral("A"));

        service.script(
            collectPath,
            StandInService::Reply::json(
                200,
                {{"product",
                  QJsonObject{{"title", "乙的商品"}, {"images", QJsonArray{service.url("/files/p2.png")}}}}}));
        model.loadProduct(b);
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(service.requestsTo(collectPath.toUtf8()).size(), 2);
        QCOMPARE(model.currentOfferId(), QStringLiteral("B"));
        QCOMPARE(model.product()->productName(), QStringLiteral("乙的商品"));
        QCOMPARE(model.snapshots().value(QStringLiteral("A")).productName, QStringLiteral("甲的名字"));
    }

    // A photo brought while a row is collected would be added to a product
    // about to be replaced, or given up for the row left when the collection
    // fails: the upload is refused in words, whether it is pressed while the
    // collection is out (no dialog opens) or its files were chosen before
    // and were still being checked when the collection began (looked at again
    // right before the photo is added). The row left keeps its own photos and
    // nothing is added to any product.
    void anUploadDuringACollectionIsRefused_data()
    {
        QTest::addColumn<bool>("chosenBefore");
        QTest::newRow("pressed while the collection is out") << false;
        QTest::newRow("checked while the collection began") << true;
    }
    void anUploadDuringACollectionIsRefused()
    {
        QFETCH(bool, chosenBefore);
        const ProductRow a{QStringLiteral("A"), QStringLiteral("甲")};
        const ProductRow b{QStringLiteral("B"), QStringLiteral("乙"),
                           QStringLiteral("https://detail.1688.com/offer/2.html")};
        WorkbenchModel model(Fixture::session());
        model.productList()->reset({a, b});
        model.loadProduct(a);
        model.product()->setUploaded({dataOf(named("p1"))});
        QStringList toasts;
        connect(&model, &WorkbenchModel::toastChanged, this, [&] { toasts << model.toast(); });
        QTemporaryDir dir;
        const QString photo = dir.filePath(QStringLiteral("新品.png"));
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(named("p9")) > 0);
        file.close();
        FakeDialogs dialogs;
        dialogs.openAnswers.enqueue(QStringList{photo});

        StandInService::Reply failed = StandInService::Reply::json(500, {{"error", "链接不支持"}});
        failed.held = true;
        service.script(collectPath, failed);
        std::optional<HeldWorkers> checks;
        if (chosenBefore) {
            // The photo is chosen; its check waits for a worker.
            checks.emplace();
            model.mainImages()->uploadImages();
            QCOMPARE(dialogs.openRequests.size(), 1);
        }
        model.loadProduct(b);
        QVERIFY(model.collecting());
        QTRY_COMPARE(service.heldCount(), 1);
        if (chosenBefore) {
            checks->release();
        } else {
            model.mainImages()->uploadImages();
            QVERIFY(dialogs.openRequests.isEmpty());
        }
        QTRY_VERIFY(toasts.contains(MainImageTool::uploadDuringCollectionText));
        QCOMPARE(MainImageTool::uploadDuringCollectionText, QStringLiteral("正在采集商品，请稍候再上传"));
        QVERIFY(model.product()->uploaded().isEmpty());
        service.releaseHeld();
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(model.toast(), QStringLiteral("链接不支持"));
        QCOMPARE(model.currentOfferId(), QStringLiteral("A"));
        QCOMPARE(model.product()->uploaded(), QStringList{dataOf(named("p1"))});
        QVERIFY(!model.snapshots().contains(QStringLiteral("B")));
    }

    // A row clicked while a collection is out (a row's link or a pasted
    // one) is not opened, and the toast says why instead of keeping the
    // collection's own words; the collection then lands as it would have.
    void aRowClickedDuringACollectionIsRefused_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("openAfter"); // the row open once the collection landed
        QTest::newRow("a row collected, a kept row clicked") << false << "A"
                                                             << "B";
        QTest::newRow("a row collected, a row with a link clicked") << false << "C"
                                                                    << "B";
        QTest::newRow("a pasted link collected, a kept row clicked") << true << "A"
                                                                     << "";
    }
    void aRowClickedDuringACollectionIsRefused()
    {
        QFETCH(bool, pasted);
        QFETCH(QString, clicked);
        QFETCH(QString, openAfter);
        const ProductRow a{QStringLiteral("A"), QStringLiteral("甲")};
        const ProductRow b{QStringLiteral("B"), QStringLiteral("乙"),
                           QStringLiteral("https://detail.1688.com/offer/2.html")};
        const ProductRow c{QStringLiteral("C"), QStringLiteral("丙"),
                           QStringLiteral("https://detail.1688.com/offer/3.html")};
        WorkbenchModel model(Fixture::session());
        model.productList()->reset({a, b, c});
        model.loadProduct(a);
        model.product()->setProductName(QStringLiteral("甲的名字"));
        StandInService::Reply collected = StandInService::Reply::json(
            200,
            {{"product",
              QJsonObject{{"title", "乙的商品"},
                          {"images", QJsonArray{service.url(QStringLiteral("/files/p2.png"))}}}}});
        collected.held = true;
        service.script(collectPath, collected);
        if (pasted) {
            model.setLinkInput(QStringLiteral("https://detail.tmall.com/item.htm?id=7"));
            model.collect();
        } else {
            model.loadProduct(b);
        }
        QVERIFY(model.collecting());
        QTRY_COMPARE(service.heldCount(), 1);
        const QString opened = model.currentOfferId();

        model.loadProduct(clicked == QLatin1String("A") ? a : c);
        QCOMPARE(model.toast(), WorkbenchModel::switchDuringCollectionText);
        QCOMPARE(WorkbenchModel::switchDuringCollectionText, QStringLiteral("正在采集商品，请稍候再切换商品"));
        QCOMPARE(model.currentOfferId(), opened);
        QCOMPARE(service.requestsTo(collectPath.toUtf8()).size(), 1);

        service.releaseHeld();
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(model.currentOfferId(), openAfter);
        QCOMPARE(model.product()->productName(), QStringLiteral("乙的商品"));
        QCOMPARE(model.snapshots().value(QStringLiteral("A")).productName, QStringLiteral("甲的名字"));
        QCOMPARE(service.requestsTo(collectPath.toUtf8()).size(), 1);
    }

    // A collection begun while the question of leaving is up (the box runs
    // the event loop): the row asked about is not opened, and the toast says
    // why instead of leaving the collection's own words.
    void aCollectionBegunWhileAskingRefusesTheRow()
    {
        const ProductRow a{QStringLiteral("A"), QStringLiteral("甲")};
        const ProductRow c{QStringLiteral("C"), QStringLiteral("丙"),
                           QStringLiteral("https://detail.1688.com/offer/3.html")};
        WorkbenchModel model(Fixture::session());
        model.productList()->reset({a, c});
        model.product()->setProductName(QStringLiteral("围栏"));
        model.product()->setGenerated({{0, GenImage(QStringLiteral("data:g0"))}});
        StandInService::Reply collected = StandInService::Reply::json(
            200,
            {{"product",
              QJsonObject{{"title", "丙的商品"},
                          {"images", QJsonArray{service.url(QStringLiteral("/files/p3.png"))}}}}});
        collected.held = true;
        service.script(collectPath, collected);
        // Let go however the test ends, so the next one starts with nothing held.
        const auto letGo = qScopeGuard([&] { service.releaseHeld(); });
        questions.meanwhile = [&] { model.loadProduct(c); };

        model.loadProduct(a);
        QVERIFY(model.collecting());
        QCOMPARE(model.toast(), WorkbenchModel::switchDuringCollectionText);
        QTRY_COMPARE(service.heldCount(), 1);
        service.releaseHeld();
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(model.currentOfferId(), QStringLiteral("C"));
        QCOMPARE(model.product()->productName(), QStringLiteral("丙的商品"));
    }

    // A collection (a row of the list opened with no state kept, or a pasted
    // link's) empties the SKU white images and the detail results, whoever's
    // they are: with any made, the question names them, 取消 keeps them and
    // sends nothing, going on collects and drops them. Opened while the
    // collection is out, a row starts from nothing. A row restored from its
    // kept state keeps them on screen, and with nothing made it opens at once.
    void collectionAsksBeforeItEmptiesSkuAndDetailResults_data()
    {
        QTest::addColumn<bool>("onARow"); // else a product in no row, with photos and 3 main images
        QTest::addColumn<QString>("action"); // "open B", "open B kept", "paste"
        QTest::addColumn<int>("skuMade");
        QTest::addColumn<int>("detailMade");
        QTest::addColumn<QString>("question"); // empty: none is asked
        QTest::addColumn<QString>("goOn");
        QTest::newRow("never-opened row")
            << true << "open B" << 2 << 5 << "打开「乙」会采集新商品，并丢弃 2 张 SKU 白底图和 5 张详情图，可先导出。"
            << "继续打开";
        QTest::newRow("never-opened row, SKU white images only")
            << true << "open B" << 1 << 0 << "打开「乙」会采集新商品，并丢弃 1 张 SKU 白底图，可先导出。"
            << "继续打开";
        QTest::newRow("never-opened row, detail images only")
            << true << "open B" << 0 << 5 << "打开「乙」会采集新商品，并丢弃 5 张详情图，可先导出。"
            << "继续打开";
        QTest::newRow("row with kept state") << true << "open B kept" << 2 << 5 << ""
                                             << "";
        QTest::newRow("nothing made") << true << "open B" << 0 << 0 << ""
                                      << "";
        QTest::newRow("pasted link over a row")
            << true << "paste" << 2 << 5
            << "采集新商品会替换 SKU 图和详情图，并丢弃 2 张 SKU 白底图和 5 张详情图，可先导出。"
            << "继续采集";
        QTest::newRow("product in no row, never-opened row")
            << false << "open B" << 2 << 5
            << "「围栏」不在选品表中，打开其他商品会丢弃它的素材和 3 张主图，并丢弃 2 张 SKU 白底图和 5 "
               "张详情图，可先导出。"
            << "继续打开";
        QTest::newRow("product in no row, pasted link")
            << false << "paste" << 2 << 5
            << "「围栏」不在选品表中，采集新商品会替换它的素材和文案，并丢弃它的 3 张主图、2 张 SKU 白底图和 5 "
               "张详情图，可先导出。"
            << "继续采集";
    }
    void collectionAsksBeforeItEmptiesSkuAndDetailResults()
    {
        QFETCH(bool, onARow);
        QFETCH(QString, action);
        QFETCH(int, skuMade);
        QFETCH(int, detailMade);
        QFETCH(QString, question);
        QFETCH(QString, goOn);
        const auto collected = [&](bool held) {
            StandInService::Reply reply = StandInService::Reply::json(
                200,
                {{"product", QJsonObject{{"title", "新围栏"}, {"images", QJsonArray{service.url("/files/p3.png")}}}}});
            reply.held = held;
            return reply;
        };
        service.script(collectPath, collected(false));
        const ProductRow a{QStringLiteral("A"), QStringLiteral("甲"),
                           QStringLiteral("https://detail.1688.com/offer/1.html")};
        const ProductRow b{QStringLiteral("B"), QStringLiteral("乙"),
                           QStringLiteral("https://detail.1688.com/offer/2.html")};
        WorkbenchModel model(Fixture::session());
        model.productList()->reset({a, b});
        if (onARow) {
            model.loadProduct(a);
            QTRY_VERIFY(!model.collecting());
            if (action == u"open B kept") {
                model.loadProduct(b);
                QTRY_VERIFY(!model.collecting());
                model.loadProduct(a);
            }
        } else {
            model.product()->setProductName(QStringLiteral("围栏"));
            model.product()->setUploaded({dataOf(named("p1"))});
            model.product()->setGenerated({{0, GenImage(QStringLiteral("data:g0"))},
                                           {1, GenImage(QStringLiteral("data:g1"))},
                                           {2, GenImage(QStringLiteral("data:g2"))}});
            model.product()->setActiveShot(2);
        }
        const QString openBefore = model.currentOfferId();
        QMap<QString, GenImage> whites;
        for (int i = 0; i < skuMade; ++i)
            whites.insert(QStringLiteral("data:sku%1").arg(i), GenImage(QStringLiteral("data:white%1").arg(i)));
        model.sku()->setSkuGenerated(whites);
        QList<DetailTile> tiles;
        for (int i = 0; i < detailMade; ++i)
            tiles << DetailTile(QStringLiteral("m%1").arg(i), QStringLiteral("模块"),
                                QStringLiteral("data:d%1").arg(i));
        model.detail()->setDetailGen(tiles);
        model.setLinkInput(QStringLiteral("https://detail.tmall.com/item.htm?id=9"));
        model.setToast(QStringLiteral("白底 SKU 图已生成"));
        service.clearRequests();
        const auto act = [&] { action == u"paste" ? model.collect() : model.loadProduct(b); };
        const auto collections = [&] { return service.requestsTo(collectPath.toUtf8()).size(); };

        questions.goOn = false;
        act();
        if (question.isEmpty()) {
            QVERIFY(questions.asked.isEmpty());
            QTRY_VERIFY(!model.collecting());
            QCOMPARE(model.currentOfferId(), action == u"paste" ? QString() : QStringLiteral("B"));
            if (action == u"open B kept") {
                // Restored from its kept state: nothing collected, nothing emptied.
                QCOMPARE(collections(), 0);
                QCOMPARE(model.toast(), QStringLiteral("已切换到「乙」"));
                QCOMPARE(model.sku()->skuGenerated().size(), skuMade);
                QCOMPARE(model.detail()->detailGen().size(), detailMade);
            } else {
                QCOMPARE(collections(), 1);
            }
            return;
        }
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(questions.asked.first().text, question);
        QCOMPARE(questions.asked.first().goOnLabel, goOn);
        QCOMPARE(questions.asked.first().cancelLabel, QStringLiteral("取消"));
        // Cancelled: nothing sent, nothing left, nothing emptied.
        QVERIFY(!model.collecting());
        QCOMPARE(collections(), 0);
        QCOMPARE(model.currentOfferId(), openBefore);
        QCOMPARE(model.toast(), QStringLiteral("白底 SKU 图已生成"));
        QCOMPARE(model.sku()->skuGenerated().size(), skuMade);
        QCOMPARE(model.detail()->detailGen().size(), detailMade);
        if (!onARow)
            QCOMPARE(model.product()->generated().size(), 3);

        // Going on: a row opened starts from nothing while it is collected,
        // and the collection drops the SKU white images and detail results.
        service.script(collectPath, collected(true));
        questions.goOn = true;
        act();
        QCOMPARE(questions.asked.size(), 2);
        QVERIFY(model.collecting());
        QTRY_COMPARE(service.heldCount(), 1);
        if (action != u"paste") {
            QCOMPARE(model.currentOfferId(), QStringLiteral("B"));
            QVERIFY(model.product()->uploaded().isEmpty());
            QVERIFY(model.product()->generated().isEmpty());
            QCOMPARE(model.product()->activeShot(), 0);
        }
        service.releaseHeld();
        QTRY_VERIFY(!model.collecting());
        QCOMPARE(collections(), 1);
        QCOMPARE(model.toast(), QStringLiteral("已采集：新围栏（1 张素材）"));
        QVERIFY(model.sku()->skuGenerated().isEmpty());
        QVERIFY(model.detail()->detailGen().isEmpty());
    }

    // A seller who is not signed in cannot collect: pressing "采集", or
    // opening a row that would be collected, says so and asks nothing, and
    // the product open stays as it is.
    void signedOutSellerIsAskedNothing_data()
    {
        QTest::addColumn<bool>("paste"); // else a row is opened
        QTest::newRow("pasted link") << true;
        QTest::newRow("never-opened row") << false;
    }
    void signedOutSellerIsAskedNothing()
    {
        QFETCH(bool, paste);
        Fixture::signOut();
        const ProductRow b{QStringLiteral("B"), QStringLiteral("乙"),
                           QStringLiteral("https://detail.1688.com/offer/2.html")};
        WorkbenchModel model(Fixture::session());
        model.productList()->reset({b});
        model.product()->setProductName(QStringLiteral("围栏"));
        model.product()->setUploaded({dataOf(named("p1"))});
        model.product()->setGenerated({{1, GenImage(QStringLiteral("data:g1"))}});
        model.product()->setActiveShot(1);
        model.sku()->setSkuGenerated({{QStringLiteral("data:sku"), GenImage(QStringLiteral("data:white"))}});
        model.setLinkInput(QStringLiteral("https://detail.tmall.com/item.htm?id=9"));
        model.setProductListOpen(true);
        paste ? model.collect() : model.loadProduct(b);
        QVERIFY(questions.asked.isEmpty());
        QVERIFY(!model.collecting());
        QCOMPARE(model.toast(), QStringLiteral("请先登录卖家账号"));
        QCOMPARE(model.productListOpen(), paste);
        QCOMPARE(model.currentOfferId(), QString());
        QCOMPARE(model.product()->productName(), QStringLiteral("围栏"));
        QCOMPARE(model.product()->uploaded(), QStringList{dataOf(named("p1"))});
        QCOMPARE(model.product()->generated().keys(), QList<int>{1});
        QCOMPARE(model.product()->activeShot(), 1);
        QCOMPARE(model.sku()->skuGenerated().size(), 1);
        QCOMPARE(service.requestsTo(collectPath.toUtf8()).size(), 0);
        model.waitForDraftSaves();
        QVERIFY(!QFile::exists(draftPath()));
    }

    void refusalsAndFailures_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<StandInService::Reply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("requests");
        const auto none = StandInService::Reply::json(200, {});
        QTest::newRow("blank link") << " \t\u3000" << true << none << "请粘贴 1688 / 淘宝 / 天猫商品链接" << 0;
        QTest::newRow("signed out") << "https://x/1" << false << none << "请先登录卖家账号" << 0;
        QTest::newRow("service error") << "https://x/1" << true
                                       << StandInService::Reply::json(500, {{"error", "链接不支持"}}) << "链接不支持"
                                       << 1;
        QTest::newRow("service error without a message")
            << "https://x/1" << true << StandInService::Reply::json(500, {{"error", ""}})
            << "链接采集失败，请检查链接是否公开可访问" << 1;
        QTest::newRow("no product") << "https://x/1" << true << StandInService::Reply::json(200, {{"ok", true}})
                                    << "采集未返回商品数据" << 1;
    }
    void refusalsAndFailures()
    {
        QFETCH(QString, link);
        QFETCH(bool, signedIn);
        QFETCH(StandInService::Reply, reply);
        QFETCH(QString, toast);
        QFETCH(int, requests);
        if (!signedIn)
            Fixture::signOut();
        service.script(collectPath, reply);
        WorkbenchModel model(Fixture::session());
        model.setLinkInput(link);
        model.collect();
        QTRY_VERIFY(!model.collecting());
        QTRY_COMPARE(model.toast(), toast);
        QCOMPARE(service.requestsTo(collectPath.toUtf8()).size(), requests);
        QCOMPARE(model.product()->productName(), QStringLiteral("宝宝游戏围栏 婴儿爬行护栏"));
        model.waitForDraftSaves();
        QVERIFY(!QFile::exists(draftPath()));
    }
};

MAVELO_TEST_MAIN(TestCollection)
#include "tst_collection.moc"
