/*
 * Drives the campaign poster through its whole life: picking a style, generating a picture from
 * scripted service replies, and exporting it as a PNG. The generating tests script a reply first,
 * call generatePoster(), wait until the run is no longer generating, and then read the toast, the
 * progress, the poster and the request that was sent. The exporting tests queue the save dialog's
 * answer before exportPoster() and then compare the suggested name, the written file and what the
 * desktop was asked to reveal. Where a product changes, the label from posterFrom() and the export
 * name must both keep to the product the run was started for.
 */
#include "RecordingDesktop.h"
#include "TestPictures.h"
#include "RunReplies.h"
#include "ToolBench.h"

#include <QImageReader>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>

using namespace Fixture;

using RunReplies::imagePath;

// The campaign poster: its styles, the request it sends, its failures and its
// export, against the stand-in service.
class TestPosterTool : public ToolTest
{
    Q_OBJECT

public:
    // A poster held as a link to a JPEG.
    TestPosterTool()
    {
        // Registered once in the constructor, before the first test runs, for the JPEG link row of
        // posterFile(). The content type carries a parameter after the semicolon, so the export
        // has to cope with more than a bare "image/jpeg".
        bench.served << std::pair{QStringLiteral("/files/b.jpg"),
                                  StandInService::Reply::file(pictureBytes("JPEG"), "image/jpeg; charset=binary")};
    }

private slots:
    // Fresh: the first style and no poster; the description follows the style
    // (the first style's for a key that names none); every assignment announces.
    void stylesAndTheirDescription_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("desc");
        QTest::newRow("fresh") << "promo"
                               << "国内转化强利益点，暖橙促销氛围，标题醒目、利益点突出";
        QTest::newRow("dark") << "dark"
                              << "高客单品牌感，暗调背景、质感光影、高级氛围";
        QTest::newRow("unknown") << "nope"
                                 << "国内转化强利益点，暖橙促销氛围，标题醒目、利益点突出";
    }
    // Both setters are called twice with the same value while the spies listen. The "fresh" row
    // even sets "promo" over "promo" and still expects two signals, so a setter that returns early
    // on an unchanged value would fail here.
    void stylesAndTheirDescription()
    {
        QFETCH(QString, style);
        QFETCH(QString, desc);
        ToolFixture model(Fixture::session());
        PosterTool &poster = *model.poster();
        QCOMPARE(poster.posterStyle(), QStringLiteral("promo"));
        QCOMPARE(poster.posterImage(), QString());
        QCOMPARE(PosterTool::posterStyles().size(), 4);
        // The spies are attached before the first assignment, because a signal sent earlier would
        // not be counted.
        QSignalSpy styleSpy(&poster, &PosterTool::posterStyleChanged);
        QSignalSpy descSpy(&poster, &PosterTool::posterStyleDescChanged);
        QSignalSpy imageSpy(&poster, &PosterTool::posterImageChanged);
        poster.setPosterStyle(style);
        poster.setPosterStyle(style);
        poster.setPosterImage(QString());
        poster.setPosterImage(QString());
        // The row "nope" expects the description of "promo": an unknown key falls back to the
        // first style rather than giving an empty text.
        QCOMPARE(poster.posterStyleDesc(), desc);
        QCOMPARE(styleSpy.count(), 2);
        QCOMPARE(descSpy.count(), 2);
        QCOMPARE(imageSpy.count(), 2);
    }

    // A view picks the style; the poster itself is read-only to it.
    void viewsPickTheStyleButCannotWriteThePoster()
    {
        // Declared before the engine and the view, so it is destroyed after them and the view's
        // bindings never outlive the tool they read.
        ToolFixture model(Fixture::session());
        QVERIFY(!model.poster()
                     ->metaObject()
                     ->property(model.poster()->metaObject()->indexOfProperty("posterImage"))
                     .isWritable());
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"QML(
import QtQml
import Mavelo
QtObject {
    required property PosterTool tool
    property string summary: [tool.posterStyles.length, tool.posterStyles[1].name, tool.posterStyleDesc].join("|")
    function pick() { tool.posterStyle = "clean" }
    function tryWrite() { try { tool.posterImage = "data:x"; return "written" } catch (e) { return "refused" } }
}
)QML",
                          QUrl(QStringLiteral("qrc:/test.qml")));
        // The tool is a required property, so it must be handed over at creation; without it no
        // object is created and the check below prints the component's errors.
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{"tool", QVariant::fromValue(model.poster())}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QVERIFY(QMetaObject::invokeMethod(view.get(), "pick"));
        QCOMPARE(model.poster()->posterStyle(), QStringLiteral("clean"));
        // The summary is a binding, so it has to follow the style picked a moment ago: four
        // styles, the name of the second one, and the description that now belongs to "clean".
        QCOMPARE(view->property("summary").toString(),
                 QStringLiteral("4|清新简约|跨境 Listing 少字高级，大量干净留白、克制简约"));
        QVariant answer;
        // Assigning to a read-only property throws a TypeError in QML. The function catches it and
        // returns "refused", so the answer tells a refused write from one that went through.
        QVERIFY(QMetaObject::invokeMethod(view.get(), "tryWrite", Q_RETURN_ARG(QVariant, answer)));
        QCOMPARE(answer.toString(), QStringLiteral("refused"));
        QCOMPARE(model.poster()->posterImage(), QString());
    }

    // The expected text is the whole custom field of the prompt: the style's name in brackets, its
    // description, a fixed ending, and the extra requirement only when there is one.
    void posterRequest_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("expected");
        QTest::newRow("extra requirement") << "dark"
                                           << "x"
                                           << "活动海报风格【质感暗调】：高客单品牌感，暗调背景、质感光影、高级氛围；产"
                                              "品仍是画面主体、标题醒目、层次分明。额外要求：x";
        // The fallback covers the style's name as well as its description: "nope" is sent as the
        // first style. With no custom text the sentence ends at the full stop, without an empty
        // extra requirement.
        QTest::newRow("unknown style") << "nope"
                                       << ""
                                       << "活动海报风格【促销爆款】：国内转化强利益点，暖橙促销氛围，标题醒目、利益点突"
                                          "出；产品仍是画面主体、标题醒目、层次分明。";
    }
    void posterRequest()
    {
        QFETCH(QString, style);
        QFETCH(QString, custom);
        QFETCH(QString, expected);
        auto model = newTools();
        model->product()->setUploaded({dataUrl("p1"), dataUrl("p2"), dataUrl("p3")});
        // The index counts from zero: 2 picks the third upload, so the request must carry "p3" as
        // its reference picture and call it 参考图3.
        model->product()->setRefIndex(2);
        // Switched off for the main images on purpose: the request below must still say withText
        // is true, since a poster does not follow that switch.
        model->mainImages()->setWithText(false);
        model->poster()->setPosterStyle(style);
        // The extra requirement is set on the main images' tool, yet it must turn up in the
        // poster's prompt; the two tools share this one text.
        model->mainImages()->setCustomPrompt(custom);
        service.script(imagePath, imageReply(dataUrl("poster")));
        model->poster()->generatePoster();
        // The wait needs generating() to be true already when generatePoster() returns; otherwise
        // it would pass at once and the checks below would run before the reply came.
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), QStringLiteral("活动海报已生成"));
        QCOMPARE(model->poster()->posterImage(), dataUrl("poster"));
        QCOMPARE(model->runs()->genProgress(), 100.0);
        const QJsonObject body = sent(imagePath).first().json();
        QCOMPARE(body.value("withText"), QJsonValue(true));
        QCOMPARE(body.value("ratio").toString(), QStringLiteral("3:4"));
        QCOMPARE(body.value("outputType").toString(), QStringLiteral("poster"));
        QCOMPARE(body.value("referenceImage").toString(), dataUrl("p3"));
        const QJsonObject context = promptContext(sent(imagePath).first());
        QCOMPARE(context.value("custom").toString(), expected);
        QCOMPARE(context.value("refName").toString(), QStringLiteral("参考图3"));
        QCOMPARE(context.value("shotSub").toString(), QStringLiteral("活动海报"));
        QCOMPARE(context.value("shotKey").toString(), QString());
    }

    void posterFailuresKeepThePoster_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<StandInService::Reply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("requests");
        // The service answers with success, but the url is a number instead of a text, which
        // counts as no image.
        QTest::newRow("no image") << "t" << StandInService::Reply::json(200, {{"url", 3}}) << "活动海报生成失败" << 1;
        QTest::newRow("service error") << "t" << StandInService::Reply::json(500, {{"message", "忙"}}) << "忙" << 1;
        // An error field that is present but empty wins over the message beside it: the toast is
        // the general failure text, not 忙 as in the row above.
        QTest::newRow("service error without a message")
            << "t" << StandInService::Reply::json(500, {{"error", ""}, {"message", "忙"}}) << "活动海报生成失败" << 1;
        // With this title the run fails before an image is asked for, so the scripted reply stays
        // unused and the expected number of image requests is 0.
        QTest::newRow("empty prompt") << "NOPROMPT" << imageReply(dataUrl("x")) << "活动海报生成失败" << 0;
        // One row for each source the fixture lists as unusable. The request itself succeeds here,
        // so it counts as 1, and the failure comes from the picture it returned.
        for (const auto &[name, source] : unusableSources())
            QTest::newRow(name) << "t" << imageReply(source) << "活动海报生成失败" << 1;
    }
    void posterFailuresKeepThePoster()
    {
        QFETCH(QString, title);
        QFETCH(StandInService::Reply, reply);
        QFETCH(QString, toast);
        QFETCH(int, requests);
        auto model = newTools();
        model->product()->setUploaded({dataUrl("p")});
        model->product()->setTitle(title);
        // A recognisable old poster, so that the test can tell one that was kept from one that was
        // cleared or replaced when the run failed.
        model->poster()->setPosterImage(QStringLiteral("data:old"));
        service.script(imagePath, reply);
        model->poster()->generatePoster();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), toast);
        QCOMPARE(model->poster()->posterImage(), QStringLiteral("data:old"));
        // A failed run puts the progress back to 0, where a successful one leaves it at 100.
        QCOMPARE(model->runs()->genProgress(), 0.0);
        QCOMPARE(sent(imagePath).size(), requests);
    }

    // The poster file is always a PNG, whatever the result was held as.
    void posterFile_data()
    {
        QTest::addColumn<QString>("poster");
        QTest::newRow("PNG data URL") << pictureDataUrl("PNG", "image/png");
        QTest::newRow("JPEG data URL") << pictureDataUrl("JPEG", "image/jpeg");
        // Only a path, as the row does not hold the service's address; the test puts that in front
        // of any value starting with a slash, which a data URL never does.
        QTest::newRow("JPEG link") << QStringLiteral("/files/b.jpg");
    }
    void posterFile()
    {
        QFETCH(QString, poster);
        if (poster.startsWith(u'/'))
            poster = service.url(poster);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        // The slash would split the file name into a folder and a file, so the suggested name must
        // have a dash in its place: 夏/季 becomes 夏-季.
        model.product()->setProductName(QStringLiteral("夏/季"));
        model.poster()->setPosterImage(poster);
        const QString path = target.filePath(QStringLiteral("poster.png"));
        dialogs.saveAnswers.enqueue(path);
        model.poster()->exportPoster();
        // Waited for rather than compared at once, since a poster held as a link has to be fetched
        // before it can be written.
        QTRY_COMPARE(model.toast(), QStringLiteral("海报已导出"));
        QCOMPARE(dialogs.saveRequests.first().suggestedName, QStringLiteral("活动海报_夏-季.png"));
        QCOMPARE(desktop.revealed, QStringList{path});
        QImageReader reader(path);
        // The path ends in .png in every row, so the name proves nothing; the reader checks the
        // file's own bytes, and a JPEG stored under this name would not report "png".
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(4, 3));
    }

    // The poster is the product's that was open when its run began, also when
    // another product was opened while it was made: once another product is
    // open it says whose it is, and its export is named after that product and
    // holds that poster. Back on its product, the line goes.
    void posterKeepsItsProduct_data()
    {
        QTest::addColumn<bool>("openedWhileMade");
        QTest::newRow("another product opened after it came") << false;
        QTest::newRow("another product opened while it was made") << true;
    }
    void posterKeepsItsProduct()
    {
        QFETCH(bool, openedWhileMade);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        auto model = newTools();
        PosterTool &poster = *model->poster();
        Fixture::openProduct(*model, QStringLiteral("2"), QStringLiteral("乙/遮阳帽"));
        model->product()->setUploaded({dataUrl("p")});
        // The exact bytes are kept, in a colour of their own, to be compared with the exported
        // file at the end.
        const QByteArray posterOf2 = pictureBytes("PNG", Qt::darkGreen);
        StandInService::Reply reply = imageReply(TestPictures::dataUrl(posterOf2, "image/png"));
        reply.held = openedWhileMade;
        service.script(imagePath, reply);
        poster.generatePoster();
        if (openedWhileMade) {
            // The request must have reached the service before the other product is opened, so
            // that the switch falls in the middle of the run and not before it.
            QTRY_COMPARE(service.heldCount(), 1);
            Fixture::openProduct(*model, QStringLiteral("3"), QStringLiteral("丙"));
            service.releaseHeld();
        }
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), QStringLiteral("活动海报已生成"));
        // If the product was switched during the run, the line shows as soon as the poster
        // arrives; otherwise product 2 is still open and the line stays empty.
        QCOMPARE(poster.posterFrom(), openedWhileMade ? QStringLiteral("来自「乙/遮阳帽」") : QString());
        QSignalSpy announced(&poster, &PosterTool::posterFromChanged);
        Fixture::openProduct(*model, QStringLiteral("3"), QStringLiteral("丙"));
        QCOMPARE(poster.posterFrom(), QStringLiteral("来自「乙/遮阳帽」"));
        // A signal is required only when this opening made the line appear. If product 3 was
        // already open, the line was there before the spy and nothing has to change.
        QVERIFY(openedWhileMade || !announced.isEmpty());

        const QString path = target.filePath(QStringLiteral("poster.png"));
        dialogs.saveAnswers.enqueue(path);
        poster.exportPoster();
        QTRY_COMPARE(model->toast(), QStringLiteral("海报已导出"));
        QCOMPARE(dialogs.saveRequests.first().suggestedName, QStringLiteral("活动海报_乙-遮阳帽.png"));
        // A poster that arrived as a PNG is written byte for byte, not decoded and encoded again.
        QCOMPARE(fileBytes(path), posterOf2);

        Fixture::openProduct(*model, QStringLiteral("2"), QStringLiteral("乙/遮阳帽"));
        QCOMPARE(poster.posterFrom(), QString());
    }

    // A collection puts another product in the open one's place under the
    // same offer ID (every pasted link's product has the empty one): a
    // poster made before it, or while it was applied, is still the product's
    // it was made for. It says whose it is and its export is named after that
    // product, by its name as it last was while open: a rename of the
    // product open is its poster's name too, the collected product's name is not.
    void posterKeepsItsProductAcrossACollection_data()
    {
        QTest::addColumn<bool>("collectedWhileMade");
        QTest::newRow("collected after it came") << false;
        QTest::newRow("collected while it was made") << true;
    }
    // Works like posterKeepsItsProduct(), but no offer ID tells the two products apart here, so
    // comparing IDs alone would take 乙 for the poster's own product and show no line.
    void posterKeepsItsProductAcrossACollection()
    {
        QFETCH(bool, collectedWhileMade);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        auto model = newTools();
        PosterTool &poster = *model->poster();
        Fixture::applyCollection(*model, QStringLiteral("甲"));
        model->product()->setUploaded({dataUrl("p")});
        const QByteArray posterOfA = pictureBytes("PNG", Qt::darkGreen);
        StandInService::Reply reply = imageReply(TestPictures::dataUrl(posterOfA, "image/png"));
        reply.held = collectedWhileMade;
        service.script(imagePath, reply);
        poster.generatePoster();
        if (collectedWhileMade) {
            QTRY_COMPARE(service.heldCount(), 1);
            Fixture::applyCollection(*model, QStringLiteral("乙"));
            service.releaseHeld();
        }
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), QStringLiteral("活动海报已生成"));
        // Follows the name the poster should carry. It stays 甲 if the collection came during the
        // run, and becomes 甲 加厚款 if the product was renamed while it was still open.
        QString madeFor = QStringLiteral("甲");
        if (!collectedWhileMade) {
            QCOMPARE(poster.posterFrom(), QString());
            model->product()->setProductName(QStringLiteral("甲 加厚款"));
            QCOMPARE(poster.posterFrom(), QString());
            madeFor = QStringLiteral("甲 加厚款");
            // Created after the rename, so that only signals sent by the collection count.
            QSignalSpy announced(&poster, &PosterTool::posterFromChanged);
            Fixture::applyCollection(*model, QStringLiteral("乙"));
            QVERIFY(!announced.isEmpty());
        }
        QCOMPARE(poster.posterFrom(), QStringLiteral("来自「") + madeFor + QStringLiteral("」"));
        // The collected product renamed: still not the poster's product.
        model->product()->setProductName(QStringLiteral("乙 新款"));
        QCOMPARE(poster.posterFrom(), QStringLiteral("来自「") + madeFor + QStringLiteral("」"));

        const QString path = target.filePath(QStringLiteral("poster.png"));
        dialogs.saveAnswers.enqueue(path);
        poster.exportPoster();
        QTRY_COMPARE(model->toast(), QStringLiteral("海报已导出"));
        QCOMPARE(dialogs.saveRequests.first().suggestedName, QStringLiteral("活动海报_") + madeFor + ".png");
        QCOMPARE(fileBytes(path), posterOfA);
    }

    void posterFailures_data()
    {
        QTest::addColumn<QString>("poster");
        QTest::addColumn<bool>("folderExists");
        // No file is served under this path, so the fetch fails.
        QTest::newRow("link that cannot be fetched") << QStringLiteral("/files/missing.png") << true;
        // The text is valid Base64 for three zero bytes, so reading it succeeds and the failure
        // comes only when the bytes are decoded as a picture.
        QTest::newRow("bytes that are no picture") << QStringLiteral("data:image/jpeg;base64,AAAA") << true;
        QTest::newRow("no such folder") << pictureDataUrl("PNG", "image/png") << false;
    }
    void posterFailures()
    {
        QFETCH(QString, poster);
        QFETCH(bool, folderExists);
        if (poster.startsWith(u'/'))
            poster = service.url(poster);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        model.poster()->setPosterImage(poster);
        // The folder "gone" is never created, so the picture of that row is good but the file
        // cannot be opened for writing.
        const QString path = target.filePath(folderExists ? QStringLiteral("p.png") : QStringLiteral("gone/p.png"));
        dialogs.saveAnswers.enqueue(path);
        model.poster()->exportPoster();
        QTRY_COMPARE(model.toast(), QStringLiteral("导出失败"));
        // A failed export must leave no file behind, not even an empty or half-written one, and
        // must not show the user a folder.
        QVERIFY(!QFile::exists(path));
        QVERIFY(desktop.revealed.isEmpty());
    }
};

// The class is declared in a .cpp file, so the meta-object code that moc generates for it has to
// be included here; the test slots are found and called through it.
MAVELO_TEST_MAIN(TestPosterTool)
#include "tst_postertool.moc"
