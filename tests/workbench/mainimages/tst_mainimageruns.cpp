#include "HeldWorkers.h"
#include "RunReplies.h"
#include "SourcePicture.h"
#include "ToolBench.h"

#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Fixture;
using RunReplies::batchIndexOf;
using RunReplies::heldImage;
using RunReplies::imagePath;
using RunReplies::row;

namespace {

// A data URL of a noisy picture in `format` ("png" or "jpeg").
QString pictureUrl(QSize size, const char *format, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0x00ffffffu));
    }
    return TestPictures::dataUrl(TestPictures::encoded(image, format), (QByteArray("image/") + format).constData());
}

}

// Generating one shot and the whole set, the tool built on its own: requests,
// results, progress, queue, history and the style anchor (results that arrive
// for a product the page no longer shows: model/tst_pagemainimageruns).
class TestMainImageRuns : public ToolTest
{
    Q_OBJECT

    std::unique_ptr<ToolFixture> readyModel()
    {
        auto model = newTools();
        model->product()->setUploaded({dataUrl("photo")});
        return model;
    }

    QList<StandInService::Request> imageRequests() const { return sent(imagePath); }

private slots:

    void oneShotSucceeds()
    {
        signIn(QStringLiteral("tok-1"));
        auto model = readyModel();
        service.script(imagePath, imageReply(dataUrl("shot")));
        model->mainImages()->generateOne(0);
        QVERIFY(model->runs()->generating());
        QTRY_VERIFY(!model->runs()->generating());

        QCOMPARE(model->toast(), QStringLiteral("已生成 搜索点击首图"));
        QCOMPARE(model->runs()->genProgress(), 100.0);
        QCOMPARE(model->product()->generatedSource(0), dataUrl("shot"));
        QVERIFY(model->product()->isNewShot(0));
        QCOMPARE(model->product()->compareMode(), QStringLiteral("after"));
        QCOMPARE(model->product()->canvasMode(), QStringLiteral("result"));
        QCOMPARE(model->mainImages()->genHistory().size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("\\A\\d\\d:\\d\\d 主图①\\z"))
                    .match(model->mainImages()->genHistory().first().time)
                    .hasMatch());
        QCOMPARE(model->mainImages()->genHistory().first().images, QStringList{dataUrl("shot")});

        const QList<StandInService::Request> sent = imageRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("authorization"), QByteArray("Bearer tok-1"));
        const QJsonObject body = sent.first().json();
        QCOMPARE(body.value("batchIndex").toInt(), 1);
        QCOMPARE(body.value("batchTotal").toInt(), 1);
        QCOMPARE(body.value("referenceImage").toString(), dataUrl("photo"));
        const QJsonObject context = promptContext(sent.first());
        QCOMPARE(context.value("shotKey").toString(), QStringLiteral("heroClick"));
        QCOMPARE(context.value("refName").toString(), QStringLiteral("参考图1"));
        QCOMPARE(context.value("hasStyleAnchor").toBool(), false);

        // The draft keeps the shot: the page saves it when told.
        QVERIFY(model->draftChanges() > 0);
    }

    // While the service thinks, the ramp climbs to 92 and stops; another press,
    // of any image action, sends nothing.
    void rampWhileBusy()
    {
        auto model = readyModel();
        service.script(imagePath, heldImage("slow"));
        double highest = 0;
        connect(model->runs(), &ImageRuns::genProgressChanged, this,
                [&] { highest = std::max(highest, model->runs()->genProgress()); });
        model->mainImages()->generateOne(0);
        QTRY_COMPARE(model->runs()->genProgress(), 92.0);
        model->mainImages()->generateOne(1);
        model->mainImages()->generateAll();
        QVERIFY(model->mainImages()->genQueue().isEmpty());
        QTRY_COMPARE(service.heldCount(), 1);
        service.releaseHeld();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(highest, 100.0);
        QCOMPARE(imageRequests().size(), 1);
        // Stopped with its run: the figure stays while the ramp would have
        // ticked (every 120 ms) several times over.
        TestSupport::runClock(std::chrono::seconds(2));
        QCOMPARE(model->runs()->genProgress(), 100.0);
    }

    void oneShotFails_data()
    {
        QTest::addColumn<StandInService::Reply>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("toast");
        const QString later = QStringLiteral("生成失败，请稍后再试");
        QTest::newRow("reply without image") << StandInService::Reply::json(200, {}) << "t" << 1 << later;
        // The service's reason where it gave one.
        QTest::newRow("service error") << StandInService::Reply::json(500, {{"error", "坏了"}}) << "t" << 1 << "坏了";
        QTest::newRow("service error without a reason")
            << StandInService::Reply::json(500, {{"error", ""}}) << "t" << 1 << later;
        // Spaces and line breaks alone are no reason.
        QTest::newRow("service error of spaces")
            << StandInService::Reply::json(402, {{"error", " \r\n\t "}}) << "t" << 1 << later;
        QTest::newRow("empty prompt") << imageReply(dataUrl("x")) << "NOPROMPT" << 0 << later;
        for (const auto &[name, source] : unusableSources())
            QTest::newRow(name) << imageReply(source) << "t" << 1 << later;
    }
    void oneShotFails()
    {
        QFETCH(StandInService::Reply, reply);
        QFETCH(QString, title);
        QFETCH(int, requests);
        QFETCH(QString, toast);
        auto model = readyModel();
        model->product()->setTitle(title);
        model->product()->setGenerated({{2, GenImage(dataUrl("old"))}});
        service.script(imagePath, reply);
        model->mainImages()->generateOne(2);
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), toast);
        QCOMPARE(model->runs()->genProgress(), 0.0);
        QCOMPARE(model->product()->generatedSource(2), dataUrl("old"));
        QVERIFY(model->mainImages()->genHistory().isEmpty());
        QCOMPARE(imageRequests().size(), requests);
    }

    // Which shot a press makes, and the style anchor it sends.
    void targetAndAnchor_data()
    {
        QTest::addColumn<QList<int>>("withResults");
        QTest::addColumn<QString>("canvasMode");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<bool>("anchorOn");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("material: first shot without result")
            << QList<int>{0, 1} << "material" << 0 << true << 2 << dataUrl("r0");
        QTest::newRow("material: all done regenerates the pressed")
            << QList<int>{0, 1, 2, 3, 4, 5} << "material" << 3 << true << 3 << dataUrl("r0");
        QTest::newRow("material: pressed shot without result") << QList<int>{0} << "material" << 4 << false << 4 << "";
        QTest::newRow("result: regenerates, own image anchors")
            << QList<int>{1} << "result" << 1 << true << 1 << dataUrl("r1");
        QTest::newRow("beyond the set: first shot's context") << QList<int>{} << "result" << 8 << true << 8 << "";
    }
    void targetAndAnchor()
    {
        QFETCH(QList<int>, withResults);
        QFETCH(QString, canvasMode);
        QFETCH(int, pressed);
        QFETCH(bool, anchorOn);
        QFETCH(int, target);
        QFETCH(QString, anchor);
        auto model = readyModel();
        presetOff(*model); // the six default shots
        QMap<int, GenImage> results;
        for (int i : withResults)
            results.insert(i, GenImage(dataUrl(QStringLiteral("r%1").arg(i))));
        model->product()->setGenerated(results);
        model->product()->setCanvasMode(canvasMode);
        model->mainImages()->setBatchAnchor(anchorOn);
        service.script(imagePath, imageReply(dataUrl("new")));
        model->mainImages()->generateOne(pressed);
        QCOMPARE(model->product()->activeShot(), target);
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->product()->generatedSource(target), dataUrl("new"));
        const StandInService::Request sent = imageRequests().last();
        QStringList refs{dataUrl("photo")};
        if (!anchor.isEmpty())
            refs.append(anchor);
        QCOMPARE(referenceList(sent), refs);
        QCOMPARE(promptContext(sent).value("hasStyleAnchor").toBool(), !anchor.isEmpty());
        const bool known = target < 6;
        QCOMPARE(promptContext(sent).value("shotSub").toString(),
                 known ? model->mainImages()->shots().at(target).sub : QStringLiteral("卖点主图"));
        QCOMPARE(model->toast(),
                 QStringLiteral("已生成 ")
                     + (known ? model->mainImages()->shots().at(target).sub : QStringLiteral("主图")));
        QVERIFY(model->mainImages()->genHistory().first().time.endsWith(
            known ? model->mainImages()->shots().at(target).label : QStringLiteral("主图")));
    }

    void historyKeepsTwelve()
    {
        auto model = readyModel();
        for (int i = 0; i < 13; ++i) {
            service.script(imagePath, imageReply(dataUrl(QString::number(i))));
            model->mainImages()->generateOne(0);
            QTRY_VERIFY(!model->runs()->generating());
        }
        QCOMPARE(model->mainImages()->genHistory().size(), 12);
        QCOMPARE(model->mainImages()->genHistory().first().images, QStringList{dataUrl("12")});
        QCOMPARE(model->mainImages()->genHistory().last().images, QStringList{dataUrl("1")});
    }

    // The history shows its pictures as small thumbnails and keeps only
    // those: each picture of a batch gives way to a PNG at most 68 pixels on
    // its longer side, its aspect kept; links stay links. The workbench keeps
    // its whole results.
    void historyKeepsThumbnails()
    {
        auto model = readyModel();
        const QStringList results{pictureUrl({300, 200}, "png", 1), pictureUrl({480, 640}, "jpeg", 2),
                                  QStringLiteral("https://cdn.example/r2.png"), pictureUrl({200, 200}, "png", 3),
                                  pictureUrl({90, 60}, "png", 4)};
        for (const QString &result : results)
            service.scriptOnce(imagePath, imageReply(result));
        model->mainImages()->generateAll();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->mainImages()->genHistory().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(model->mainImages()->genHistory().first().images.first() != results.first(), 30000);

        const QStringList shown = model->mainImages()->genHistory().first().images;
        QCOMPARE(shown.size(), results.size());
        const QList<QSize> sizes{{68, 45}, {51, 68}, {}, {68, 68}, {68, 45}};
        for (qsizetype i = 0; i < results.size(); ++i) {
            QCOMPARE(model->product()->generatedSource(int(i)), results.at(i));
            if (sizes.at(i).isEmpty()) {
                QCOMPARE(shown.at(i), results.at(i));
                continue;
            }
            QVERIFY(shown.at(i).startsWith(QLatin1String("data:image/png;base64,")));
            QVERIFY(shown.at(i).size() < results.at(i).size());
            QCOMPARE(sourcePicture(shown.at(i)).size(), sizes.at(i));
        }
    }

    // Preset off, six shots; shots 2 and 4 fail, 4 passes on its retry; shot 0
    // fails too, so shot 1's image anchors every later request.
    void wholeSetWithRetryPass()
    {
        auto model = readyModel();
        presetOff(*model);
        model->product()->setGenerated({{2, GenImage(dataUrl("old2"))}});
        const StandInService::Reply fail = StandInService::Reply::json(500, {{"error", "x"}});
        for (const auto &reply :
             {fail, imageReply(dataUrl("s1")), fail, imageReply(dataUrl("s3")), fail, imageReply(dataUrl("s5")),
              imageReply(dataUrl("s0")), fail, imageReply(dataUrl("s4"))})
            service.scriptOnce(imagePath, reply);
        QList<double> progress;
        connect(model->runs(), &ImageRuns::genProgressChanged, this,
                [&] { progress.append(model->runs()->genProgress()); });

        model->mainImages()->generateAll();
        QCOMPARE(model->mainImages()->genQueue().size(), 6);
        QTRY_VERIFY(!model->runs()->generating());

        const QList<StandInService::Request> sent = imageRequests();
        QList<int> order;
        for (const auto &request : sent)
            order.append(batchIndexOf(request));
        QCOMPARE(order, (QList<int>{1, 2, 3, 4, 5, 6, 1, 3, 5}));
        for (const auto &request : sent)
            QCOMPARE(request.json().value("batchTotal").toInt(), 6);
        // No anchor until shot 1 succeeded; from then on, its image last.
        QCOMPARE(referenceList(sent.at(0)), QStringList{dataUrl("photo")});
        QCOMPARE(referenceList(sent.at(1)), QStringList{dataUrl("photo")});
        for (int i = 2; i < sent.size(); ++i)
            QCOMPARE(referenceList(sent.at(i)), (QStringList{dataUrl("photo"), dataUrl("s1")}));

        QStringList statuses;
        for (const GenQueueItem &item : model->mainImages()->genQueue())
            statuses.append(item.status);
        QCOMPARE(statuses, (QStringList{"done", "done", "failed", "done", "done", "done"}));
        QCOMPARE(model->toast(), QStringLiteral("整套生成完成：5/6 张；第 3 张失败：x"));
        QCOMPARE(progress.first(), 0.0);
        QCOMPARE(progress.last(), 100.0);
        QVERIFY(qFuzzyCompare(progress.at(1), 100.0 / 6));
        QCOMPARE(model->mainImages()->genHistory().size(), 1);
        QCOMPARE(
            model->mainImages()->genHistory().first().images,
            (QStringList{dataUrl("s0"), dataUrl("s1"), dataUrl("old2"), dataUrl("s3"), dataUrl("s4"), dataUrl("s5")}));
        QVERIFY(QRegularExpression(QStringLiteral("\\A\\d\\d:\\d\\d\\z"))
                    .match(model->mainImages()->genHistory().first().time)
                    .hasMatch());
    }

    // A set that ran out of points part way names the shots it did not make
    // and why, each reason once, as their last attempt failed (shot 2 is
    // refused for points, then its retry answers without an image): the
    // seller knows which to make again, and that trying later would not help.
    void wholeSetNamesWhatFailedAndWhy()
    {
        auto model = readyModel();
        presetOff(*model);
        const StandInService::Reply noImage = StandInService::Reply::json(200, {});
        const StandInService::Reply points = RunReplies::pointsRefused();
        // Shots 1 to 6, then the retries of 2, 5 and 6.
        for (const auto &reply : {imageReply(dataUrl("s1")), points, imageReply(dataUrl("s3")),
                                  imageReply(dataUrl("s4")), points, points, noImage, points, points})
            service.scriptOnce(imagePath, reply);
        model->mainImages()->generateAll();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(imageRequests().size(), 9);
        QCOMPARE(model->toast(),
                 QStringLiteral("整套生成完成：3/6 张；第 2 张失败；第 5、6 张失败：积分不足，请先充值"));
    }

    // Replies whose image is no picture count as failed shots: nothing is
    // stored, saved or put in the history.
    void wholeSetOfUnusableReplies()
    {
        auto model = readyModel();
        service.script(imagePath, imageReply(QStringLiteral("hello")));
        model->mainImages()->generateAll();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(model->toast(), QStringLiteral("整套生成完成：0/5 张；第 1、2、3 等 5 张失败"));
        QVERIFY(model->product()->generated().isEmpty());
        QVERIFY(model->mainImages()->genHistory().isEmpty());
        QVERIFY(!QFile::exists(draftPath()));
    }

    void wholeSetAnchorOffAndAllFailing()
    {
        auto model = readyModel();
        model->mainImages()->setBatchAnchor(false);
        service.script(imagePath, StandInService::Reply::json(200, {}));
        model->mainImages()->generateAll();
        QTRY_VERIFY(!model->runs()->generating());
        QCOMPARE(imageRequests().size(), 10); // five shots, each tried twice
        for (const auto &request : imageRequests()) {
            QCOMPARE(referenceList(request).size(), 1);
            QCOMPARE(promptContext(request).value("hasStyleAnchor").toBool(), false);
        }
        QCOMPARE(model->toast(), QStringLiteral("整套生成完成：0/5 张；第 1、2、3 等 5 张失败"));
        QCOMPARE(model->runs()->genProgress(), 100.0);
        QVERIFY(model->mainImages()->genHistory().isEmpty());
    }

    void modelGoneWhileWaiting()
    {
        service.script(imagePath, heldImage("late"));
        for (const bool all : {false, true}) {
            service.clearRequests();
            traffic.clear();
            auto model = readyModel();
            all ? model->mainImages()->generateAll() : model->mainImages()->generateOne(0);
            QTRY_COMPARE(imageRequests().size(), 1);
            model.reset();
            service.releaseHeld();
            // The shot's reply comes back to a run whose page is gone; what
            // that run would go on to (a picture check on a worker, the next
            // shot's request) has ended too.
            QTRY_VERIFY(traffic.cameBack(imagePath.toUtf8(), 0));
            QVERIFY(TestSupport::waitForWorkers());
            QVERIFY(traffic.waitQuiet());
            QCOMPARE(imageRequests().size(), 1);
        }
    }
};

MAVELO_TEST_MAIN(TestMainImageRuns)
#include "tst_mainimageruns.moc"
