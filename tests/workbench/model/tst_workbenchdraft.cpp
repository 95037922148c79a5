/*
 * Checks how WorkbenchModel keeps product drafts, by comparing the model's state with the JSON
 * draft on disk. A typical test writes a draft through DraftFixture, loads it into a model, edits
 * it through model.product() or switches with loadProduct, and reads the saved draft back. Saves
 * are made in the background, so waitForDraftSaves has to come before a look at what a save wrote.
 * Where the moment matters, HeldDraftWork stops the draft store's thread and HeldWorkers stops the
 * picture workers, so that the state in between can be checked. The last test kills a separate
 * saving process instead.
 */
#include "AnsweringQuestions.h"
#include "DraftFixture.h"
#include "HeldWorkers.h"
#include "PageSession.h"
#include "TestSupport.h"
#include "WorkbenchFixture.h"

#include "workbench/pictures/PictureDecoder.h"
#include "workbench/draft/DraftFile.h"
#include "workbench/model/WorkbenchModel.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>

#include <csignal>

namespace {

using DraftFixture::draftBytes;
using DraftFixture::draftPath;
using DraftFixture::missing;
using DraftFixture::savedDraft;
using DraftFixture::setAsideDrafts;
using DraftFixture::writeDraft;

// Only the id, title and link vary. The other columns are fixed, so two rows made from the same
// arguments are equal and a loaded list can be compared with rows built here.
QJsonObject productJson(const QString &offerId, const QString &title, const QString &link = {})
{
    return DraftFixture::row(ProductRow{offerId,
                                        title,
                                        link,
                                        {},
                                        QStringLiteral("9.9"),
                                        QStringLiteral("12"),
                                        QStringLiteral("3%"),
                                        QStringLiteral("s"),
                                        QStringLiteral("浙江")});
}

// Goes through the same JSON as a draft's row, so the result equals what a load reads from
// productJson with the same arguments. The result of fromJson is dereferenced unchecked:
// productJson must go on giving every member that fromJson asks for.
ProductRow productRow(const QString &offerId, const QString &title, const QString &link = {})
{
    return *ProductRow::fromJson(productJson(offerId, title, link));
}

// A snapshot object with every member, its fields named after `name`;
// `changes` replaces members, or removes those it gives the value `missing`.
QJsonObject snapshotJson(const QString &name, const QJsonObject &changes = {})
{
    // The values differ from a fresh model's, for example refIndex 1 against 0, sliderPct 30.5
    // against 50 and category "toys" against "baby", so a member that a load leaves out shows up.
    // For the name "two" the title is "two-t" and the video link ends in "/two". The platform and
    // shop preset are not set here and keep the defaults of WorkbenchSnapshot.
    WorkbenchSnapshot fields;
    fields.productName = name;
    fields.title = name + QStringLiteral("-t");
    fields.subtitle = QStringLiteral("sub");
    fields.pointsText = QStringLiteral("a\nb");
    fields.proof = QStringLiteral("p");
    fields.category = QStringLiteral("toys");
    fields.linkGroup = QStringLiteral("g");
    fields.uploaded = ImageSource::listOf({QStringLiteral("data:1"), QStringLiteral("data:2")});
    fields.refIndex = 1;
    fields.generated = {{0, GenImage(QStringLiteral("data:g0"))}};
    fields.newShots = {0};
    fields.activeShot = 0;
    fields.compareMode = QStringLiteral("after");
    fields.canvasMode = QStringLiteral("compare");
    fields.sliderPct = 30.5;
    fields.productVideoUrl = QStringLiteral("https://v/") + name;
    return DraftFixture::snapshot(fields, changes);
}

// Holds the draft store's reads or writes until the test lets each go on:
// `entered` counts the ones that reached the store's thread.
struct HeldDraftWork
{
    // `writes` chooses which kind of work is held. The hook belongs to DraftStore as a whole and
    // not to one model, so it also catches models made later while this object lives.
    explicit HeldDraftWork(bool writes)
    {
        // Work of the other kind returns at once: a test that holds writes can still load a draft.
        DraftStore::setBeforeWorkForTests([this, writes](bool writing) {
            if (writing != writes)
                return;
            // Counted before the wait, so a test that has acquired `entered` knows that the work
            // has been reached and not yet begun. The wait ends by itself after 60 seconds, which
            // keeps a failed test from blocking the thread for good.
            entered.release();
            (void)proceed.tryAcquire(1, 60000);
        });
    }
    // The hook captures `this`, so it must be gone before the semaphores are.
    ~HeldDraftWork() { DraftStore::setBeforeWorkForTests({}); }

    QSemaphore entered;
    // One permit lets one held read or write go on; release(2) therefore covers two writes in a
    // row.
    QSemaphore proceed;
};

// The value at a path of member names.
QJsonValue member(const QJsonObject &object, std::initializer_list<const char *> path)
{
    // A step that is missing or is not an object gives an empty object and then an undefined
    // value, so a wrong path fails the comparison and does not crash.
    QJsonValue value = object;
    for (const char *name : path)
        value = value.toObject().value(QLatin1String(name));
    return value;
}

}

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row and gets its values with QFETCH.
class TestWorkbenchDraft : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so no draft, set-aside file
    // or note from one row reaches the next. A test that needs a second clean start has to wipe
    // the state itself.
    void init() { TestSupport::wipeClientState(); }

    void firstSaveWritesTheFreshState()
    {
        WorkbenchModel model(Fixture::session());
        // Loading without a draft creates no file. Only the save below does.
        model.loadDraftFromDisk();
        QVERIFY(!QFile::exists(draftPath()));
        model.saveDraftToDisk();
        model.waitForDraftSaves();

        const QByteArray bytes = draftBytes();
        // The draft is compact JSON. Line breaks inside texts, as in pointsText, are escaped as a
        // backslash and an n, so a raw line break could only come from indentation.
        QVERIFY(!bytes.contains('\n') && !bytes.contains(": "));
        const QJsonObject draft = savedDraft();
        // QJsonObject gives its keys sorted, so these lists are in alphabetical order whatever
        // order the members were written in.
        QCOMPARE(draft.keys(), (QStringList{"currentOfferId", "productList", "snapshots"}));
        QCOMPARE(draft.value("productList"), QJsonValue(QJsonArray()));
        QCOMPARE(draft.value("currentOfferId"), QJsonValue(QString()));
        const QJsonObject snapshots = draft.value("snapshots").toObject();
        // With no product open, the live state is stored under "__current__" and currentOfferId is
        // empty.
        QCOMPARE(snapshots.keys(), QStringList{"__current__"});
        const QJsonObject current = snapshots.value("__current__").toObject();
        QCOMPARE(current.keys(),
                 (QStringList{"activeShot", "canvasMode", "category", "compareMode", "generated", "linkGroup",
                              "newShots", "platform", "pointsText", "productName", "productVideoUrl", "proof",
                              "refIndex", "shopPreset", "sliderPct", "subtitle", "title", "uploaded"}));
        QCOMPARE(current.value("productName"), QJsonValue(QStringLiteral("宝宝游戏围栏 婴儿爬行护栏")));
        QCOMPARE(current.value("pointsText"), QJsonValue(QStringLiteral("透气网布\n加固连接\n可视陪伴")));
        QCOMPARE(current.value("category"), QJsonValue(QStringLiteral("baby")));
        QCOMPARE(current.value("canvasMode"), QJsonValue(QStringLiteral("result")));
        QCOMPARE(current.value("sliderPct"), QJsonValue(50));
        QCOMPARE(current.value("uploaded"), QJsonValue(QJsonArray()));
        QCOMPARE(current.value("generated"), QJsonValue(QJsonObject()));
        QCOMPARE(current.value("newShots"), QJsonValue(QJsonArray()));
        QCOMPARE(current.value("platform"), QJsonValue(QStringLiteral("taobao")));
        QCOMPARE(current.value("shopPreset"), QJsonValue(QStringLiteral("lunebo")));
        QVERIFY(setAsideDrafts().isEmpty());

        // What was saved loads back into a new model unchanged.
        WorkbenchModel again(Fixture::session());
        // A default that was written in one form and read in another would make the second draft
        // differ from the first.
        again.loadDraftFromDisk();
        again.saveDraftToDisk();
        again.waitForDraftSaves();
        QCOMPARE(savedDraft(), draft);
    }

    // A tool whose state the draft keeps says so, and the page saves the
    // draft then, as it is now (the tools' own tests see them say so).
    void toolsChangesAreSaved_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("main images") << "mainImages";
        QTest::newRow("copy") << "copy";
    }
    void toolsChangesAreSaved()
    {
        // The test never calls saveDraftToDisk: the file it reads comes from the model's answer to
        // draftChanged. The product is filled before the signal, because the save takes the state
        // of that moment.
        QFETCH(QString, tool);
        WorkbenchModel model(Fixture::session());
        model.product()->setPointsText(QStringLiteral("一\n二"));
        model.product()->setUploaded({QStringLiteral("data:p")});
        if (tool == QLatin1String("copy"))
            emit model.copy()->draftChanged();
        else
            emit model.mainImages()->draftChanged();
        model.waitForDraftSaves();
        const QJsonObject saved = savedDraft().value("snapshots").toObject().value("__current__").toObject();
        QCOMPARE(saved.value("pointsText").toString(), QStringLiteral("一\n二"));
        QCOMPARE(saved.value("uploaded").toArray(), QJsonArray{"data:p"});
    }

    void textsSurviveSaveAndLoad_data()
    {
        // `expected` is left null where the text should come back as it went in. It is given only
        // where saving has to change the text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString emoji = QStringLiteral("😀");
        QTest::newRow("escapes") << QStringLiteral("q\"b\\s/\n\r\t\b\f\x01\x1f") << QString();
        QTest::newRow("chinese and emoji") << QStringLiteral("宝宝 😀 é \u202e") << QString();
        // After 4095 letters the emoji's first half is at index 4095 and its second at 4096, so an
        // encoder that works in blocks of 4096 units would cut the pair. Each half encoded alone
        // would turn into a replacement character.
        QTest::newRow("pair across blocks")
            << QString(4095, QLatin1Char('a')) + emoji + QStringLiteral("z") << QString();
        // The quote is at index 4095, the last place of a 4096-unit block, and its escape needs
        // two characters there.
        QTest::newRow("escape at block end") << QString(4095, QLatin1Char('a')) + QStringLiteral("\"") << QString();
        // Half a surrogate pair has no UTF-8 form, so it is saved as U+FFFD. The letters around it
        // must stay.
        QTest::newRow("lone high") << QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b")
                                   << QStringLiteral("a\uFFFDb");
        QTest::newRow("lone low at end") << QStringLiteral("a") + QChar(0xDE00) << QStringLiteral("a\uFFFD");
        QTest::newRow("long data url") << QStringLiteral("data:image/png;base64,") + QString(100000, QLatin1Char('Q'))
                                       << QString();
        // The prefix has 22 characters, which makes 700022 in all: 1400044 bytes as UTF-16, but
        // half of that at one byte per character.
        QTest::newRow("data url past a megabyte")
            << QStringLiteral("data:image/png;base64,") + QString(700000, QLatin1Char('Q')) << QString();
        // The first character outside ASCII comes after 100000 plain ones, so a look at only the
        // beginning of the text would wrongly take it for ASCII.
        QTest::newRow("long text, chinese at its end")
            << QString(100000, QLatin1Char('a')) + QStringLiteral("中文") << QString();
    }

    void textsSurviveSaveAndLoad()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Tests for null and not for empty, because QString() in the table stands for "same as
        // text".
        if (expected.isNull())
            expected = text;
        WorkbenchModel model(Fixture::session());
        // The same text goes in as a name, a photo and a main image, since a snapshot holds names
        // as QString but pictures as ImageSource, and both ways have to survive the file.
        model.product()->setProductName(text);
        model.product()->setUploaded({text, QStringLiteral("data:2")});
        model.product()->setGenerated({{2, GenImage(text)}});
        model.product()->setSliderPct(12.25);
        model.saveDraftToDisk();
        model.waitForDraftSaves();
        QCOMPARE(member(savedDraft(), {"snapshots", "__current__", "productName"}).toString(), expected);

        WorkbenchModel loaded(Fixture::session());
        loaded.loadDraftFromDisk();
        QCOMPARE(loaded.product()->productName(), expected);
        QCOMPARE(loaded.product()->uploaded(), (QStringList{expected, QStringLiteral("data:2")}));
        QCOMPARE(loaded.product()->generatedSource(2), expected);
        QCOMPARE(loaded.product()->sliderPct(), 12.25);
        // The stored pictures keep an ASCII source one byte per character.
        const WorkbenchSnapshot kept = loaded.snapshots().value(QStringLiteral("__current__"));
        // Asked of `expected` and not of `text`: for a lone surrogate the loaded value holds
        // U+FFFD, which is outside ASCII.
        const bool ascii = QtPrivate::isAscii(QStringView(expected));
        QCOMPARE(kept.uploaded.first().isAscii(), ascii);
        QCOMPARE(kept.generated.value(2).src.isAscii(), ascii);
        QCOMPARE(kept.uploaded.first().toString(), expected);
        QCOMPARE(kept.generated.value(2).src.toString(), expected);
    }

    // A value that JSON cannot carry fails the save; the file keeps what it had.
    void failedEncodingKeepsThePreviousFile()
    {
        WorkbenchModel model(Fixture::session());
        model.saveDraftToDisk();
        model.waitForDraftSaves();
        // The first save gives the file known bytes. The name is then changed along with the bad
        // value, so the file would differ if any of the second state reached it.
        const QByteArray before = draftBytes();
        model.product()->setProductName(QStringLiteral("changed"));
        // JSON has no form for NaN, so this one member makes the whole state impossible to encode.
        model.product()->setSliderPct(qQNaN());
        model.saveDraftToDisk();
        model.waitForDraftSaves();
        QCOMPARE(draftBytes(), before);
    }

    void loadRestoresTheCurrentProduct()
    {
        // The "o2" snapshot is odd but readable: an image entry with an unknown member, a repeated
        // shot and numbers with fractions. None of these makes the draft unreadable, unlike the
        // cases in unreadableDraftIsSetAside_data.
        QVERIFY(writeDraft(
            DraftFixture::draft({productJson("o1", "一"), productJson("o2", "二")}, "o2",
                                {{"o1", snapshotJson("one")},
                                 {"o2",
                                  snapshotJson("two",
                                               {{"generated",
                                                 QJsonObject{{"0", QJsonObject{{"src", "data:a"}, {"extra", 1}}},
                                                             {"3", QJsonObject{{"src", "https://b"}}}}},
                                                {"newShots", QJsonArray{3, 3, 0.9}},
                                                {"refIndex", 2.9},
                                                {"activeShot", -1.5}})}})));
        WorkbenchModel model(Fixture::session());
        model.loadDraftFromDisk();

        QCOMPARE(model.productList()->rows(), (QList<ProductRow>{productRow("o1", "一"), productRow("o2", "二")}));
        QCOMPARE(model.currentOfferId(), QStringLiteral("o2"));
        QCOMPARE(model.product()->productName(), QStringLiteral("two"));
        QCOMPARE(model.product()->title(), QStringLiteral("two-t"));
        QCOMPARE(model.product()->category(), QStringLiteral("toys"));
        QCOMPARE(model.product()->linkGroup(), QStringLiteral("g"));
        QCOMPARE(model.product()->uploaded(), (QStringList{"data:1", "data:2"}));
        // Shot numbers are object keys in JSON, so "0" and "3" come back as integers. The member
        // "extra" beside "src" is ignored.
        QCOMPARE(model.product()->generated().keys(), (QList<int>{0, 3}));
        QCOMPARE(model.product()->generatedSource(3), QStringLiteral("https://b"));
        // 3, 3 and 0.9 become the set {0, 3}: the repeat falls together and the fraction is cut
        // off.
        QCOMPARE(model.product()->newShots(), (QSet<int>{0, 3}));
        // 2.9 is cut to 2. With two photos the valid positions are 0 and 1, so this also shows
        // that a load does not pull the index back into range.
        QCOMPARE(model.product()->refIndex(), 2);
        // Fractions are cut towards zero: -1.5 gives -1, where rounding down would give -2.
        QCOMPARE(model.product()->activeShot(), -1);
        QCOMPARE(model.product()->compareMode(), QStringLiteral("after"));
        QCOMPARE(model.product()->canvasMode(), QStringLiteral("compare"));
        QCOMPARE(model.product()->sliderPct(), 30.5);
        QCOMPARE(model.product()->productVideoUrl(), QStringLiteral("https://v/two"));
        QCOMPARE(model.snapshots().keys(), (QStringList{"o1", "o2"}));
        // The shot set its images were made for (the snapshot's: Taobao with the preset).
        QCOMPARE(model.platform(), QStringLiteral("taobao"));
        QCOMPARE(model.mainImages()->mainCount(), 5);
    }

    void currentProductWithoutSnapshotRestoresNothing()
    {
        // The draft names "o1" as open but has no snapshot for it. The list and the snapshot map
        // are still loaded, while no product counts as open and the fresh product state stays. The
        // "__current__" entry is not used in its place, since it belongs to the state without an
        // open product.
        QVERIFY(
            writeDraft(DraftFixture::draft({productJson("o1", "一")}, "o1", {{"__current__", snapshotJson("cur")}})));
        WorkbenchModel model(Fixture::session());
        model.loadDraftFromDisk();
        QCOMPARE(model.productList()->count(), 1);
        QCOMPARE(model.currentOfferId(), QString());
        QCOMPARE(model.product()->productName(), QStringLiteral("宝宝游戏围栏 婴儿爬行护栏"));
        QCOMPARE(model.snapshots().keys(), QStringList{"__current__"});

        // With no product open the "__current__" entry is the live state.
        QVERIFY(writeDraft(DraftFixture::draft({}, "", {{"__current__", snapshotJson("cur")}})));
        WorkbenchModel fresh(Fixture::session());
        fresh.loadDraftFromDisk();
        QCOMPARE(fresh.product()->productName(), QStringLiteral("cur"));
        QCOMPARE(fresh.currentOfferId(), QString());
    }

    void unreadableDraftIsSetAside_data()
    {
        // Each row breaks one rule of the draft's form, so a failure points to the rule.
        QTest::addColumn<QByteArray>("bytes");
        const auto row = [](const char *tag, const QJsonObject &draft) {
            QTest::newRow(tag) << QJsonDocument(draft).toJson(QJsonDocument::Compact);
        };
        const QJsonArray products{productJson("o1", "一")};
        // Starts from a valid draft with "o1" open and changes only members of its snapshot. The
        // list around it stays readable, which lets the test see that a bad snapshot also keeps
        // the list from loading.
        const auto withSnapshot = [&](const QJsonObject &changes) {
            return DraftFixture::draft(products, "o1", {{"o1", snapshotJson("x", changes)}});
        };
        QTest::newRow("not json") << QByteArray("{\"productList\":[");
        QTest::newRow("top-level array") << QByteArray("[]");
        // A file of zero bytes counts as unreadable, unlike a missing file, which loads as a fresh
        // start.
        QTest::newRow("empty file") << QByteArray();
        row("no productVideoUrl", withSnapshot({{"productVideoUrl", missing}}));
        row("null title", withSnapshot({{"title", QJsonValue::Null}}));
        row("refIndex as text", withSnapshot({{"refIndex", "1"}}));
        // An int ends at 2147483647, so 3e9 does not fit. The row with -3e9 is the same at the
        // lower end, -2147483648. Such numbers are refused and not clamped, while a fraction such
        // as 2.9 is accepted.
        row("refIndex past int", withSnapshot({{"refIndex", 3e9}}));
        row("activeShot huge", withSnapshot({{"activeShot", 1e300}}));
        row("newShots past int", withSnapshot({{"newShots", QJsonArray{-3e9}}}));
        row("newShots text", withSnapshot({{"newShots", QJsonArray{"1"}}}));
        row("sliderPct text", withSnapshot({{"sliderPct", "50"}}));
        row("uploaded number", withSnapshot({{"uploaded", QJsonArray{"data:1", 2}}}));
        row("generated letter", withSnapshot({{"generated", QJsonObject{{"a", QJsonObject{{"src", "x"}}}}}}));
        // A key must be a plain number. QString::toInt alone would take " 1" as 1, because it
        // skips spaces around a number.
        row("generated spaced", withSnapshot({{"generated", QJsonObject{{" 1", QJsonObject{{"src", "x"}}}}}}));
        row("src number", withSnapshot({{"generated", QJsonObject{{"0", QJsonObject{{"src", 1}}}}}}));
        row("src missing", withSnapshot({{"generated", QJsonObject{{"0", QJsonObject{}}}}}));
        // The row has an offerId and nothing else: a product that lacks members makes the whole
        // draft unreadable, and is not just dropped from the list.
        row("product without region", DraftFixture::draft({QJsonObject{{"offerId", "o"}}}, "", {}));
        row("product null", DraftFixture::draft({QJsonValue::Null}, "", {}));
        // Written out as an object, because DraftFixture::draft is given the open product's id as
        // text here and this row needs a null.
        row("currentOfferId null",
            QJsonObject{{"productList", products}, {"currentOfferId", QJsonValue::Null}, {"snapshots", QJsonObject()}});
        row("no snapshots", QJsonObject{{"productList", products}, {"currentOfferId", ""}});
        // 1e400 is too large for a double and an infinite number has no JSON form, so the number
        // is put into the finished text. The replacement finds its place only while the text is
        // compact and snapshotJson sets refIndex to 1.
        QByteArray huge = QJsonDocument(withSnapshot({})).toJson(QJsonDocument::Compact);
        huge.replace("\"refIndex\":1", "\"refIndex\":1e400");
        QTest::newRow("refIndex infinite") << huge;
    }

    // A draft that exists but cannot be read loads nothing and is moved aside
    // whole at once, under a name the seller is then told (noted until they
    // are, across launches); saves write a new draft beside it.
    void unreadableDraftIsSetAside()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeDraft(bytes));
        WorkbenchModel model(Fixture::session());
        // Has to be connected before the load, which reports the file while it runs.
        QSignalSpy setAside(&model, &WorkbenchModel::draftSetAside);
        model.loadDraftFromDisk();
        // Nothing of the draft is taken over, not even the parts that could be read, such as the
        // valid product list in the rows made by withSnapshot.
        QVERIFY(model.productList()->isEmpty());
        QCOMPARE(model.currentOfferId(), QString());
        QCOMPARE(model.product()->productName(), QStringLiteral("宝宝游戏围栏 婴儿爬行护栏"));
        QCOMPARE(model.product()->refIndex(), 0);
        QVERIFY(model.snapshots().isEmpty());

        // The file is moved by the load itself, so no later save can write over it.
        QVERIFY(!QFile::exists(draftPath()));
        const QStringList aside = setAsideDrafts();
        QCOMPARE(aside.size(), 1);
        // The name is the draft's own with ".unreadable-" and a UTC time: eight digits, a T, six
        // digits and a Z.
        QVERIFY(QRegularExpression(QStringLiteral(R"(^workbench-draft\.json\.unreadable-\d{8}T\d{6}Z$)"))
                    .match(aside.first())
                    .hasMatch());
        const QString asidePath = TestSupport::clientFolderPath() + QLatin1Char('/') + aside.first();
        QFile kept(asidePath);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The bytes are compared and not the parsed content, since most of these files have no
        // content that could be compared in another way.
        QCOMPARE(kept.readAll(), bytes);
        QCOMPARE(setAside.size(), 1);
        QCOMPARE(setAside.first().first().toString(), asidePath);
        // The note is read through DraftFile and not through the model, so it does not depend on
        // this model living on. It holds the full path, as the signal does, while the log entry
        // has only the file name.
        QCOMPARE(DraftFile::setAsideToTell(), QStringList{asidePath});
        QVERIFY(TestSupport::logEvents().contains(QStringLiteral("draft_set_aside ") + aside.first()));

        model.saveDraftToDisk();
        model.waitForDraftSaves();
        // The new draft holds only the live state, and saving it sets nothing further aside.
        QCOMPARE(savedDraft().value("snapshots").toObject().keys(), QStringList{"__current__"});
        QCOMPARE(setAsideDrafts(), aside);

        // Told once: the note goes, the file stays.
        DraftFile::setAsideTold({asidePath});
        QVERIFY(DraftFile::setAsideToTell().isEmpty());
        QVERIFY(QFile::exists(asidePath));
    }

    void switchingBetweenStoredProducts()
    {
        QVERIFY(writeDraft(DraftFixture::draft({productJson("A", "甲"), productJson("B", "乙")}, "A",
                                               {{"A", snapshotJson("a")}, {"B", snapshotJson("b")}})));
        WorkbenchModel model(Fixture::session());
        model.loadDraftFromDisk();
        // None of these edits is saved before the switch, so they reach the file only if leaving A
        // stores them.
        model.product()->setProductName(QStringLiteral("a edited"));
        model.product()->setGenerated({{4, GenImage(QStringLiteral("data:new"))}});
        model.setProductListOpen(true);
        // The English copy is not part of a snapshot, so a switch leaves it as it is.
        model.copy()->setCopyEnText(QStringLiteral("english"));

        model.loadProduct(productRow("B", "乙"));
        model.waitForDraftSaves();
        QCOMPARE(model.productListOpen(), false);
        QCOMPARE(model.currentOfferId(), QStringLiteral("B"));
        QCOMPARE(model.product()->productName(), QStringLiteral("b"));
        QCOMPARE(model.toast(), QStringLiteral("已切换到「乙」"));
        QCOMPARE(model.copy()->copyEnText(), QStringLiteral("english"));
        QJsonObject saved = savedDraft();
        QCOMPARE(saved.value("currentOfferId"), QJsonValue(QStringLiteral("B")));
        QCOMPARE(member(saved, {"snapshots", "A", "productName"}), QJsonValue(QStringLiteral("a edited")));
        // A's snapshot had an image for shot 0. The live product's images replace the whole set,
        // so only shot 4 is left and the two are not merged.
        QCOMPARE(member(saved, {"snapshots", "A", "generated"}),
                 QJsonValue(QJsonObject{{"4", QJsonObject{{"src", "data:new"}}}}));

        model.product()->setProductName(QStringLiteral("b edited"));
        // The list has the title "甲" for A, but the row passed in has none. The toast uses the
        // passed row and falls back to 「商品」.
        model.loadProduct(productRow("A", QString()));
        model.waitForDraftSaves();
        QCOMPARE(model.product()->productName(), QStringLiteral("a edited"));
        QCOMPARE(model.product()->generated().keys(), QList<int>{4});
        QCOMPARE(model.toast(), QStringLiteral("已切换到「商品」"));
        saved = savedDraft();
        QCOMPARE(saved.value("currentOfferId"), QJsonValue(QStringLiteral("A")));
        QCOMPARE(member(saved, {"snapshots", "B", "productName"}), QJsonValue(QStringLiteral("b edited")));
    }

    // Each product's main images come back under the shot set they were
    // made for: the tab and the preset follow the product opened, at launch
    // and on every switch, whichever tab was chosen before. A product of a
    // draft written before they were kept reads as the launch's settings
    // (the five-shot set), and a marketplace no tab has leaves the tab alone.
    void productsKeepTheShotSetOfTheirImages()
    {
        // Gives images for the shots 0 to count - 1, so the count tells which shot set they belong
        // to.
        const auto images = [](int count) {
            QJsonObject generated;
            for (int i = 0; i < count; ++i)
                generated.insert(QString::number(i), QJsonObject{{"src", QStringLiteral("data:%1").arg(i)}});
            return generated;
        };
        // "T" has nine images, "O" lacks both the platform and the preset, "S" has the preset
        // switched off by an empty text, and "X" names a platform without a tab. Where the preset
        // is not changed, it stays at the snapshot's default, which is on.
        QVERIFY(writeDraft(DraftFixture::draft(
            {productJson("T", "九"), productJson("O", "旧"), productJson("S", "六"), productJson("X", "外")}, "T",
            {{"T", snapshotJson("t", {{"platform", "tiktok"}, {"generated", images(9)}, {"activeShot", 7}})},
             {"O", snapshotJson("o", {{"platform", missing}, {"shopPreset", missing}, {"generated", images(5)}})},
             {"S", snapshotJson("s", {{"platform", "douyin"}, {"shopPreset", ""}, {"generated", images(6)}})},
             {"X", snapshotJson("x", {{"platform", "amazon"}, {"generated", images(5)}})}})));
        // The last condition checks that applying a shot set drops none of the product's images.
        const auto shownAs = [](WorkbenchModel &model, const QString &platform, bool lunebo, int count) {
            return model.platform() == platform && model.luneboActive() == lunebo
                && model.mainImages()->mainCount() == count && model.product()->generated().size() == count;
        };

        WorkbenchModel model(Fixture::session());
        model.loadDraftFromDisk();
        QVERIFY(shownAs(model, "tiktok", true, 9));
        // Shot 7 exists in the nine-shot set but not in those of five or six, so the right shot is
        // shown only if the platform was restored along with activeShot.
        QCOMPARE(model.mainImages()->curShot().sub, QStringLiteral("尺寸参数"));

        model.loadProduct(productRow("O", "旧"));
        // The missing platform reads as "taobao" and not as "tiktok", which the product before it
        // had left chosen.
        QVERIFY(shownAs(model, "taobao", true, 5));
        // A tab chosen on a product stays with it.
        model.setPlatform(QStringLiteral("pdd"));
        model.loadProduct(productRow("S", "六"));
        QVERIFY(shownAs(model, "douyin", false, 6));
        model.loadProduct(productRow("X", "外"));
        // The tab stays on "douyin" from S, but the preset still comes from X's snapshot. The same
        // tab therefore shows five shots with the preset, where S had six without it.
        QVERIFY(shownAs(model, "douyin", true, 5));
        model.loadProduct(productRow("O", "旧"));
        // "pdd" was set while O was open, and leaving O stored it in O's snapshot.
        QVERIFY(shownAs(model, "pdd", true, 5));
        model.loadProduct(productRow("T", "九"));
        QVERIFY(shownAs(model, "tiktok", true, 9));
        model.waitForDraftSaves();
        QCOMPARE(member(savedDraft(), {"snapshots", "O", "platform"}), QJsonValue(QStringLiteral("pdd")));
        // The preset that was off for S is saved as an empty text and not left out, since a
        // missing one would read as on.
        QCOMPARE(member(savedDraft(), {"snapshots", "S", "shopPreset"}), QJsonValue(QString()));

        // Started again: the product open comes back under its own shots.
        WorkbenchModel again(Fixture::session());
        again.loadDraftFromDisk();
        QVERIFY(shownAs(again, "tiktok", true, 9));
    }

    // The product's pictures go into a snapshot (a save's, or the one a
    // switch keeps) as they are held: nothing converted, nothing copied. One
    // read from the draft stays in its bytes, the text made for the views
    // left out.
    void snapshotsShareThePictures()
    {
        const QString stored = QStringLiteral("data:image/png;base64,") + QString(3000, u'S');
        QVERIFY(writeDraft(DraftFixture::draft({productJson("A", "甲")}, "A",
                                               {{"A", snapshotJson("a", {{"uploaded", QJsonArray{stored}}})}})));
        WorkbenchModel model(Fixture::session());
        model.loadDraftFromDisk();
        // Lets the worker finish the texts for the views. Otherwise hasText below could be false
        // only because no text had been made yet.
        QVERIFY(TestSupport::waitForWorkers());
        QCOMPARE(model.product()->uploaded(), QStringList{stored});
        const QByteArray read = model.snapshots().value("A").uploaded.first().ascii();
        WorkbenchSnapshot snapshot = model.product()->capture();
        QCOMPARE(snapshot.uploaded.first().ascii().constData(), read.constData());
        // Keeping the views' text in the snapshot would hold each picture a second time, at two
        // bytes per character.
        QVERIFY(!snapshot.uploaded.first().hasText());

        const QString photo = QStringLiteral("data:image/png;base64,") + QString(3000, u'P');
        const QString result = QStringLiteral("data:image/png;base64,") + QString(3000, u'R');
        model.product()->setUploaded({photo});
        model.product()->setGenerated({{0, GenImage(result)}});
        snapshot = model.product()->capture();
        // These pictures came as text and are held as text, so the snapshot has to point to the
        // same characters. The addresses are compared, since equal content would also pass for a
        // copy.
        QCOMPARE(snapshot.uploaded.first().text().constData(), photo.constData());
        QCOMPARE(snapshot.generated.value(0).src.text().constData(), result.constData());
        QVERIFY(photo.isSharedWith(snapshot.uploaded.first().text()));
    }

    // A product opened from its snapshot hands its pictures to the views once
    // a worker has made their texts from the bytes it holds; until then the
    // views show nothing in their place, and everything else (a save, a run's
    // reference photo, a result landing) has the pictures at once. Texts made
    // for a product left meanwhile go nowhere.
    void openedProductsPicturesReachTheViewsFromAWorker()
    {
        const QString a1 = QStringLiteral("data:image/png;base64,A1");
        const QString b1 = QStringLiteral("data:image/png;base64,B1");
        const QString b2 = QStringLiteral("data:image/png;base64,B2");
        const QString bResult = QStringLiteral("data:image/png;base64,BG");
        QVERIFY(writeDraft(
            DraftFixture::draft({productJson("A", "甲"), productJson("B", "乙")}, "A",
                                {{"A", snapshotJson("a", {{"uploaded", QJsonArray{a1}}})},
                                 {"B",
                                  snapshotJson("b",
                                               {{"uploaded", QJsonArray{b1, b2}},
                                                {"refIndex", 0},
                                                {"canvasMode", "result"},
                                                {"generated", QJsonObject{{"0", QJsonObject{{"src", bResult}}}}}})}})));
        WorkbenchModel model(Fixture::session());
        model.loadDraftFromDisk();
        QVERIFY(TestSupport::waitForWorkers());
        WorkbenchProduct &product = *model.product();
        // Reading the property gives what the views get, while product.uploaded() gives what the
        // product holds. The two differ until the worker has finished.
        QCOMPARE(product.property("uploaded").toStringList(), QStringList{a1});

        QList<QStringList> shown;
        // Keeps each list that the views were told of, so that one wrong list in between is seen
        // even if a right one follows.
        connect(&product, &WorkbenchProduct::uploadedChanged, this,
                [&] { shown << product.property("uploaded").toStringList(); });
        // Taken after A's texts are done and before B is opened, so that no text for B can be made
        // until the release.
        HeldWorkers held(PictureDecoder::pool());
        model.loadProduct(productRow("B", "乙"));
        QCOMPARE(product.uploaded(), (QStringList{b1, b2}));
        // The views get one empty entry for each photo, so the number of photos and their
        // positions are right from the start.
        QCOMPARE(product.property("uploaded").toStringList(), (QStringList{QString(), QString()}));
        QCOMPARE(product.generatedSource(0), bResult);
        // The canvas has no source yet but still says that it has a picture, which lets a view
        // tell "not ready" from "none".
        QCOMPARE(model.mainImages()->canvasSrc(), QString());
        QVERIFY(model.mainImages()->canvasHasPicture());
        // Follows refIndex 0 to the first photo, with no wait for the views' texts.
        QCOMPARE(model.prompts().referenceImages(), QStringList{b1});
        // A result lands meanwhile.
        const QString landed = QStringLiteral("data:image/png;base64,NEW");
        QMap<int, GenImage> generated = product.generated();
        // The new result joins the stored one while that one's text is still missing. Both have to
        // be there after the worker's texts come in.
        generated.insert(3, GenImage(landed));
        product.setGenerated(generated);
        // Away and back before any text is made.
        model.loadProduct(productRow("A", "甲"));
        // The texts asked for when B was first opened and those for A now belong to products that
        // were left. Only the request of this second opening may reach the views.
        model.loadProduct(productRow("B", "乙"));
        model.waitForDraftSaves();
        // The draft store does not need the held workers, so the save is complete while the views
        // still show nothing.
        QCOMPARE(member(savedDraft(), {"snapshots", "B", "uploaded"}), QJsonValue(QJsonArray{b1, b2}));
        QCOMPARE(member(savedDraft(), {"snapshots", "B", "generated", "3", "src"}), QJsonValue(landed));

        // Drops the lists shown while the workers were held. What follows concerns only what their
        // late work brings.
        shown.clear();
        held.release();
        QVERIFY(TestSupport::waitForWorkers());
        QCOMPARE(product.property("uploaded").toStringList(), (QStringList{b1, b2}));
        QCOMPARE(shown.last(), (QStringList{b1, b2}));
        for (const QStringList &view : std::as_const(shown))
            QVERIFY2(!view.contains(a1), qPrintable(view.join(u' ')));
        const QVariantMap results = product.property("generated").toMap();
        QCOMPARE(results.value("0").value<GenImage>().srcText(), bResult);
        QCOMPARE(results.value("3").value<GenImage>().srcText(), landed);
        QCOMPARE(model.mainImages()->canvasSrc(), bResult);
        QVERIFY(!product.makingTexts());
    }

    // A product left keeps the pictures that came to it as text (a reply, a
    // photo) as bytes, made on a worker, half the memory; a result landing in
    // its snapshot meanwhile keeps its place.
    void leftProductsKeepTheirPicturesAsBytes()
    {
        QVERIFY(writeDraft(DraftFixture::draft({productJson("A", "甲"), productJson("B", "乙")}, "A",
                                               {{"A", snapshotJson("a")}, {"B", snapshotJson("b")}})));
        WorkbenchModel model(Fixture::session());
        model.loadDraftFromDisk();
        QVERIFY(TestSupport::waitForWorkers());
        const QString photo = QStringLiteral("data:image/png;base64,") + QString(3000, u'P');
        const QString result = QStringLiteral("data:image/png;base64,") + QString(3000, u'R');
        const QString newer = QStringLiteral("data:image/png;base64,") + QString(3000, u'N');
        // Set as text, the way a reply or a chosen photo comes in. The pictures that were read
        // from the draft are replaced.
        model.product()->setUploaded({photo});
        model.product()->setGenerated({{0, GenImage(result)}, {1, GenImage(result)}});

        // Must be taken before the switch, so that the work on the pictures of A is still waiting
        // when the new result comes.
        HeldWorkers held;
        model.loadProduct(productRow("B", "乙"));
        // The snapshot is complete right after the switch, with its pictures still as text.
        // Nothing has to wait for the conversion.
        QVERIFY(!model.snapshots().value("A").uploaded.first().isAscii());
        // Replaces shot 1 while the conversion of its older picture is still waiting.
        model.landing().storedSnapshot(QStringLiteral("A"))->generated.insert(1, GenImage(newer));
        held.release();
        QVERIFY(TestSupport::waitForWorkers());

        const WorkbenchSnapshot left = model.snapshots().value("A");
        QVERIFY(left.uploaded.first().isAscii());
        QCOMPARE(left.uploaded.first().toString(), photo);
        QVERIFY(left.generated.value(0).src.isAscii());
        QCOMPARE(left.generated.value(0).src.toString(), result);
        // The converted bytes of the older picture come last but must not replace the newer one.
        // Shot 0 was not touched and takes its bytes.
        QCOMPARE(left.generated.value(1).src.toString(), newer);
        model.loadProduct(productRow("A", "甲"));
        QCOMPARE(model.product()->uploaded(), QStringList{photo});
        QCOMPARE(model.product()->generatedSource(1), newer);
    }

    void clickingTheOpenProductOnlyClosesTheList()
    {
        QVERIFY(writeDraft(DraftFixture::draft({productJson("A", "甲")}, "A", {{"A", snapshotJson("a")}})));
        WorkbenchModel model(Fixture::session());
        model.loadDraftFromDisk();
        // With the file gone, any save would create it again, so its absence at the end proves
        // that none was made.
        QVERIFY(QFile::remove(draftPath()));
        model.setProductListOpen(true);
        model.product()->setProductName(QStringLiteral("typed"));
        model.loadProduct(productRow("A", "甲"));
        QCOMPARE(model.productListOpen(), false);
        QCOMPARE(model.toast(), QString());
        // The typed name stays: a click on the open product must not restore its stored snapshot
        // over unsaved edits.
        QCOMPARE(model.product()->productName(), QStringLiteral("typed"));
        model.waitForDraftSaves();
        QVERIFY(!QFile::exists(draftPath()));
        // The stored snapshot keeps the old name, since nothing was left and so nothing was
        // captured.
        QCOMPARE(model.snapshots().value("A").productName, QStringLiteral("a"));
    }

    // A row clicked while a collection is out opens nothing and says why.
    void nothingHappensWhileCollecting()
    {
        WorkbenchModel model(Fixture::session());
        model.setCollecting(true);
        model.setProductListOpen(true);
        // The row has a link, so a missing link cannot be the reason for the refusal. The list
        // stays open here, unlike after a click on the product already open.
        model.loadProduct(productRow("A", "甲", "https://x"));
        QVERIFY(model.productListOpen());
        QCOMPARE(model.currentOfferId(), QString());
        QCOMPARE(model.toast(), QStringLiteral("正在采集商品，请稍候再切换商品"));
    }

    void productWithoutSnapshotOrLink()
    {
        WorkbenchModel model(Fixture::session());
        // Both rows are in the list, so leaving A has a place to keep it and no question comes up.
        // Neither has a snapshot to restore or a link to collect from.
        model.productList()->reset({productRow("A", "甲"), productRow("B", "乙")});
        // Leaving no product stores nothing.
        model.loadProduct(productRow("A", "甲"));
        QCOMPARE(model.toast(), QStringLiteral("该商品没有链接，无法采集"));
        // The product becomes the open one although nothing could be loaded for it.
        QCOMPARE(model.currentOfferId(), QStringLiteral("A"));
        QVERIFY(model.snapshots().isEmpty());

        model.product()->setUploaded({QStringLiteral("data:photo")});
        model.setProductListOpen(true);
        model.loadProduct(productRow("B", "乙"));
        QCOMPARE(model.toast(), QStringLiteral("该商品没有链接，无法采集"));
        QCOMPARE(model.currentOfferId(), QStringLiteral("B"));
        QCOMPARE(model.productListOpen(), false);
        // B has nothing to restore, so the live product still shows the photo, and A's snapshot
        // has it too.
        QCOMPARE(model.product()->uploaded(), QStringList{"data:photo"});
        QCOMPARE(ImageSource::textsOf(model.snapshots().value("A").uploaded), QStringList{"data:photo"});
        model.waitForDraftSaves();
        // A switch that ends for want of a link does not save the draft.
        QVERIFY(!QFile::exists(draftPath()));
    }

    // The product open is not in the list (a pasted link collected, photos
    // uploaded before any product was opened): it has no place to be kept, so
    // leaving it while it holds photos or main images asks first. A cancel
    // keeps it as it was (the list closes); going on opens the row. The
    // question names only what would go. With nothing made or uploaded it
    // switches at once.
    void leavingAProductNotInTheList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<QList<int>>("made");
        QTest::addColumn<QString>("question"); // empty: none is asked
        // Three shots are made and the highest number is 4, so the 3 in the question is their
        // count and not a shot number.
        QTest::newRow("collected, main images made")
            << "儿童遮阳帽 夏季" << QStringList{"data:p1", "data:p2"} << QList<int>{0, 1, 4}
            << "「儿童遮阳帽 夏季」不在选品表中，打开其他商品会丢弃它的素材和 3 张主图，可先导出。";
        QTest::newRow("photos uploaded only")
            << "围栏" << QStringList{"data:p1"} << QList<int>{} << "「围栏」不在选品表中，打开其他商品会丢弃它的素材。";
        // A name of only white space counts as none and gives 「商品」. There are no photos, so the
        // question does not mention them. The row before this one has no main images, and its
        // question leaves out the advice to export.
        QTest::newRow("main images of a product without a name")
            << " \t" << QStringList{} << QList<int>{2}
            << "「商品」不在选品表中，打开其他商品会丢弃它的 1 张主图，可先导出。";
        QTest::newRow("nothing made or uploaded") << "围栏" << QStringList{} << QList<int>{} << "";
    }
    void leavingAProductNotInTheList()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, photos);
        QFETCH(QList<int>, made);
        QFETCH(QString, question);
        QVERIFY(writeDraft(DraftFixture::draft({productJson("B", "乙")}, "", {{"B", snapshotJson("b")}})));
        WorkbenchModel model(Fixture::session());
        model.loadDraftFromDisk();
        QVERIFY(QFile::remove(draftPath()));
        Fixture::fillProduct(*model.product(), name, photos, made);
        // The last shot made is shown, or 0 without any, so that a cancel which resets the shot is
        // noticed.
        model.product()->setActiveShot(made.isEmpty() ? 0 : made.last());
        // A toast from before the click, which has to be still there after a cancel.
        model.setToast(QStringLiteral("已生成 白底确认图"));
        // Answers each question with cancel until goOn is set, and records what was asked. It has
        // to exist before loadProduct is called.
        AnsweringQuestions questions(false);

        model.setProductListOpen(true);
        model.loadProduct(productRow("B", "乙"));
        QCOMPARE(model.productListOpen(), false);
        if (question.isEmpty()) {
            QVERIFY(questions.asked.isEmpty());
            QCOMPARE(model.currentOfferId(), QStringLiteral("B"));
            QCOMPARE(model.product()->productName(), QStringLiteral("b"));
            return;
        }
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(questions.asked.first().text, question);
        QCOMPARE(questions.asked.first().goOnLabel, QStringLiteral("继续打开"));
        QCOMPARE(questions.asked.first().cancelLabel, QStringLiteral("取消"));
        QCOMPARE(model.currentOfferId(), QString());
        QCOMPARE(model.product()->productName(), name);
        QCOMPARE(model.product()->uploaded(), photos);
        QCOMPARE(model.product()->generated().keys(), made);
        QCOMPARE(model.product()->activeShot(), made.isEmpty() ? 0 : made.last());
        QCOMPARE(model.toast(), QStringLiteral("已生成 白底确认图"));
        // The cancelled switch stores nothing, neither under B nor under "__current__".
        QCOMPARE(model.snapshots().keys(), QStringList{"B"});
        model.waitForDraftSaves();
        QVERIFY(!QFile::exists(draftPath()));

        questions.goOn = true;
        model.setProductListOpen(true);
        model.loadProduct(productRow("B", "乙"));
        // The list of questions grows over both clicks: one for the cancel and one for going on.
        QCOMPARE(questions.asked.size(), 2);
        QCOMPARE(model.currentOfferId(), QStringLiteral("B"));
        QCOMPARE(model.product()->productName(), QStringLiteral("b"));
        QCOMPARE(model.toast(), QStringLiteral("已切换到「乙」"));
    }

    void savesLeaveTheSnapshotMapAlone()
    {
        // "__current__" read at launch is written back unchanged once a product is open.
        QVERIFY(writeDraft(DraftFixture::draft({productJson("A", "甲")}, "", {{"__current__", snapshotJson("cur")}})));
        WorkbenchModel model(Fixture::session());
        model.loadDraftFromDisk();
        AnsweringQuestions questions(true); // "__current__" is in no list: it may go
        // A has no snapshot and no link, so it opens with the live state as it stands, and the
        // name set next is what the saves store under "A".
        model.loadProduct(productRow("A", "甲"));
        model.product()->setProductName(QStringLiteral("live"));
        model.saveDraftToDisk();
        // The second save would show it if the first had changed the map that both are made from.
        model.saveDraftToDisk();
        model.waitForDraftSaves();
        QJsonObject saved = savedDraft();
        QCOMPARE(member(saved, {"snapshots", "__current__", "productName"}), QJsonValue(QStringLiteral("cur")));
        QCOMPARE(member(saved, {"snapshots", "A", "productName"}), QJsonValue(QStringLiteral("live")));
        // A is in the file but not in the model's map: a save adds the open product to what it
        // writes and leaves the map alone.
        QCOMPARE(model.snapshots().keys(), QStringList{"__current__"});

        // Without it at launch, no "__current__" is written once a product is open.
        TestSupport::wipeClientState();
        WorkbenchModel other(Fixture::session());
        other.loadDraftFromDisk();
        // Writes "__current__" to the file, but the map has no such entry. The save made with A
        // open is built from the map and A alone, so the entry is gone from the file.
        other.saveDraftToDisk();
        other.loadProduct(productRow("A", "甲"));
        other.saveDraftToDisk();
        other.waitForDraftSaves();
        QCOMPARE(savedDraft().value("snapshots").toObject().keys(), QStringList{"A"});
    }

    // Saves run on the draft store's thread: the main thread hands over the
    // state and goes on. Saves asked for while one is being written wait, and
    // only the newest of them is written next.
    void savesDuringAWriteEndInTheNewestState()
    {
        HeldDraftWork held(true);
        WorkbenchModel model(Fixture::session());
        model.product()->setProductName(QStringLiteral("first"));
        model.saveDraftToDisk();
        // Waits until the first write has reached the store's thread. Before that, "second" might
        // still take the place of "first" and only one write would be made.
        QVERIFY(held.entered.tryAcquire(1, 30000));
        for (const char *name : {"second", "third", "newest"}) {
            model.product()->setProductName(QString::fromUtf8(name));
            model.saveDraftToDisk();
        }
        // The first write is still held, and nothing waited for it.
        QVERIFY(!QFile::exists(draftPath()));
        // One permit is for "first" and one for "newest". If "second" and "third" were written as
        // well, the writes would need four.
        held.proceed.release(2);
        model.waitForDraftSaves();
        QCOMPARE(member(savedDraft(), {"snapshots", "__current__", "productName"}),
                 QJsonValue(QStringLiteral("newest")));
        QCOMPARE(model.draftStore().writesMade(), quint64(2));
    }

    // The draft is read on the draft store's thread. Until it is in, the model
    // says so and keeps its own state, and a save asked for meanwhile does not
    // replace the file: it follows once the draft is restored.
    void draftIsReadOffTheMainThread()
    {
        QVERIFY(writeDraft(DraftFixture::draft({productJson("A", "甲")}, "A", {{"A", snapshotJson("a")}})));
        const QByteArray original = draftBytes();
        HeldDraftWork held(false);
        WorkbenchModel model(Fixture::session());
        // Returns while the read is still going on, whereas loadDraftFromDisk has the draft
        // restored when it returns.
        model.beginDraftLoad();
        QVERIFY(held.entered.tryAcquire(1, 30000));
        QVERIFY(model.draftLoading());
        QCOMPARE(model.product()->productName(), QStringLiteral("宝宝游戏围栏 婴儿爬行护栏"));
        model.saveDraftToDisk();
        // The save waits in the model until the read is over. The fresh state handed over now
        // would replace a draft that has not been read.
        QVERIFY(!model.draftStore().writing());
        QCOMPARE(draftBytes(), original);

        held.proceed.release();
        // This wait runs the event loop, which the main thread needs to take in the draft that was
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(!model.draftLoading(), 30000);
        QCOMPARE(model.currentOfferId(), QStringLiteral("A"));
        QCOMPARE(model.product()->productName(), QStringLiteral("a"));
        model.waitForDraftSaves();
        // The one write is the save asked for during the read. It holds the restored product and
        // not the state at the time of asking.
        QCOMPARE(model.draftStore().writesMade(), quint64(1));
        QCOMPARE(member(savedDraft(), {"snapshots", "A", "productName"}), QJsonValue(QStringLiteral("a")));
        QCOMPARE(member(savedDraft(), {"snapshots", "A", "uploaded"}), QJsonValue(QJsonArray{"data:1", "data:2"}));
    }

    // A process killed in the middle of its saves (made in the background,
    // while it goes on changing the state) leaves the old draft or the new
    // one on disk, never a broken one; the next launch clears the temporary
    // file the killed save left. Each round kills it once it has written a
    // random number of saves (one to seven), with the next one under way or
    // about to start.
    void killedDuringSavesLeavesAWholeDraft()
    {
        // The client state is wiped only before the first round, so each later round starts with
        // the draft that the killed process before it left.
        for (int round = 0; round < 25; ++round) {
            QProcess saver;
            saver.start(QStringLiteral(DRAFT_SAVE_LOOP), QStringList());
            QVERIFY(saver.waitForStarted());
            // Waits for a whole line, since output can come in pieces. If 60 seconds pass without
            // any or the process ends, it returns what there is, and the caller's check fails.
            const auto nextLine = [&saver] {
                while (!saver.canReadLine() && saver.waitForReadyRead(60000)) { }
                return saver.readLine().trimmed();
            };
            QCOMPARE(nextLine(), QByteArray("ready"));
            // The upper bound is not included, so this gives 1 to 7.
            const quint64 saves = QRandomGenerator::global()->bounded(1, 8);
            // Counting starts at 1: a drawn 1 reads no further line and kills the process right
            // after "ready". For 4, lines are read until one reports "saved 4" or more.
            for (quint64 written = 1; written < saves;) {
                const QByteArray line = nextLine();
                QVERIFY2(line.startsWith("saved "), line.constData());
                // Skips the six characters of "saved " to get to the number.
                written = line.mid(6).toULongLong();
            }
            ::kill(pid_t(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished());
            // Confirms that the signal ended the process. One that had finished by itself would
            // test nothing.
            QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

            QJsonParseError error;
            // Parsed before a model loads it, because a load moves an unreadable draft aside and
            // the broken bytes would no longer be under this name.
            const QJsonDocument document = QJsonDocument::fromJson(draftBytes(), &error);
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
            WorkbenchModel model(Fixture::session());
            model.loadDraftFromDisk();
            QCOMPARE(model.currentOfferId(), QString());
            // The name and the eight photos come from the saving process, so a load that fell back
            // to the fresh state would fail here.
            QVERIFY(model.product()->productName().endsWith(QStringLiteral("次保存")));
            QCOMPARE(model.product()->uploaded().size(), 8);
            // Listed after the load, which clears what the killed save left. The pattern needs a
            // dot after "json", so it leaves out the draft itself but takes in temporary and
            // set-aside files, hidden ones too.
            QCOMPARE(QDir(TestSupport::clientFolderPath())
                         .entryList({QStringLiteral("workbench-draft.json.*")}, QDir::Files | QDir::Hidden),
                     QStringList());
        }
        QVERIFY(setAsideDrafts().isEmpty());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
MAVELO_TEST_MAIN(TestWorkbenchDraft)
#include "tst_workbenchdraft.moc"
