#include "AnsweringQuestions.h"
#include "HeldWorkers.h"
#include "TestSupport.h"
#include "ToolBench.h"

#include "core/AtomicFile.h"
#include "core/ExportTargets.h"
#include "core/QuitWait.h"
#include "workbench/pictures/ExportFiles.h"
#include "workbench/text/WorkbenchText.h"

#include <QImageReader>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

#include <optional>

using namespace Fixture;

namespace {

// Holds every export worker the moment an export claims `path`: its
// write, and whatever the workers are handed after it, waits until release().
class HoldOnClaim
{
public:
    explicit HoldOnClaim(const QString &path)
    {
        QObject::connect(&ExportTargets::instance(), &ExportTargets::changed, &m_context, [this, path] {
            if (!held && ExportTargets::claimed(path))
                held.emplace(ExportFiles::workers());
        });
    }
    void release()
    {
        if (held)
            held->release();
    }

    std::optional<HeldWorkers> held;

private:
    QObject m_context;
};

}

// What the exports of every tool share (client/workbench/pictures/ExportFiles):
// the names' parts, a folder that is there already, nothing to export or a
// cancelled dialog, the dialogs' titles, a saved file's suffix and a file that
// is there already, where the dialogs start, and a desktop without a file
// manager. The main images' package is tested beside its tool
// (tests/workbench/mainimages/tst_mainimageexports).
class TestExportFiles : public QObject
{
    Q_OBJECT

private:
    StandInService service;

    QString png() const { return pictureDataUrl("PNG", "image/png"); }

    // The tool whose action a single-file export is.
    static QObject *fileExportOwner(ToolFixture &model, const QString &action)
    {
        return action == "exportPoster"    ? static_cast<QObject *>(model.poster())
            : action == "exportDetailLong" ? static_cast<QObject *>(model.detail())
                                           : static_cast<QObject *>(model.copy());
    }
    QString jpeg() const { return pictureDataUrl("JPEG", "image/jpeg"); }

private slots:
    void initTestCase() { QVERIFY(service.startAsServiceRoot()); }

    void init() { TestSupport::wipeClientState(); }

    void nameParts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        const QString longName =
            QStringLiteral("一二三四五六七八九十👍🏽ABCDEFGHIJKLMN"); // 25 characters as seen
        QTest::newRow("slash") << "A/B 套装" << 20 << "A-B 套装";
        QTest::newRow("20") << longName << 20 << "一二三四五六七八九十👍🏽ABCDEFGHI";
        QTest::newRow("16") << longName << 16 << "一二三四五六七八九十👍🏽ABCDE";
        QTest::newRow("12") << longName << 12 << "一二三四五六七八九十👍🏽A";
        QTest::newRow("control characters") << QString("a\tb\nc\x7f/d\x01") << 20 << "abc-d";
        QTest::newRow("right-to-left override") << QStringLiteral("A\u202Egnp.exe") << 20 << "Agnp.exe";
        QTest::newRow("line and paragraph separators") << QStringLiteral("宝宝\u2028围栏\u2029") << 20 << "宝宝围栏";
        // Bidi marks, isolates and embeddings, zero-width and word-joining
        // characters, a byte order mark, a C1 control, a tag character from
        // beyond the basic plane: all invisible, all dropped. Emoji stay.
        QTest::newRow("invisible format characters") << QStringLiteral(
            "a\u200Eb\u200Fc\u2066d\u2069e\u202Af\u202Cg\u200Bh\u2060i\uFEFFj\u0085k\U000E0041l👍🏽")
                                                     << 20 << "abcdefghijkl👍🏽";
        QTest::newRow("empty") << "" << 12 << "";
    }
    void nameParts()
    {
        QFETCH(QString, name);
        QFETCH(int, length);
        QFETCH(QString, expected);
        ToolFixture model(Fixture::session());
        model.product()->setProductName(name);
        QCOMPARE(WorkbenchText::exportNamePart(model.product()->productName(), length), expected);
    }

    // The package folder of that name is there already (products of one shop
    // share the first 20 characters of their names). Files of the names this
    // export writes are replaced only when the seller chooses "替换";
    // "另存到新文件夹" (what Escape and closing the question answer too)
    // writes into the first free "(2)", "(3)" …, cut to what the file system
    // takes, and leaves every file there byte for byte. An empty folder, or
    // one holding other names, is written into without a question. The toast
    // names the folder written. The SKU images' folder export is the same.
    void exportFolderAlreadyThere_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("there"); // under the chosen folder; a trailing "/" is a folder
        QTest::addColumn<int>("answer"); // -1: no question; 1: 替换; 0: 另存到新文件夹
        QTest::addColumn<QString>("written"); // the folder the pictures go into

        const QString shop = QStringLiteral("ABCDEFGHIJ一二三四五六七八九十");
        const QString p = QStringLiteral("映岚主图_") + shop;
        const QString other = p + QStringLiteral("/1-卖点主图.png"); // the first product's shot 1
        QTest::newRow("empty folder") << "main" << shop + "-蓝" << QStringList{p + "/"} << -1 << p;
        QTest::newRow("other names in it") << "main" << shop + "-蓝" << QStringList{p + "/2-场景主图.png"} << -1 << p;
        QTest::newRow("same names, replace")
            << "main" << shop + "-蓝" << QStringList{other, p + "/2-场景主图.png"} << 1 << p;
        QTest::newRow("same names, new folder") << "main" << shop + "-蓝" << QStringList{other} << 0 << p + " (2)";
        QTest::newRow("(2) taken too") << "main" << shop + "-蓝" << QStringList{other, p + " (2)/", p + " (3)"} << 0
                                       << p + " (4)";
        // 121 bytes a character: two fit after the prefix (13 bytes), one beside " (2)".
        const QString wide = u'e' + QString(60, QChar(0x0301));
        QTest::newRow("cut to the name limit")
            << "main" << wide.repeated(20) << QStringList{"映岚主图_" + wide.repeated(2) + "/3-细节特写.jpg"} << 0
            << "映岚主图_" + wide + " (2)";
        const QString sku = QStringLiteral("SKU白底_ABCDEFGHIJ一二三四五六");
        QTest::newRow("SKU images, new folder")
            << "sku" << shop << QStringList{sku + "/SKU1白底.png"} << 0 << sku + " (2)";
    }
    void exportFolderAlreadyThere()
    {
        QFETCH(QString, tool);
        QFETCH(QString, name);
        QFETCH(QStringList, there);
        QFETCH(int, answer);
        QFETCH(QString, written);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        AnsweringQuestions questions(answer == 1);
        const QDir place(target.path());
        for (const QString &entry : there) {
            if (entry.endsWith(u'/'))
                QVERIFY(place.mkpath(entry));
            else
                QVERIFY(place.mkpath(QFileInfo(entry).path())
                        && !AtomicFile::write(place.filePath(entry), entry.toUtf8()));
        }
        ToolFixture model(Fixture::session());
        presetOff(model);
        model.product()->setProductName(name);
        QMap<QString, QByteArray> ours; // file name: bytes
        if (tool == "main") {
            model.product()->setGenerated({{0, GenImage(png())}, {2, GenImage(jpeg())}});
            ours = {{"1-卖点主图.png", pictureBytes("PNG")}, {"3-细节特写.jpg", pictureBytes("JPEG")}};
        } else {
            model.sku()->setSkuList({QStringLiteral("s1")});
            model.sku()->setSkuGenerated({{QStringLiteral("s1"), GenImage(png())}});
            ours = {{"SKU1白底.png", pictureBytes("PNG")}};
        }
        dialogs.folderAnswers.enqueue(target.path());
        if (tool == "main")
            model.mainImages()->exportPackage();
        else
            model.sku()->exportSkuImages();
        QTRY_VERIFY(!desktop.folders.isEmpty());

        const QString folder = place.filePath(written);
        QCOMPARE(desktop.folders, QStringList{folder});
        QVERIFY2(written.toUtf8().size() <= 255, qPrintable(written));
        QCOMPARE(model.toast(),
                 QStringLiteral("已导出 ") + QString::number(ours.size())
                     + (tool == "main" ? QStringLiteral(" 张主图") : QStringLiteral(" 张 SKU 白底图"))
                     + QStringLiteral("到「") + written + QStringLiteral("」"));
        QCOMPARE(questions.asked.size(), answer >= 0 ? 1 : 0);
        if (answer >= 0) {
            const QString asked = QFileInfo(there.first()).path();
            QCOMPARE(questions.asked.first().text,
                     QStringLiteral("文件夹「") + asked + QStringLiteral("」里已有同名图片，替换它们吗？"));
            QCOMPARE(questions.asked.first().goOnLabel, QStringLiteral("替换"));
            QCOMPARE(questions.asked.first().cancelLabel, QStringLiteral("另存到新文件夹"));
        }
        for (auto it = ours.cbegin(); it != ours.cend(); ++it)
            QCOMPARE(fileBytes(QDir(folder).filePath(it.key())), it.value());
        // Every file that was there and is not one of ours in the folder written is as it was.
        for (const QString &entry : there) {
            const QFileInfo file(place.filePath(entry));
            if (entry.endsWith(u'/') || (file.absolutePath() == folder && ours.contains(file.fileName())))
                continue;
            QCOMPARE(fileBytes(file.filePath()), entry.toUtf8());
        }
    }

    void nothingToExportOrCancelled_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("empty");
        QTest::newRow("package") << "package"
                                 << "还没有已生成的主图，先生成再导出";
        QTest::newRow("sku") << "sku"
                             << "还没有已生成的 SKU 白底图，先生成再导出";
        QTest::newRow("poster") << "poster"
                                << "还没有海报，先生成再导出";
    }
    void nothingToExportOrCancelled()
    {
        QFETCH(QString, action);
        QFETCH(QString, empty);
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        const auto run = [&] {
            if (action == "package")
                model.mainImages()->exportPackage();
            else if (action == "sku")
                model.sku()->exportSkuImages();
            else
                model.poster()->exportPoster();
        };
        model.product()->setGenerated({{0, GenImage(QString())}});
        model.poster()->setPosterImage(QStringLiteral("data:image/png;base64,@@@@"));
        run();
        QCOMPARE(model.toast(), empty);

        // With something to export, a cancelled panel does nothing.
        model.product()->setGenerated({{0, GenImage(png())}});
        model.sku()->setSkuList({QStringLiteral("s")});
        model.sku()->setSkuGenerated({{QStringLiteral("s"), GenImage(png())}});
        model.poster()->setPosterImage(png());
        model.setToast(QStringLiteral("before"));
        run();
        // The panel answers within the call: no export work is left under way.
        QVERIFY(TestSupport::waitForWorkers());
        QCOMPARE(model.toast(), QStringLiteral("before"));
        QVERIFY(desktop.folders.isEmpty() && desktop.revealed.isEmpty());
        QCOMPARE(dialogs.saveRequests.size() + (action == "poster" ? 0 : 1), 1);
    }

    // Every dialog of the workbench's tools has a title (the page's sheet
    // import: model/tst_workbenchimport).
    void everyDialogHasATitle_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("main images") << "exportPackage"
                                     << "导出主图";
        QTest::newRow("SKU images") << "exportSkuImages"
                                    << "导出 SKU 白底图";
        QTest::newRow("poster") << "exportPoster"
                                << "导出活动海报";
        QTest::newRow("detail long image") << "exportDetailLong"
                                           << "导出详情长图";
        QTest::newRow("listing copy") << "exportCopyDoc"
                                      << "导出标题卖点";
        QTest::newRow("photo upload") << "uploadImages"
                                      << "上传商品图片";
    }
    void everyDialogHasATitle()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        model.product()->setGenerated({{0, GenImage(png())}});
        model.sku()->setSkuList({QStringLiteral("s1")});
        model.sku()->setSkuGenerated({{QStringLiteral("s1"), GenImage(png())}});
        model.poster()->setPosterImage(png());
        model.detail()->setDetailLongImage(png());
        // Each action is its tool's own.
        QObject *owner = action == "exportSkuImages"                ? static_cast<QObject *>(model.sku())
            : action == "exportPackage" || action == "uploadImages" ? static_cast<QObject *>(model.mainImages())
                                                                    : fileExportOwner(model, action);
        QVERIFY(QMetaObject::invokeMethod(owner, action.toLatin1().constData()));
        QStringList titles;
        for (const auto &request : dialogs.openRequests)
            titles << request.title;
        for (const auto &request : dialogs.saveRequests)
            titles << request.title;
        for (const auto &request : dialogs.folderRequests)
            titles << request.title;
        QCOMPARE(titles, QStringList{title});
    }

    // A saved file always ends in its type's suffix, whatever name the seller
    // typed: a picture in ".png", the listing copy in ".txt".
    void savedFilesEndInTheirType_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("poster, no suffix") << "exportPoster"
                                           << "海报"
                                           << "海报.png";
        QTest::newRow("poster, another picture suffix") << "exportPoster"
                                                        << "x.jpg"
                                                        << "x.jpg.png";
        QTest::newRow("poster, .png") << "exportPoster"
                                      << "p.png"
                                      << "p.png";
        QTest::newRow("long image, no suffix") << "exportDetailLong"
                                               << "详情"
                                               << "详情.png";
        QTest::newRow("long image, .webp") << "exportDetailLong"
                                           << "x.webp"
                                           << "x.webp.png";
        QTest::newRow("long image, .PNG") << "exportDetailLong"
                                          << "X.PNG"
                                          << "X.PNG";
        QTest::newRow("copy, no suffix") << "exportCopyDoc"
                                         << "文案"
                                         << "文案.txt";
        QTest::newRow("copy, another suffix") << "exportCopyDoc"
                                              << "文案.doc"
                                              << "文案.doc.txt";
        QTest::newRow("copy, .TXT") << "exportCopyDoc"
                                    << "文案.TXT"
                                    << "文案.TXT";
    }
    void savedFilesEndInTheirType()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        model.poster()->setPosterImage(png());
        model.detail()->setDetailLongImage(png());
        dialogs.saveAnswers.enqueue(target.filePath(typed));
        QVERIFY(QMetaObject::invokeMethod(fileExportOwner(model, action), action.toLatin1().constData()));
        const QString path = target.filePath(written);
        QTRY_COMPARE(desktop.revealed, QStringList{path});
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{written});
        if (action == "exportCopyDoc")
            QVERIFY(fileBytes(path).startsWith(QStringLiteral("【搜索标题】").toUtf8()));
        else
            QCOMPARE(QImageReader(path).format(), QByteArray("png"));
    }

    // A file already there under the name a save dialog gives (its suffix
    // added) is replaced only when the seller says so. Kept, it stays byte for
    // byte, nothing is said, and the dialog comes back at that name in that
    // folder (here cancelled).
    void savedFileAlreadyThere_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("replace");
        for (const bool replace : {true, false}) {
            const char *answer = replace ? ", replaced" : ", kept";
            QTest::addRow("poster%s", answer) << "exportPoster"
                                              << "海报"
                                              << "海报.png" << replace;
            QTest::addRow("long image%s", answer) << "exportDetailLong"
                                                  << "长图.png"
                                                  << "长图.png" << replace;
            QTest::addRow("copy%s", answer) << "exportCopyDoc"
                                            << "文案"
                                            << "文案.txt" << replace;
        }
    }
    void savedFileAlreadyThere()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QFETCH(bool, replace);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        model.poster()->setPosterImage(png());
        model.detail()->setDetailLongImage(png());
        const QString path = target.filePath(file);
        const QByteArray theirs("a file of the seller's own");
        QVERIFY(!AtomicFile::write(path, theirs));
        dialogs.saveAnswers.enqueue(target.filePath(typed));
        dialogs.replaceAnswers.enqueue(replace);
        model.setToast(QStringLiteral("before"));
        QVERIFY(QMetaObject::invokeMethod(fileExportOwner(model, action), action.toLatin1().constData()));
        QCOMPARE(dialogs.replaceAsked, QStringList{path});
        if (replace) {
            QTRY_COMPARE(desktop.revealed, QStringList{path});
            QVERIFY(fileBytes(path) != theirs);
            QCOMPARE(dialogs.saveRequests.size(), 1);
            return;
        }
        QVERIFY(TestSupport::waitForWorkers());
        QCOMPARE(fileBytes(path), theirs);
        QCOMPARE(model.toast(), QStringLiteral("before"));
        QVERIFY(desktop.revealed.isEmpty());
        QCOMPARE(dialogs.saveRequests.size(), 2);
        QCOMPARE(dialogs.saveRequests.last().suggestedName, file);
        QCOMPARE(dialogs.startFolders.last(), target.path());
    }

    // Every export decodes its pictures and writes its files on the workers:
    // with them held, the export is back in the event loop (the window goes
    // on drawing) and nothing is written yet, not even after the folder's
    // replace question; once they go, the file is there whole, by one atomic
    // write (no temporary file left), and the toast comes.
    void exportsWriteOnWorkers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file"); // the file written, under the chosen folder
        QTest::addColumn<QString>("toast");
        QTest::newRow("main images") << "exportPackage"
                                     << "映岚主图_帽/1-卖点主图.png"
                                     << "已导出 1 张主图到「映岚主图_帽」";
        QTest::newRow("SKU images") << "exportSkuImages"
                                    << "SKU白底_帽/SKU1白底.png"
                                    << "已导出 1 张 SKU 白底图到「SKU白底_帽」";
        QTest::newRow("poster") << "exportPoster"
                                << "海报.png"
                                << "海报已导出";
        QTest::newRow("detail long image") << "exportDetailLong"
                                           << "长图.png"
                                           << "详情长图已导出";
        QTest::newRow("listing copy") << "exportCopyDoc"
                                      << "文案.txt"
                                      << "文案已导出";
    }
    void exportsWriteOnWorkers()
    {
        QFETCH(QString, action);
        QFETCH(QString, file);
        QFETCH(QString, toast);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        AnsweringQuestions questions(true);
        ToolFixture model(Fixture::session());
        presetOff(model);
        model.product()->setProductName(QStringLiteral("帽"));
        model.product()->setGenerated({{0, GenImage(png())}});
        model.sku()->setSkuList({QStringLiteral("s1")});
        model.sku()->setSkuGenerated({{QStringLiteral("s1"), GenImage(png())}});
        model.poster()->setPosterImage(png());
        model.detail()->setDetailLongImage(png());
        QVERIFY(TestSupport::waitForWorkers());

        const bool folder = file.contains(u'/');
        const QString path = target.filePath(file);
        const QByteArray earlier("an earlier export");
        std::optional<HeldWorkers> held;
        if (folder) {
            // A file of the name to be written is there: the seller is asked
            // first, and "替换" holds the workers.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()) && !AtomicFile::write(path, earlier));
            dialogs.folderAnswers.enqueue(target.path());
            questions.meanwhile = [&held] { held.emplace(ExportFiles::workers()); };
        } else {
            dialogs.saveAnswers.enqueue(path);
            held.emplace(ExportFiles::workers());
        }
        model.setToast(QStringLiteral("before"));
        QObject *owner = action == "exportPackage" ? static_cast<QObject *>(model.mainImages())
            : action == "exportSkuImages"          ? static_cast<QObject *>(model.sku())
                                                   : fileExportOwner(model, action);
        QVERIFY(QMetaObject::invokeMethod(owner, action.toLatin1().constData()));
        if (folder)
            QTRY_VERIFY(held);
        bool drawn = false;
        QTimer::singleShot(0, [&drawn] { drawn = true; });
        QTRY_VERIFY(drawn);
        QCOMPARE(model.toast(), QStringLiteral("before"));
        if (folder)
            QCOMPARE(fileBytes(path), earlier);
        else
            QVERIFY(!QFileInfo::exists(path));

        held->release();
        QTRY_COMPARE(model.toast(), toast);
        if (action == "exportCopyDoc")
            QVERIFY(fileBytes(path).startsWith(QStringLiteral("【搜索标题】").toUtf8()));
        else
            QCOMPARE(fileBytes(path), pictureBytes("PNG"));
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
    }

    // Two exports of the main images into one folder: the first still
    // fetching its second picture (a link, which then cannot be fetched), the
    // second getting to its files first. The first looks at the folder while
    // the second's files are still to be written (the workers busy) and sees
    // it as written: it asks, and "另存到新文件夹" takes the first "(n)" that
    // is neither there nor being written; "替换" writes after the second, so
    // the first's picture is what stays. Every toast names a folder holding
    // that export's picture.
    void twoFolderExportsIntoOneFolder_data()
    {
        QTest::addColumn<bool>("earlier"); // an earlier export's file of the same name is there
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("second"); // the folder the second export writes
        QTest::addColumn<QString>("first"); // the folder the first export writes
        const QString p = QStringLiteral("映岚主图_帽");
        QTest::newRow("folder being written, new folder") << false << false << 1 << p << p + " (2)";
        QTest::newRow("folder being written, replace") << false << true << 1 << p << p;
        QTest::newRow("earlier export there, new folder twice") << true << false << 2 << p + " (2)" << p + " (3)";
    }
    void twoFolderExportsIntoOneFolder()
    {
        QFETCH(bool, earlier);
        QFETCH(bool, replace);
        QFETCH(int, questions);
        QFETCH(QString, second);
        QFETCH(QString, first);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        AnsweringQuestions answers(replace);
        const QDir place(target.path());
        const QString base = place.filePath(QStringLiteral("映岚主图_帽"));
        const QString shot = QStringLiteral("1-卖点主图.png");
        const QByteArray earlierBytes("an earlier export");
        if (earlier)
            QVERIFY(QDir().mkpath(base) && !AtomicFile::write(QDir(base).filePath(shot), earlierBytes));
        StandInService::Reply gone = StandInService::Reply::raw(404, QByteArray(), QByteArray());
        gone.held = true;
        service.script(QStringLiteral("/pictures/gone.png"), gone);
        const auto restore = qScopeGuard([this] { service.clearScripts(); });
        ToolFixture model(Fixture::session());
        presetOff(model);
        model.product()->setProductName(QStringLiteral("帽"));
        QSignalSpy toasts(model.mainImages(), &MainImageTool::toast);
        const QByteArray firstBytes = pictureBytes("PNG", Qt::red);
        const QByteArray secondBytes = pictureBytes("PNG", Qt::blue);

        model.product()->setGenerated({{0, GenImage(TestPictures::dataUrl(firstBytes))},
                                       {1, GenImage(service.url(QStringLiteral("/pictures/gone.png")))}});
        dialogs.folderAnswers.enqueue(target.path());
        model.mainImages()->exportPackage();
        QTRY_COMPARE(service.heldCount(), 1);
        // The second export's write waits with the workers held.
        HoldOnClaim hold(place.filePath(second));
        model.product()->setGenerated({{0, GenImage(TestPictures::dataUrl(secondBytes))}});
        dialogs.folderAnswers.enqueue(target.path());
        model.mainImages()->exportPackage();
        QTRY_VERIFY(hold.held);
        QCOMPARE(answers.asked.size(), questions - 1);
        service.releaseHeld();
        QTRY_COMPARE(answers.asked.size(), questions);
        hold.release();
        QTRY_COMPARE(toasts.size(), 2);

        QStringList told;
        for (const QList<QVariant> &toast : std::as_const(toasts))
            told << toast.at(0).toString();
        told.sort();
        QStringList expected{QStringLiteral("已导出 1 张主图到「") + first
                                 + QStringLiteral("」，1 张失败：图片无法取得"),
                             QStringLiteral("已导出 1 张主图到「") + second + QStringLiteral("」")};
        expected.sort();
        QCOMPARE(told, expected);
        QCOMPARE(fileBytes(QDir(place.filePath(first)).filePath(shot)), firstBytes);
        if (first != second)
            QCOMPARE(fileBytes(QDir(place.filePath(second)).filePath(shot)), secondBytes);
        if (earlier)
            QCOMPARE(fileBytes(QDir(base).filePath(shot)), earlierBytes);
        for (const QString &folder : {first, second})
            QCOMPARE(QDir(place.filePath(folder)).entryList(QDir::Files | QDir::Hidden), QStringList{shot});
    }

    // The question runs the event loop: another export may choose the same
    // folder while it is open. What the seller agreed to replace was the
    // earlier file, not that export's, so the question comes again and, with
    // "替换" again, this export writes after the other.
    void questionAskedAgainWhenAnotherExportChoseTheFolderMeanwhile()
    {
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        AnsweringQuestions answers(true);
        const QDir place(target.path());
        const QString base = place.filePath(QStringLiteral("映岚主图_帽"));
        const QString shot = QDir(base).filePath(QStringLiteral("1-卖点主图.png"));
        QVERIFY(QDir().mkpath(base) && !AtomicFile::write(shot, "an earlier export"));
        StandInService::Reply gone = StandInService::Reply::raw(404, QByteArray(), QByteArray());
        gone.held = true;
        service.script(QStringLiteral("/pictures/gone.png"), gone);
        const auto restore = qScopeGuard([this] { service.clearScripts(); });
        ToolFixture model(Fixture::session());
        presetOff(model);
        model.product()->setProductName(QStringLiteral("帽"));
        QSignalSpy toasts(model.mainImages(), &MainImageTool::toast);
        const QByteArray firstBytes = pictureBytes("PNG", Qt::red);

        // The first export waits for its link; the second asks first, and
        // while it asks, the first gets its answer, asks and is told "替换".
        model.product()->setGenerated({{0, GenImage(TestPictures::dataUrl(firstBytes))},
                                       {1, GenImage(service.url(QStringLiteral("/pictures/gone.png")))}});
        dialogs.folderAnswers.enqueue(target.path());
        model.mainImages()->exportPackage();
        QTRY_COMPARE(service.heldCount(), 1);
        answers.meanwhile = [this, &answers] {
            service.releaseHeld();
            QVERIFY(QTest::qWaitFor([&answers] { return answers.asked.size() == 2; }));
        };
        const QByteArray secondBytes = pictureBytes("PNG", Qt::blue);
        model.product()->setGenerated({{0, GenImage(TestPictures::dataUrl(secondBytes))}});
        dialogs.folderAnswers.enqueue(target.path());
        model.mainImages()->exportPackage();
        QTRY_COMPARE(toasts.size(), 2);
        QCOMPARE(answers.asked.size(), 3);
        QCOMPARE(toasts.at(0).at(0).toString(),
                 QStringLiteral("已导出 1 张主图到「映岚主图_帽」，1 张失败：图片无法取得"));
        QCOMPARE(toasts.at(1).at(0).toString(), QStringLiteral("已导出 1 张主图到「映岚主图_帽」"));
        // The export asked last is what stays.
        QCOMPARE(fileBytes(shot), secondBytes);
    }

    // A save dialog answered with a file that an earlier export is still to
    // write asks, as for a file that is there: "替换" writes after the
    // earlier export, so what the seller chose last is the file; kept, the
    // dialog comes back (here cancelled) and the earlier export's file stays.
    void twoSavesToOneFile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("replace");
        for (const bool replace : {true, false}) {
            const char *answer = replace ? ", replaced" : ", kept";
            QTest::addRow("poster%s", answer) << "exportPoster"
                                              << "海报.png" << replace;
            QTest::addRow("long image%s", answer) << "exportDetailLong"
                                                  << "长图.png" << replace;
            QTest::addRow("copy%s", answer) << "exportCopyDoc"
                                            << "文案.txt" << replace;
        }
    }
    void twoSavesToOneFile()
    {
        QFETCH(QString, action);
        QFETCH(QString, file);
        QFETCH(bool, replace);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        QVERIFY(TestSupport::waitForWorkers());
        const QString path = target.filePath(file);
        const auto prepare = [&](QColor colour, const QString &name) {
            const QByteArray bytes = pictureBytes("PNG", colour);
            model.poster()->setPosterImage(TestPictures::dataUrl(bytes));
            model.detail()->setDetailLongImage(TestPictures::dataUrl(bytes));
            model.product()->setProductName(name);
            return action == "exportCopyDoc" ? model.copy()->copyDocText().toUtf8() : bytes;
        };

        HeldWorkers held(ExportFiles::workers());
        const QByteArray first = prepare(Qt::red, QStringLiteral("甲"));
        dialogs.saveAnswers.enqueue(path);
        QVERIFY(QMetaObject::invokeMethod(fileExportOwner(model, action), action.toLatin1().constData()));
        const QByteArray second = prepare(Qt::blue, QStringLiteral("乙"));
        dialogs.saveAnswers.enqueue(path);
        dialogs.replaceAnswers.enqueue(replace);
        QVERIFY(QMetaObject::invokeMethod(fileExportOwner(model, action), action.toLatin1().constData()));
        QCOMPARE(dialogs.replaceAsked, QStringList{path});
        QCOMPARE(dialogs.saveRequests.size(), replace ? 2 : 3);

        held.release();
        QTRY_COMPARE(desktop.revealed, QStringList(replace ? 2 : 1, path));
        QVERIFY(TestSupport::waitForWorkers());
        QCOMPARE(fileBytes(path), replace ? second : first);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{file});
    }

    // Quitting right after an export was asked for, its pictures still to be
    // decoded: the quit waits until the file is written, whole. Meanwhile
    // nothing is asked (a folder holding files of those names keeps them and
    // the pictures go into "(2)") and no file manager opens.
    void quitWaitsForTheExportsAskedFor_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file"); // the file written, under the chosen folder
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("there"); // a file there before, under the chosen folder
        QTest::newRow("main images") << "exportPackage"
                                     << "映岚主图_帽/1-卖点主图.png"
                                     << "已导出 1 张主图到「映岚主图_帽」" << QString();
        QTest::newRow("main images, names there") << "exportPackage"
                                                  << "映岚主图_帽 (2)/1-卖点主图.png"
                                                  << "已导出 1 张主图到「映岚主图_帽 (2)」"
                                                  << "映岚主图_帽/1-卖点主图.png";
        QTest::newRow("SKU images") << "exportSkuImages"
                                    << "SKU白底_帽/SKU1白底.png"
                                    << "已导出 1 张 SKU 白底图到「SKU白底_帽」" << QString();
        QTest::newRow("poster") << "exportPoster"
                                << "海报.png"
                                << "海报已导出" << QString();
        QTest::newRow("detail long image") << "exportDetailLong"
                                           << "长图.png"
                                           << "详情长图已导出" << QString();
        QTest::newRow("listing copy") << "exportCopyDoc"
                                      << "文案.txt"
                                      << "文案已导出" << QString();
    }
    void quitWaitsForTheExportsAskedFor()
    {
        QFETCH(QString, action);
        QFETCH(QString, file);
        QFETCH(QString, toast);
        QFETCH(QString, there);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        AnsweringQuestions questions(true);
        ToolFixture model(Fixture::session());
        presetOff(model);
        model.product()->setProductName(QStringLiteral("帽"));
        model.product()->setGenerated({{0, GenImage(png())}});
        model.sku()->setSkuList({QStringLiteral("s1")});
        model.sku()->setSkuGenerated({{QStringLiteral("s1"), GenImage(png())}});
        model.poster()->setPosterImage(png());
        model.detail()->setDetailLongImage(png());
        QVERIFY(TestSupport::waitForWorkers());
        const QByteArray theirs("an earlier export");
        if (!there.isEmpty())
            QVERIFY(QDir().mkpath(QFileInfo(target.filePath(there)).path())
                    && !AtomicFile::write(target.filePath(there), theirs));
        const bool folder = file.contains(u'/');
        const QString path = target.filePath(file);
        if (folder)
            dialogs.folderAnswers.enqueue(target.path());
        else
            dialogs.saveAnswers.enqueue(path);

        HeldWorkers held(ExportFiles::workers());
        QObject *owner = action == "exportPackage" ? static_cast<QObject *>(model.mainImages())
            : action == "exportSkuImages"          ? static_cast<QObject *>(model.sku())
                                                   : fileExportOwner(model, action);
        QVERIFY(QMetaObject::invokeMethod(owner, action.toLatin1().constData()));
        // The workers go once the wait runs: nothing else runs the export's
        // steps on this thread.
        QTimer::singleShot(0, &model, [&held] { held.release(); });
        QVERIFY(QuitWait::finish(QuitWait::bound));

        if (action == "exportCopyDoc")
            QVERIFY(fileBytes(path).startsWith(QStringLiteral("【搜索标题】").toUtf8()));
        else
            QCOMPARE(fileBytes(path), pictureBytes("PNG"));
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
        QCOMPARE(model.toast(), toast);
        QVERIFY(questions.asked.isEmpty());
        if (!there.isEmpty())
            QCOMPARE(fileBytes(target.filePath(there)), theirs);
        QVERIFY(desktop.folders.isEmpty() && desktop.revealed.isEmpty());
    }

    // The quit's wait ends at its bound, saying so in the log, should an
    // export not get there; the export still ends well afterwards.
    void quitWaitIsBounded()
    {
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        model.poster()->setPosterImage(png());
        QVERIFY(TestSupport::waitForWorkers());
        const QString path = target.filePath(QStringLiteral("海报.png"));
        dialogs.saveAnswers.enqueue(path);
        HeldWorkers held(ExportFiles::workers());
        model.poster()->exportPoster();
        QVERIFY(!QuitWait::finish(std::chrono::milliseconds(100)));
        QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("exports_unfinished count=1"));
        QVERIFY(!QFileInfo::exists(path));

        held.release();
        QTRY_COMPARE(desktop.revealed, QStringList{path});
        QCOMPARE(fileBytes(path), pictureBytes("PNG"));
        QVERIFY(QuitWait::finish(QuitWait::bound));
    }

    // Export dialogs start in the Downloads folder's "映岚AI" (made for it),
    // then wherever the seller exported last, files and folders alike.
    void exportDialogsStartWhereTheSellerExportedLast()
    {
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        model.product()->setGenerated({{0, GenImage(png())}});
        model.poster()->setPosterImage(png());
        const QString downloads =
            QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).filePath(QStringLiteral("映岚AI"));
        QVERIFY(QDir(downloads).removeRecursively());

        model.poster()->exportPoster(); // cancelled
        QCOMPARE(dialogs.startFolders, QStringList{downloads});
        QVERIFY(QFileInfo(downloads).isDir());

        const QString first = target.filePath(QStringLiteral("first"));
        QVERIFY(QDir().mkpath(first));
        dialogs.folderAnswers.enqueue(first);
        model.mainImages()->exportPackage();
        QTRY_COMPARE(desktop.folders.size(), 1);
        const QString second = target.filePath(QStringLiteral("second"));
        QVERIFY(QDir().mkpath(second));
        dialogs.saveAnswers.enqueue(second + QStringLiteral("/poster"));
        model.poster()->exportPoster();
        QTRY_COMPARE(desktop.revealed.size(), 1);
        model.copy()->exportCopyDoc(); // cancelled
        QCOMPARE(dialogs.startFolders, (QStringList{downloads, downloads, first, second}));

        // A remembered folder that is gone: back to the Downloads folder.
        QVERIFY(QDir(second).removeRecursively());
        model.copy()->exportCopyDoc();
        QCOMPARE(dialogs.startFolders.last(), downloads);
    }

    // A desktop without a file manager: the toast says where the export is,
    // and the path is on the clipboard.
    void exportShownWithoutFileManager_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("folder export") << true;
        QTest::newRow("file export") << false;
    }
    void exportShownWithoutFileManager()
    {
        QFETCH(bool, folder);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        desktop.failing = true;
        ToolFixture model(Fixture::session());
        model.product()->setProductName(QStringLiteral("帽"));
        model.product()->setGenerated({{0, GenImage(png())}});
        QString path;
        if (folder) {
            dialogs.folderAnswers.enqueue(target.path());
            model.mainImages()->exportPackage();
            path = target.filePath(QStringLiteral("映岚主图_帽"));
            QTRY_COMPARE(model.toast(),
                         QStringLiteral("已导出 1 张主图到「映岚主图_帽」 · 无法打开文件夹，路径已复制：") + path);
        } else {
            path = target.filePath(QStringLiteral("copy.txt"));
            dialogs.saveAnswers.enqueue(path);
            model.copy()->exportCopyDoc();
            QTRY_COMPARE(model.toast(), QStringLiteral("文案已导出 · 无法打开文件管理器，路径已复制：") + path);
        }
        QCOMPARE(desktop.copied, QStringList{path});
    }
};

MAVELO_TEST_MAIN(TestExportFiles)
#include "tst_exportfiles.moc"
