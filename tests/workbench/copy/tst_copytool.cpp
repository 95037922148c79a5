/*
 * Drives the listing copy tool through its own methods and checks what comes out: busy flags,
 * toasts, product fields, the clipboard and files on disk. A generating test scripts the service's
 * reply first, starts the run, waits for the busy flag to drop (or the text to arrive) and only
 * then compares. An exporting test queues the save dialog's answer before the export and waits for
 * the toast, which tells that the writing is over, before it reads the files. Whose product the
 * English copy belongs to is settled by opening or collecting another product before, during or
 * after a run.
 */
#include "FileSizeLimit.h"
#include "RunReplies.h"
#include "ToolBench.h"

#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace Fixture;

using RunReplies::textPath;

// The listing copy: its state, its prompts, the Chinese and the English copy
// against the stand-in service, the clipboard and the text export.
class TestCopyTool : public ToolTest
{
    Q_OBJECT

private slots:
    // Fresh: idle and no English copy; every assignment announces, also of
    // the value held.
    void freshToolAndItsAnnouncements()
    {
        ToolFixture model(Fixture::session());
        CopyTool &copy = *model.copy();
        QCOMPARE(copy.copyBusy(), false);
        QCOMPARE(copy.copyEnBusy(), false);
        QCOMPARE(copy.copyEnText(), QString());
        // The spies are attached after the starting values were read, so they count nothing but
        // the assignments that follow.
        QSignalSpy busySpy(&copy, &CopyTool::copyBusyChanged);
        QSignalSpy enBusySpy(&copy, &CopyTool::copyEnBusyChanged);
        QSignalSpy textSpy(&copy, &CopyTool::copyEnTextChanged);
        // Both rounds assign what the tool already holds. A setter that returned early on an equal
        // value would leave the counts at 0, one that announced only the first time would leave
        // them at 1; two rounds have to give 2.
        for (int i = 0; i < 2; ++i) {
            copy.setCopyBusy(false);
            copy.setCopyEnBusy(false);
            copy.setCopyEnText(QString());
        }
        QCOMPARE(busySpy.count(), 2);
        QCOMPARE(enBusySpy.count(), 2);
        QCOMPARE(textSpy.count(), 2);
    }

    // The busy flags and the English copy are read-only to views: a panel
    // cannot reset a busy flag mid-run or fake a result.
    void viewsCannotWriteTheCopyOrItsBusyFlags()
    {
        ToolFixture model(Fixture::session());
        const QMetaObject *meta = model.copy()->metaObject();
        // indexOfProperty gives -1 for an unknown name and property(-1) is invalid, so a renamed
        // property fails here too. The notify signal matters because QML bindings re-evaluate
        // through it. The name is passed as the message to tell which of the three failed.
        for (const char *name : {"copyBusy", "copyEnBusy", "copyEnText"}) {
            const QMetaProperty prop = meta->property(meta->indexOfProperty(name));
            QVERIFY2(prop.isValid() && prop.hasNotifySignal() && !prop.isWritable(), name);
        }
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The view reads all three values in one binding. Assigning to a read-only property of a
        // QObject throws in QML, and tryWrite turns that exception into the answer "refused"; an
        // assignment that went through would answer "written".
        component.setData(R"QML(
import QtQml
import Mavelo
QtObject {
    required property QtObject m
    property string summary: [m.copy.copyBusy, m.copy.copyEnBusy, m.copy.copyEnText].join("|")
    function tryWrite(name, value) { try { m.copy[name] = value; return "written" } catch (e) { return "refused" } }
}
)QML",
                          QUrl(QStringLiteral("qrc:/test.qml")));
        model.copy()->setCopyBusy(true);
        model.copy()->setCopyEnText(QStringLiteral("Hat"));
        // m is a required property, so the object can only be created with it among the initial
        // properties. The view is declared after the model and the engine and is therefore
        // destroyed before both.
        std::unique_ptr<QObject> view(component.createWithInitialProperties({{"m", QVariant::fromValue(&model)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("summary").toString(), QStringLiteral("true|false|Hat"));
        // Each value tried differs from the one held (true, false and "Hat"), so a write that
        // slipped through would show in the comparisons after the loop as well as in the answer.
        const QList<std::pair<QString, QVariant>> writes{{QStringLiteral("copyBusy"), false},
                                                         {QStringLiteral("copyEnBusy"), true},
                                                         {QStringLiteral("copyEnText"), "fake"}};
        for (const auto &[name, value] : writes) {
            QVariant answer;
            // The QML function declares no types, so its parameters and its result travel as
            // QVariant; with other argument types the call would not find the method.
            QVERIFY(QMetaObject::invokeMethod(view.get(), "tryWrite", Q_RETURN_ARG(QVariant, answer),
                                              Q_ARG(QVariant, name), Q_ARG(QVariant, value)));
            QCOMPARE(answer.toString(), QStringLiteral("refused"));
        }
        QVERIFY(model.copy()->copyBusy());
        QVERIFY(!model.copy()->copyEnBusy());
        QCOMPARE(model.copy()->copyEnText(), QStringLiteral("Hat"));
    }

    // Both prompts end with the product's name and its selling points, taken over as they are. The
    // points come from the product's text, one per line, and are joined with "、" for the Chinese
    // prompt and ", " for the English one.
    void copyPrompts()
    {
        ToolFixture model(Fixture::session());
        const CopyTool &copy = *model.copy();
        model.product()->setProductName(QStringLiteral("草帽"));
        QVERIFY(copy.copyPrompt().endsWith(QStringLiteral("\n商品：草帽\n已知卖点：透气网布、加固连接、可视陪伴")));
        QVERIFY(copy.copyPrompt().contains(QStringLiteral(
            "\n{\"searchTitle\":\"搜索标题不超过30字，含核心词与卖点\",\"mainTitle\":\"主图卖点短标题不超过10字\",")));
        // Four line breaks make five lines: the three points share the last one and add no breaks
        // of their own.
        QCOMPARE(copy.copyPrompt().count(u'\n'), 4);
        QVERIFY(copy.copyEnPrompt().endsWith(
            QStringLiteral("\nProduct: 草帽\nKnown selling points: 透气网布, 加固连接, 可视陪伴")));
        // Without points the proof text takes their place on the same line. With the proof gone as
        // well the label stays and nothing follows it, so the line count of the prompt does not
        // depend on what the product has.
        model.product()->setPointsText(QString());
        model.product()->setProof(QStringLiteral("材质：棉"));
        QVERIFY(copy.copyPrompt().endsWith(QStringLiteral("\n已知卖点：材质：棉")));
        model.product()->setProof(QString());
        QVERIFY(copy.copyEnPrompt().endsWith(QStringLiteral("\nKnown selling points: ")));
    }

    // Each member of the reply is taken or left on its own: a blank or wrongly typed one leaves
    // the product's value standing while the others are still applied. The object is found
    // although prose and a code fence surround it.
    void chineseCopy()
    {
        auto model = newTools();
        CopyTool &copy = *model->copy();
        model->product()->setProductName(QStringLiteral("旧名"));
        // searchTitle holds only blanks, among them the ideographic space U+3000, so the name
        // stays. mainTitle loses its leading space but keeps its line break. subtitle is a number
        // and is passed over. Of the points, " " and 3 are dropped first and the first five of the
        // remaining seven are kept, so "五" still gets in though it is the seventh entry.
        const QString reply = QStringLiteral(
            "好的：\n```json\n{\"searchTitle\":\"  \\u3000 \",\"mainTitle\":\" 主标题\\n\","
            "\"subtitle\":7,\"points\":[\"一\",\" \",\"二\",3,\"三\",\"四\",\"五\",\"六\",\"七\"]}\n```");
        service.script(textPath, StandInService::Reply::json(200, {{"text", reply}}));
        // Read before the run: the reply replaces the points, and the prompt built afterwards
        // would no longer be the one that was sent.
        const QString prompt = copy.copyPrompt();
        copy.generateCopy();
        // The flag is up as soon as the call returns, before a reply can have been handled. That
        // is what lets the second call below be turned away, leaving a single request at the
        // service.
        QVERIFY(copy.copyBusy());
        QCOMPARE(model->toast(), QStringLiteral("AI 正在生成标题卖点…"));
        copy.generateCopy();
        QTRY_VERIFY(!copy.copyBusy());
        QCOMPARE(sent(textPath).size(), 1);
        QCOMPARE(sent(textPath).first().json().value("prompt").toString(), prompt);
        QCOMPARE(model->toast(), QStringLiteral("标题卖点已生成，可继续编辑"));
        QCOMPARE(model->product()->productName(), QStringLiteral("旧名"));
        QCOMPARE(model->product()->title(), QStringLiteral("主标题\n"));
        QCOMPARE(model->product()->subtitle(), QStringLiteral("宽敞空间 安心陪伴"));
        QCOMPARE(model->product()->pointsText(), QStringLiteral("一\n二\n三\n四\n五"));
        // The draft keeps the copy: the page saves it when told.
        QVERIFY(model->draftChanges() > 0);
    }

    // Rows differ in where the failure arises: the service answers with an error status, the text
    // holds no JSON object, or there is an object with nothing usable in it. All of them must end
    // in a toast and leave the product and the English copy alone.
    void copyFailures_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<StandInService::Reply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no object") << false << StandInService::Reply::json(200, {{"text", "好的"}})
                                   << "生成失败，请重试";
        QTest::newRow("service error") << false << StandInService::Reply::json(500, {{"error", "超时"}}) << "超时";
        // A JSON array parses, but the copy has to be an object, so this counts as no copy just
        // like plain prose.
        QTest::newRow("english: no object")
            << true << StandInService::Reply::json(200, {{"text", "[1]"}}) << "生成失败，请重试";
        // Without an "error" member the toast is made from the status code. An "error" that is
        // there but empty, as in the last two rows, gives the tool's own sentence asking to try
        // later instead.
        QTest::newRow("english: service error") << true << StandInService::Reply::json(503, {}) << "服务请求失败(503)";
        // An object from which nothing can be taken is no copy.
        QTest::newRow("members of the wrong types")
            << false
            << StandInService::Reply::json(
                   200, {{"text", R"({"searchTitle":1,"mainTitle":["x"],"subtitle":{},"points":"一"})"}})
            << "生成失败，请重试";
        // Here the types are right but there is nothing to take: the title is blank, and of the
        // points one is blank and the other is a number.
        QTest::newRow("blank members") << false
                                       << StandInService::Reply::json(
                                              200, {{"text", R"({"mainTitle":" ","points":[" ",2]})"}})
                                       << "生成失败，请重试";
        QTest::newRow("english: none of the keys")
            << true << StandInService::Reply::json(200, {{"text", R"({"other":1})"}}) << "生成失败，请重试";
        QTest::newRow("service error without a message")
            << false << StandInService::Reply::json(500, {{"error", ""}}) << "生成失败，请稍后重试";
        QTest::newRow("english: service error without a message")
            << true << StandInService::Reply::json(500, {{"error", ""}}) << "生成失败，请稍后重试";
    }
    void copyFailures()
    {
        QFETCH(bool, english);
        QFETCH(StandInService::Reply, reply);
        QFETCH(QString, toast);
        auto model = newTools();
        CopyTool &copy = *model->copy();
        // Gives the English run something it could lose. Setting it directly does not count as a
        // change of the draft either, or the count at the end could not be 0.
        copy.setCopyEnText(QStringLiteral("old"));
        service.script(textPath, reply);
        english ? copy.generateCopyEn() : copy.generateCopy();
        // Only one of the two runs was started; waiting for both flags serves either kind of row.
        QTRY_VERIFY(!copy.copyBusy() && !copy.copyEnBusy());
        QCOMPARE(model->toast(), toast);
        QCOMPARE(copy.copyEnText(), QStringLiteral("old"));
        // These are the points the fixture's product starts with, so an unusable reply has not
        // emptied the list.
        QCOMPARE(model->product()->pointsText(), QStringLiteral("透气网布\n加固连接\n可视陪伴"));
        QCOMPARE(model->draftChanges(), 0);
    }

    // The English text has the title, the subtitle and one "• " line per bullet, with a missing,
    // empty or wrongly typed part leaving no blank line behind.
    void englishCopyAndClipboard_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        // Without a title the subtitle comes first and keeps its leading space. Of the four
        // bullets the number and the empty string go, which leaves two lines.
        QTest::newRow("no title") << R"({"subtitle":" Cool all day","bullets":["Light",3,"","Foldable"]})"
                                  << " Cool all day\n• Light\n• Foldable";
        // The subtitle is empty and bullets is a string instead of an array, so only the title
        // remains, with no line break after it.
        QTest::newRow("all three") << R"({"title":"Straw Hat","subtitle":"","bullets":"x"})"
                                   << "Straw Hat";
    }
    void englishCopyAndClipboard()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        RecordingDesktop desktop;
        auto model = newTools();
        CopyTool &copy = *model->copy();
        service.script(textPath, StandInService::Reply::json(200, {{"text", reply}}));
        copy.generateCopyEn();
        QCOMPARE(model->toast(), QStringLiteral("AI 正在生成英文文案…"));
        QTRY_VERIFY(!copy.copyEnBusy());
        // Unlike the Chinese run this one changes no product field, so the prompt can still be
        // built after the run and match the one sent.
        QCOMPARE(sent(textPath).first().json().value("prompt").toString(), copy.copyEnPrompt());
        QCOMPARE(copy.copyEnText(), expected);
        QCOMPARE(model->toast(), QStringLiteral("英文文案已生成，可复制到 TikTok Listing"));
        QCOMPARE(model->draftChanges(), 0);

        // Replaces the toast of the finished run, so the comparison below sees what the clipboard
        // call itself does.
        model->setToast(QStringLiteral("before"));
        copy.copyEnToClipboard();
        if (expected.isEmpty()) {
            QVERIFY(desktop.copied.isEmpty());
            QCOMPARE(model->toast(), QStringLiteral("before"));
        } else {
            // Comparing the whole list also proves that the text was handed to the clipboard once.
            QCOMPARE(desktop.copied, QStringList{expected});
            QCOMPARE(model->toast(), QStringLiteral("英文文案已复制"));
        }
    }

    // The column tail is what follows the subtitle section, the part that varies. Sections without
    // content are left out heading and all, except for the points, whose heading stays.
    void copyDocument_data()
    {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("proof");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("tail");
        QTest::newRow("nothing but the texts") << ""
                                               << ""
                                               << ""
                                               << "【卖点】";
        // A slash separates points as a line break does, so "甲/乙" becomes two "· " lines. The
        // English copy goes in verbatim with its own "• " marks.
        QTest::newRow("points and English") << "甲/乙"
                                            << ""
                                            << "Hat\n• Light"
                                            << "【卖点】\n· 甲\n· 乙\n\n【跨境英文文案】\nHat\n• Light";
        QTest::newRow("proof") << "甲"
                               << "材质：棉"
                               << ""
                               << "【卖点】\n· 甲\n\n【信任背书】\n材质：棉";
    }
    void copyDocument()
    {
        QFETCH(QString, points);
        QFETCH(QString, proof);
        QFETCH(QString, english);
        QFETCH(QString, tail);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        // The slash cannot stand in a file name and the name is long: the suggested name turns the
        // slash into "-" and keeps the first 12 characters, ending at "护". Inside the document the
        // same name stands whole and with its slash.
        model.product()->setProductName(QStringLiteral("宝宝游戏围栏/婴儿爬行护栏加厚"));
        model.product()->setPointsText(points);
        model.product()->setProof(proof);
        model.copy()->setCopyEnText(english);
        const QString path = target.filePath(QStringLiteral("copy.txt"));
        // The dialog takes its answer from this queue when the export asks, so the path has to be
        // there before the call.
        dialogs.saveAnswers.enqueue(path);
        model.copy()->exportCopyDoc();
        QTRY_COMPARE(model.toast(), QStringLiteral("文案已导出"));
        QCOMPARE(dialogs.saveRequests.first().suggestedName, QStringLiteral("标题卖点_宝宝游戏围栏-婴儿爬行护.txt"));
        QCOMPARE(desktop.revealed, QStringList{path});
        // The file is compared byte for byte: UTF-8 without a byte order mark, plain "\n" between
        // lines, and no line break at the end.
        const QByteArray expected =
            QStringLiteral("【搜索标题】\n宝宝游戏围栏/婴儿爬行护栏加厚\n\n【主图卖点标题】\n宝宝专属活动区\n\n"
                           "【副标题】\n宽敞空间 安心陪伴\n\n")
                .toUtf8()
            + tail.toUtf8();
        QCOMPARE(fileBytes(path), expected);
    }

    // The English copy is the product's that was open when its run began,
    // also when another product was opened while it was written: once another
    // product is open it says whose it is, and that product's text file
    // leaves it out; the export writes it into a file of its own named after
    // its product beside it, the toast saying so. Back on its product, the
    // file holds it.
    void englishCopyKeepsItsProduct_data()
    {
        QTest::addColumn<bool>("openedWhileWritten");
        QTest::newRow("another product opened after it came") << false;
        QTest::newRow("another product opened while it was written") << true;
    }
    void englishCopyKeepsItsProduct()
    {
        QFETCH(bool, openedWhileWritten);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        auto model = newTools();
        CopyTool &copy = *model->copy();
        Fixture::openProduct(*model, QStringLiteral("2"), QStringLiteral("乙"));
        StandInService::Reply reply =
            StandInService::Reply::json(200, {{"text", R"({"title":"Straw Hat","bullets":["Light"]})"}});
        // A held reply stays at the service until releaseHeld, which keeps the run open for as
        // long as the test needs to switch products.
        reply.held = openedWhileWritten;
        service.script(textPath, reply);
        copy.generateCopyEn();
        if (openedWhileWritten) {
            // Waits until the request has reached the service. Switching earlier could change the
            // product before the run had sent anything, which is another case.
            QTRY_COMPARE(service.heldCount(), 1);
            Fixture::openProduct(*model, QStringLiteral("3"), QStringLiteral("丙"));
            service.releaseHeld();
        }
        QTRY_VERIFY(!copy.copyEnBusy());
        QCOMPARE(copy.copyEnText(), QStringLiteral("Straw Hat\n• Light"));
        // In the row without the switch product 2 is still open, so the copy is at home and names
        // no origin.
        QCOMPARE(copy.copyEnFrom(), openedWhileWritten ? QStringLiteral("来自「乙」") : QString());
        QSignalSpy announced(&copy, &CopyTool::copyEnFromChanged);
        Fixture::openProduct(*model, QStringLiteral("3"), QStringLiteral("丙"));
        QCOMPARE(copy.copyEnFrom(), QStringLiteral("来自「乙」"));
        // In the row that switched during the run product 3 is already open, so opening it again
        // need not change the origin. In the other row the origin turns from empty to 乙 here and
        // views must be told.
        QVERIFY(openedWhileWritten || !announced.isEmpty());

        const QString path = target.filePath(QStringLiteral("copy.txt"));
        dialogs.saveAnswers.enqueue(path);
        copy.exportCopyDoc();
        QTRY_COMPARE(model->toast(),
                     QStringLiteral("文案已导出 · 英文文案来自「乙」，已另存为「跨境英文文案_乙.txt」"));
        // The dialog was asked for the document alone; the English file takes its place beside it
        // without a question of its own, and only the document is revealed.
        QCOMPARE(dialogs.saveRequests.last().suggestedName, QStringLiteral("标题卖点_丙.txt"));
        QCOMPARE(fileBytes(target.filePath(QStringLiteral("跨境英文文案_乙.txt"))),
                 QStringLiteral("商品：乙（产品ID：2）\n【跨境英文文案】\nStraw Hat\n• Light").toUtf8());
        QCOMPARE(desktop.revealed, QStringList{path});
        const QByteArray ofProduct3 = fileBytes(path);
        QVERIFY(ofProduct3.startsWith(QStringLiteral("【搜索标题】\n丙\n").toUtf8()));
        // As the file of a product without an English copy: it ends with the points.
        QVERIFY(ofProduct3.endsWith(QStringLiteral("【卖点】\n· 透气网布\n· 加固连接\n· 可视陪伴").toUtf8()));

        // Being away has not dropped the copy. Back on product 2 the origin is empty again and the
        // export puts the text into the document. Its plain toast differs from the longer one
        // still showing, so the wait cannot end on the earlier export.
        Fixture::openProduct(*model, QStringLiteral("2"), QStringLiteral("乙"));
        QCOMPARE(copy.copyEnFrom(), QString());
        const QString ofProduct2 = target.filePath(QStringLiteral("copy2.txt"));
        dialogs.saveAnswers.enqueue(ofProduct2);
        copy.exportCopyDoc();
        QTRY_COMPARE(model->toast(), QStringLiteral("文案已导出"));
        QVERIFY(fileBytes(ofProduct2)
                    .endsWith(QStringLiteral("· 可视陪伴\n\n【跨境英文文案】\nStraw Hat\n• Light").toUtf8()));
    }

    // A collection puts another product in the open one's place under the
    // same offer ID (every pasted link's product has the empty one): an
    // English copy written before it, or while it was applied, is still the
    // copy of the product it was written for, named as that product last was
    // while open. It says whose it is, and the collected product's text file
    // leaves it out, the export writing it into a file of its own named after
    // its product.
    void englishCopyKeepsItsProductAcrossACollection_data()
    {
        QTest::addColumn<bool>("collectedWhileWritten");
        QTest::newRow("collected after it came") << false;
        QTest::newRow("collected while it was written") << true;
    }
    void englishCopyKeepsItsProductAcrossACollection()
    {
        QFETCH(bool, collectedWhileWritten);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        auto model = newTools();
        CopyTool &copy = *model->copy();
        // Two products collected this way cannot be told apart by offer ID, so the test fails if
        // ownership is decided by comparing IDs.
        Fixture::applyCollection(*model, QStringLiteral("甲"));
        StandInService::Reply reply =
            StandInService::Reply::json(200, {{"text", R"({"title":"Straw Hat","bullets":["Light"]})"}});
        reply.held = collectedWhileWritten;
        service.script(textPath, reply);
        copy.generateCopyEn();
        if (collectedWhileWritten) {
            QTRY_COMPARE(service.heldCount(), 1);
            Fixture::applyCollection(*model, QStringLiteral("乙"));
            service.releaseHeld();
        }
        QTRY_VERIFY(!copy.copyEnBusy());
        QCOMPARE(copy.copyEnText(), QStringLiteral("Straw Hat\n• Light"));
        // The name expected in the origin, the toast and the file name. A copy caught by the
        // collection during its run keeps 甲, the name its product had when it was replaced.
        QString writtenFor = QStringLiteral("甲");
        if (!collectedWhileWritten) {
            QCOMPARE(copy.copyEnFrom(), QString());
            // Renaming the open product does not make it another one: the origin stays empty, but
            // the name remembered for later follows, so the copy is afterwards said to come from
            // "甲 加厚款".
            model->product()->setProductName(QStringLiteral("甲 加厚款"));
            QCOMPARE(copy.copyEnFrom(), QString());
            writtenFor = QStringLiteral("甲 加厚款");
            QSignalSpy announced(&copy, &CopyTool::copyEnFromChanged);
            Fixture::applyCollection(*model, QStringLiteral("乙"));
            QVERIFY(!announced.isEmpty());
        }
        const QString from = QStringLiteral("来自「") + writtenFor + QStringLiteral("」");
        QCOMPARE(copy.copyEnFrom(), from);

        const QString path = target.filePath(QStringLiteral("copy.txt"));
        dialogs.saveAnswers.enqueue(path);
        copy.exportCopyDoc();
        const QString englishFile = QStringLiteral("跨境英文文案_") + writtenFor + QStringLiteral(".txt");
        QTRY_COMPARE(model->toast(),
                     QStringLiteral("文案已导出 · 英文文案") + from + QStringLiteral("，已另存为「") + englishFile
                         + QStringLiteral("」"));
        QCOMPARE(dialogs.saveRequests.last().suggestedName, QStringLiteral("标题卖点_乙.txt"));
        // A pasted link's product has no offer ID: its name alone.
        QCOMPARE(fileBytes(target.filePath(englishFile)),
                 (QStringLiteral("商品：") + writtenFor + QStringLiteral("\n【跨境英文文案】\nStraw Hat\n• Light"))
                     .toUtf8());
        const QByteArray ofB = fileBytes(path);
        QVERIFY(ofB.startsWith(QStringLiteral("【搜索标题】\n乙\n").toUtf8()));
        // Neither the text nor its heading may be there; an empty English section would be wrong
        // as well.
        QVERIFY(!ofB.contains("Straw Hat"));
        QVERIFY(!ofB.contains(QStringLiteral("【跨境英文文案】").toUtf8()));
    }

    // The English copy's own file replaces nothing: a file of its name that is
    // there, or that the seller chose for the document, stays, and the copy
    // goes into the first free "(2)", "(3)" ….
    void englishCopyFileReplacesNothing()
    {
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        auto model = newTools();
        CopyTool &copy = *model->copy();
        Fixture::openProduct(*model, QStringLiteral("2"), QStringLiteral("乙"));
        service.script(textPath, StandInService::Reply::json(200, {{"text", R"({"title":"Straw Hat"})"}}));
        copy.generateCopyEn();
        QTRY_COMPARE(copy.copyEnText(), QStringLiteral("Straw Hat"));
        Fixture::openProduct(*model, QStringLiteral("3"), QStringLiteral("丙"));
        // Sets up both kinds of taken name: the plain one is a file on disk, and "(2)" is the path
        // answered in the dialog for the document. The English copy must therefore skip two names
        // and land on "(3)".
        const QString there = target.filePath(QStringLiteral("跨境英文文案_乙.txt"));
        QFile old(there);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the seller's own");
        // Closing writes out the buffered bytes, so the export meets the complete file.
        old.close();
        dialogs.saveAnswers.enqueue(target.filePath(QStringLiteral("跨境英文文案_乙 (2).txt")));
        copy.exportCopyDoc();
        QTRY_COMPARE(model->toast(),
                     QStringLiteral("文案已导出 · 英文文案来自「乙」，已另存为「跨境英文文案_乙 (3).txt」"));
        QCOMPARE(fileBytes(there), QByteArray("the seller's own"));
        QVERIFY(fileBytes(target.filePath(QStringLiteral("跨境英文文案_乙 (2).txt")))
                    .startsWith(QStringLiteral("【搜索标题】\n丙\n").toUtf8()));
        QCOMPARE(fileBytes(target.filePath(QStringLiteral("跨境英文文案_乙 (3).txt"))),
                 QStringLiteral("商品：乙（产品ID：2）\n【跨境英文文案】\nStraw Hat").toUtf8());
    }

    // Export names keep the start of a name: the English copies of two
    // products whose names start alike go into "跨境英文文案_<start>.txt" and
    // its "(2)", and each file's first line names its product whole, with its
    // offer ID (a line break in the name stands as a space there).
    void englishCopyFileNamesItsProduct()
    {
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        auto model = newTools();
        CopyTool &copy = *model->copy();
        // The two names agree in their first 12 characters, up to "帽", which is as much as the
        // file name keeps. The second has its line break right after that, so the break never
        // reaches the file name, while the toast shows it as it is.
        const QString kids = QStringLiteral("【演示】夏季宽檐防晒草帽 儿童款");
        const QString adults = QStringLiteral("【演示】夏季宽檐防晒草帽\n成人款");
        // One full round: write English copy for a product, move on to product 9, export there.
        // The document's path carries the offer ID, so the two rounds collide in the name of the
        // English file and nowhere else.
        const auto exportBeside = [&](const QString &offerId, const QString &name, const char *english) {
            Fixture::openProduct(*model, offerId, name);
            service.script(textPath, StandInService::Reply::json(200, {{"text", english}}));
            copy.generateCopyEn();
            QTRY_VERIFY(!copy.copyEnBusy());
            Fixture::openProduct(*model, QStringLiteral("9"), QStringLiteral("丙"));
            dialogs.saveAnswers.enqueue(target.filePath(QStringLiteral("copy-") + offerId + QStringLiteral(".txt")));
            // The run has left its own toast. It is cleared so that waiting for a toast means
            // waiting for the export.
            model->setToast(QString());
            copy.exportCopyDoc();
            QTRY_VERIFY(!model->toast().isEmpty());
        };
        exportBeside(QStringLiteral("101"), kids, R"({"title":"Kids Hat"})");
        exportBeside(QStringLiteral("102"), adults, R"({"title":"Sun Hat"})");
        QCOMPARE(model->toast(),
                 QStringLiteral("文案已导出 · 英文文案来自「【演示】夏季宽檐防晒草帽\n成人款」，已另存为「"
                                "跨境英文文案_【演示】夏季宽檐防晒草帽 (2).txt」"));
        QCOMPARE(fileBytes(target.filePath(QStringLiteral("跨境英文文案_【演示】夏季宽檐防晒草帽.txt"))),
                 QStringLiteral("商品：【演示】夏季宽檐防晒草帽 儿童款（产品ID：101）\n【跨境英文文案】\nKids Hat")
                     .toUtf8());
        QCOMPARE(
            fileBytes(target.filePath(QStringLiteral("跨境英文文案_【演示】夏季宽檐防晒草帽 (2).txt"))),
            QStringLiteral("商品：【演示】夏季宽檐防晒草帽 成人款（产品ID：102）\n【跨境英文文案】\nSun Hat").toUtf8());
    }

    // A failed write says why in the seller's words.
    void copyDocumentWriteFails_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("toast");
        // The folder "gone" is never created inside the temporary one, so the file cannot be
        // opened at all.
        QTest::newRow("folder gone") << QStringLiteral("gone") << QStringLiteral("导出失败：无法写入文件");
        QTest::newRow("disk full") << QStringLiteral("full") << QStringLiteral("导出失败：磁盘空间不足");
    }
    void copyDocumentWriteFails()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, toast);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        dialogs.saveAnswers.enqueue(
            target.filePath(obstacle == "gone" ? QStringLiteral("gone/copy.txt") : QStringLiteral("copy.txt")));
        // A disk that takes no more than a few bytes of a file.
        std::optional<FileSizeLimit> full;
        // 16 bytes are less than the document's first heading, whose six characters take 18 bytes
        // in UTF-8, so the write breaks off whatever the product holds. The optional keeps the
        // limit out of the other row.
        if (obstacle == "full")
            full.emplace(16);
        model.copy()->exportCopyDoc();
        QTRY_VERIFY(!model.toast().isEmpty());
        // Lifted only after the toast, since the writing may go on after the call has returned; an
        // earlier reset could let it succeed.
        full.reset();
        QCOMPARE(model.toast(), toast);
        QVERIFY(desktop.revealed.isEmpty());
    }
};

// The .moc file has to be included after the class because a Q_OBJECT class defined in a source
// file, not a header, gets its meta-object code that way.
MAVELO_TEST_MAIN(TestCopyTool)
#include "tst_copytool.moc"
