/*
 * Drives the main image tool through a fixture and checks what it would send, refuse or store.
 * Each test puts its state into the product, shop or tool settings, calls an action or builds a
 * payload, then reads back the product, the toast, the draft count or the recorded requests. The
 * service and traffic records are shared between tests, so they hold only for one test after the
 * reset before it. Upload tests queue the dialog's answer before they start the upload, and wait
 * for the outcome instead of reading it at once.
 */
#include "HeldWorkers.h"
#include "ToolBench.h"

#include "service/BackendError.h"

#include <QDir>
#include <stdexcept>

using namespace Fixture;

// The image request body, the reference photos, the error texts, the checks
// before a run and the photo upload.
class TestMainImageRequests : public ToolTest
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test and every data row. The "session" row depends on it: the
    // rows before it sign in, and a session left over would let its run start.
    void init()
    {
        QVERIFY(bench.reset());
        Fixture::signOut();
    }

    void mainPayloadHoldsTheTwelveKeys()
    {
        ToolFixture model(Fixture::session());
        model.mainImages()->setMainRatio(QStringLiteral("3:4"));
        model.mainImages()->setWithText(false);
        model.mainImages()->setRefStrength(40);
        model.shop().setPlatform(QStringLiteral("pdd"));
        model.product()->setCategory(QStringLiteral("toys"));
        model.product()->setProductName(QStringLiteral("积木"));
        // A link first, then a data URL: only the data URL goes under "referenceImage".
        const QStringList refs{QStringLiteral("https://x/1.jpg"), QStringLiteral("data:image/png;base64,QQ==")};
        // The last two arguments come out as "batchIndex" 3 and "batchTotal" 6.
        const QJsonObject body = model.mainImages()->mainPayload(QStringLiteral("p"), refs, 3, 6).toJson();
        const QJsonObject expected{
            {"prompt", "p"},
            {"referenceImage", "data:image/png;base64,QQ=="},
            {"referenceImages", QJsonArray{"https://x/1.jpg", "data:image/png;base64,QQ=="}},
            {"refStrength", 40},
            {"ratio", "3:4"},
            {"outputType", "main"},
            {"platform", "pdd"},
            {"category", "toys"},
            {"productName", "积木"},
            {"withText", false},
            {"batchIndex", 3},
            {"batchTotal", 6},
        };
        // Compares the whole object, so an extra key fails as surely as a missing or wrong one.
        QCOMPARE(body, expected);
        // Links only, or nothing: an empty "referenceImage".
        QCOMPARE(model.mainImages()
                     ->mainPayload(QStringLiteral("p"), {QStringLiteral("http://x")}, 1, 1)
                     .toJson()
                     .value("referenceImage"),
                 QJsonValue(QString()));
        // With no photos the key is still sent, as an empty array. A body without the key would
        // give an undefined value here, which is not equal to an empty array.
        QCOMPARE(model.mainImages()->mainPayload(QStringLiteral("p"), {}, 1, 1).toJson().value("referenceImages"),
                 QJsonValue(QJsonArray()));
    }

    void referencePhotosAndSelection()
    {
        ToolFixture model(Fixture::session());
        QCOMPARE(model.prompts().referenceImages(), QStringList());
        QCOMPARE(model.prompts().referenceName(), QStringLiteral("上传产品图"));
        model.product()->setUploaded({QStringLiteral("data:a"), QStringLiteral("data:b"), QStringLiteral("data:c")});
        // The index counts from 0 and the shown name from 1: index 1 picks "data:b" and reads
        // 参考图2.
        model.product()->setRefIndex(1);
        QCOMPARE(model.prompts().referenceImages(), QStringList{"data:b"});
        QCOMPARE(model.prompts().referenceName(), QStringLiteral("参考图2"));
        // Index 7 is past the three photos, so both the photo and the name fall back: the first
        // photo is used, under the general name instead of a numbered one.
        model.product()->setRefIndex(7);
        QCOMPARE(model.prompts().referenceImages(), QStringList{"data:a"});
        QCOMPARE(model.prompts().referenceName(), QStringLiteral("上传产品图"));

        // Out of range: nothing changes; in range: the photo, "before", and the
        // canvas shows the material.
        model.product()->setRefIndex(0);
        // Both modes start at values that selectRef() does not write, so a refused call that
        // touched either would show.
        model.product()->setCompareMode(QStringLiteral("after"));
        model.product()->setCanvasMode(QStringLiteral("compare"));
        model.mainImages()->selectRef(-1);
        // One past the end: three photos allow 0 to 2.
        model.mainImages()->selectRef(3);
        QCOMPARE(model.product()->refIndex(), 0);
        QCOMPARE(model.product()->compareMode(), QStringLiteral("after"));
        QCOMPARE(model.product()->canvasMode(), QStringLiteral("compare"));
        model.mainImages()->selectRef(2);
        QCOMPARE(model.product()->refIndex(), 2);
        QCOMPARE(model.product()->compareMode(), QStringLiteral("before"));
        QCOMPARE(model.product()->canvasMode(), QStringLiteral("material"));
        QCOMPARE(model.mainImages()->canvasSrc(), QStringLiteral("data:c"));
    }

    // The checks in their order; the first failure is the toast and nothing is sent.
    void runStartRefusedInOrder_data()
    {
        QTest::addColumn<bool>("engineReady");
        QTest::addColumn<bool>("photos");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("toast");
        // Each row takes away one condition and leaves the other two in place, so the toast can
        // come only from the check it names.
        QTest::newRow("engine") << false << true << true << "提示词引擎未就绪";
        QTest::newRow("photos") << true << false << true << "请先上传商品素材";
        QTest::newRow("session") << true << true << false << "请先登录卖家账号";
    }
    void runStartRefusedInOrder()
    {
        QFETCH(bool, engineReady);
        QFETCH(bool, photos);
        QFETCH(bool, signedIn);
        QFETCH(QString, toast);
        // Declared outside the loop so that it outlives each model that is handed it.
        PromptEngine notReady{QString()};
        if (signedIn)
            signIn();
        // The single shot and the whole set must refuse alike, so each row runs both, each on a
        // fresh model.
        for (const bool all : {false, true}) {
            ToolFixture model(Fixture::session());
            model.usePromptEngine(engineReady ? *bench.scripts.engine : notReady);
            if (photos)
                model.product()->setUploaded({dataUrl("p")});
            all ? model.mainImages()->generateAll() : model.mainImages()->generateOne(0);
            QCOMPARE(model.toast(), toast);
            QCOMPARE(model.runs()->generating(), false);
            QVERIFY(model.mainImages()->genQueue().isEmpty());
        }
        // A request would have been made before the action returned: none was.
        QCOMPARE(traffic.made(), 0);
        QVERIFY(service.requests().isEmpty());
    }

    void uploadMakesDataUrls()
    {
        QTemporaryDir dir;
        // Writes a file and returns its path. The QFile closes as the lambda returns, so the bytes
        // are on disk before the upload reads them.
        const auto file = [&dir](const QString &name, const QByteArray &bytes) {
            QFile out(dir.filePath(name));
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            return out.fileName();
        };
        // The media type follows the name, whatever kind of picture the file holds.
        const QByteArray png = pictureBytes("PNG");
        const QByteArray webp = pictureBytes("WEBP");
        const QByteArray jpeg = pictureBytes("JPEG");
        FakeDialogs dialogs;
        dialogs.openAnswers.enqueue(QStringList{file("PHOTO.PNG", png), dir.filePath("missing.jpg"),
                                                file("a.webp", webp), file("b.jpeg", jpeg), file("noext", png)});
        ToolFixture model(Fixture::session());
        model.mainImages()->uploadImages();
        QCOMPARE(dialogs.openRequests.size(), 1);
        QVERIFY(dialogs.openRequests.first().multiple);
        QVERIFY(dialogs.openRequests.first().nameFilter.contains("*.webp"));
        // Five files are chosen and four come out, in the order chosen. "PHOTO.PNG" shows that the
        // case of the suffix does not matter; "noext" holds PNG bytes yet is labelled image/jpeg,
        // the type used when the name has no suffix.
        const QStringList expected{
            "data:image/png;base64," + QString::fromLatin1(png.toBase64()),
            "data:image/webp;base64," + QString::fromLatin1(webp.toBase64()),
            "data:image/jpeg;base64," + QString::fromLatin1(jpeg.toBase64()),
            "data:image/jpeg;base64," + QString::fromLatin1(png.toBase64()),
        };
        QTRY_COMPARE(model.product()->uploaded(), expected);
        // The file that could not be read is named; the others are taken.
        QCOMPARE(model.toast(), QStringLiteral("图片「missing.jpg」无法读取（文件不完整或已损坏），未添加"));
        QCOMPARE(model.product()->refIndex(), 0);
        QCOMPARE(model.product()->canvasMode(), QStringLiteral("material"));
        // The draft keeps the photos: the page saves it when told.
        QVERIFY(model.draftChanges() > 0);
    }

    void uploadKeepsTheSelectedPhotoOrResetsIt_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("refIndex");
        QTest::addColumn<int>("after");
        // Two old photos with index 1: still valid after the upload, so it stays 1. In the next
        // row index 5 is outside even the two photos just added, so it goes back to 0.
        QTest::newRow("kept") << 2 << 1 << 1;
        QTest::newRow("beyond the photos") << 0 << 5 << 0;
    }
    void uploadKeepsTheSelectedPhotoOrResetsIt()
    {
        QFETCH(int, before);
        QFETCH(int, refIndex);
        QFETCH(int, after);
        QTemporaryDir dir;
        QFile photo(dir.filePath("p.jpg"));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.write(pictureBytes("JPEG"));
        // Closed by hand because the QFile lives on to the end of the test; without this the bytes
        // might still be buffered when the upload reads the file.
        photo.close();
        FakeDialogs dialogs;
        // The same file twice: both copies are added, as duplicates are not merged.
        dialogs.openAnswers.enqueue(QStringList{photo.fileName(), photo.fileName()});
        ToolFixture model(Fixture::session());
        model.product()->setUploaded(QStringList(before, QStringLiteral("data:old")));
        model.product()->setRefIndex(refIndex);
        model.mainImages()->uploadImages();
        QTRY_COMPARE(model.product()->uploaded().size(), before + 2);
        QCOMPARE(model.product()->refIndex(), after);
    }

    void uploadCancelledOrUnreadable()
    {
        FakeDialogs dialogs;
        ToolFixture model(Fixture::session());
        model.product()->setUploaded({QStringLiteral("data:old")});
        // Out of range for a single photo on purpose: a cancelled dialog must leave even this
        // alone, while a finished upload puts it back to 0.
        model.product()->setRefIndex(4);
        model.mainImages()->uploadImages(); // cancelled
        QCOMPARE(model.product()->refIndex(), 4);
        QCOMPARE(model.product()->canvasMode(), QStringLiteral("result"));
        QCOMPARE(model.draftChanges(), 0);

        // Choosing only an unreadable file is not the same as cancelling: no photo is added, but
        // the selection, the canvas and the draft change as after any upload.
        dialogs.openAnswers.enqueue(QStringList{QDir::temp().filePath("no-such-photo.png")});
        model.mainImages()->uploadImages();
        // Waits on the index because it changes; the photo list stays as it was, so waiting on
        // that would pass before the upload had ended.
        QTRY_COMPARE(model.product()->refIndex(), 0);
        QCOMPARE(model.product()->uploaded(), QStringList{"data:old"});
        QCOMPARE(model.product()->canvasMode(), QStringLiteral("material"));
        QVERIFY(model.draftChanges() > 0);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// below the definition it refers to.
MAVELO_TEST_MAIN(TestMainImageRequests)
#include "tst_mainimagerequests.moc"
