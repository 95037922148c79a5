#include "FileSizeLimit.h"
#include "PermissionsHold.h"
#include "TestSupport.h"
#include "ToolBench.h"

#include "workbench/pictures/ExportFiles.h"

using namespace Fixture;

// The main images' package: its folder and file names, what is written
// (links fetched first), the failures it names and a folder name cut to what
// the file system takes. What every export shares is tested in
// tests/workbench/pictures/tst_exportfiles.
class TestMainImageExports : public QObject
{
    Q_OBJECT

private:
    StandInService service;

    QString png() const { return pictureDataUrl("PNG", "image/png"); }
    QString jpeg() const { return pictureDataUrl("JPEG", "image/jpeg"); }

private slots:
    void initTestCase()
    {
        QVERIFY(service.startAsServiceRoot());
        service.script(QStringLiteral("/files/a.png"), StandInService::Reply::file(pictureBytes("PNG"), "image/png"));
        service.script(QStringLiteral("/files/b.jpg"),
                       StandInService::Reply::file(pictureBytes("JPEG"), "image/jpeg; charset=binary"));
    }

    void init() { TestSupport::wipeClientState(); }

    // Preset off, results on shots 0 and 2, held as data URLs or as links.
    void mainImagePackage_data()
    {
        QTest::addColumn<bool>("links");
        QTest::newRow("data URLs") << false;
        QTest::newRow("links") << true;
    }
    void mainImagePackage()
    {
        QFETCH(bool, links);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        presetOff(model);
        model.product()->setProductName(QStringLiteral("A/B 套装"));
        model.product()->setGenerated({{0, GenImage(links ? service.url("/files/a.png") : png())},
                                       {2, GenImage(links ? service.url("/files/b.jpg") : jpeg())},
                                       {3, GenImage(QString())},
                                       {9, GenImage(png())}});
        dialogs.folderAnswers.enqueue(target.path());
        model.mainImages()->exportPackage();
        QTRY_COMPARE(model.toast(), QStringLiteral("已导出 3 张主图到「映岚主图_A-B 套装」"));
        const QString folder = target.filePath(QStringLiteral("映岚主图_A-B 套装"));
        QCOMPARE(desktop.folders, QStringList{folder});
        // One past the six shots still goes, named by its place alone.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"1-卖点主图.png", "10-主图.png", "3-细节特写.jpg"}));
        QCOMPARE(fileBytes(folder + "/1-卖点主图.png"), pictureBytes("PNG"));
        QCOMPARE(fileBytes(folder + "/3-细节特写.jpg"), pictureBytes("JPEG"));
    }

    // A whole TikTok set of nine, opened again while the Taobao tab is chosen
    // (as at every launch): it comes back under its own shots and all nine
    // go, each named after its TikTok shot. A set kept without its
    // marketplace (a draft from before it was kept) shows under the launch's
    // five shots, and still none of the nine is left out.
    void wholeSetExportsUnderItsOwnShots_data()
    {
        QTest::addColumn<QString>("platform"); // empty: the snapshot's own default
        QTest::addColumn<QStringList>("files");
        QTest::newRow("made under TikTok")
            << "tiktok"
            << QStringList{"1-白底首图.png", "2-生活场景.png", "3-核心卖点.png", "4-细节特写.png", "5-使用场景.png",
                           "6-卖点补充.png", "7-材质工艺.png", "8-尺寸参数.png", "9-白底展示.png"};
        QTest::newRow("kept without its marketplace")
            << "" << QStringList{"1-搜索点击首图.png", "2-场景种草图.png", "3-核心卖点图.png",
                                 "4-细节信任图.png",   "5-白底确认图.png", "6-主图.png",
                                 "7-主图.png",         "8-主图.png",       "9-主图.png"};
    }
    void wholeSetExportsUnderItsOwnShots()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, files);
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        WorkbenchSnapshot set;
        set.productName = QStringLiteral("九张");
        if (!platform.isEmpty())
            set.platform = platform;
        for (int i = 0; i < 9; ++i)
            set.generated.insert(i, GenImage(png()));
        model.shop().setPlatform(QStringLiteral("taobao"));
        model.product()->restore(set);

        dialogs.folderAnswers.enqueue(target.path());
        model.mainImages()->exportPackage();
        QTRY_COMPARE(model.toast(), QStringLiteral("已导出 9 张主图到「映岚主图_九张」"));
        QDir folder(target.filePath(QStringLiteral("映岚主图_九张")));
        QStringList written = folder.entryList(QDir::Files);
        std::sort(written.begin(), written.end());
        std::sort(files.begin(), files.end());
        QCOMPARE(written, files);
    }

    // A folder export says what failed: nothing written is a failure with its
    // reason (and no folder is opened or left behind), a partial export counts
    // the failures, and only pictures are written.
    void folderExportFailuresAreNamed_data()
    {
        QTest::addColumn<QStringList>("sources");
        // "file": a file where the folder goes; "readonly": a read-only target;
        // "full": a disk that takes no more than a few bytes of a file;
        // "fills": a disk that takes the small pictures and fills up in a large one
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("written");

        const QString html = QStringLiteral("data:image/png;base64,")
            + QString::fromLatin1(QByteArray("<!doctype html><title>502</title>").toBase64());
        const QString missing = service.url("/files/missing.png");
        const QString broken = QStringLiteral("data:image/png;base64,@@@@");
        QTest::newRow("nothing could be had") << QStringList{missing, broken} << ""
                                              << "导出失败：图片无法取得" << QStringList{};
        QTest::newRow("html bytes are no picture") << QStringList{html} << ""
                                                   << "导出失败：不是可用的图片" << QStringList{};
        QTest::newRow("two of five") << QStringList{png(), html, jpeg(), missing, broken} << ""
                                     << "已导出 2 张主图到「映岚主图_x」，3 张失败：不是可用的图片、图片无法取得"
                                     << QStringList{"1-卖点主图.png", "3-细节特写.jpg"};
        // Part way the cause is named as when nothing could be written.
        const QString large =
            TestPictures::dataUrl(TestPictures::encoded(TestPictures::photoLike(300, 300), "JPEG"), "image/jpeg");
        QTest::newRow("disk fills part way") << QStringList{png(), large, jpeg(), large} << "fills"
                                             << "已导出 2 张主图到「映岚主图_x」，2 张失败：磁盘空间不足"
                                             << QStringList{"1-卖点主图.png", "3-细节特写.jpg"};
        QVERIFY(large.size() > 3 * 4096); // the file is larger than the disk takes
        QTest::newRow("disk fills part way, a picture not had")
            << QStringList{png(), large, missing} << "fills"
            << "已导出 1 张主图到「映岚主图_x」，2 张失败：磁盘空间不足、图片无法取得" << QStringList{"1-卖点主图.png"};
        QTest::newRow("a file in the folder's place") << QStringList{png()} << "file"
                                                      << "导出失败：已有同名文件「映岚主图_x」" << QStringList{};
        QTest::newRow("read-only folder") << QStringList{png()} << "readonly"
                                          << "导出失败：无法创建文件夹「映岚主图_x」：没有写入权限" << QStringList{};
        QTest::newRow("full disk") << QStringList{png()} << "full"
                                   << "导出失败：磁盘空间不足" << QStringList{};
    }
    void folderExportFailuresAreNamed()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, obstacle);
        QFETCH(QString, toast);
        QFETCH(QStringList, written);
        // The folder's mode holds for the superuser too (CI runs the tests so),
        // on the workers that write the files too.
        const PermissionsHold permissions;
        const WorkerPermissionsHold workerPermissions(ExportFiles::workers());
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        presetOff(model);
        model.product()->setProductName(QStringLiteral("x"));
        QMap<int, GenImage> results;
        for (int i = 0; i < sources.size(); ++i)
            results.insert(i, GenImage(sources.at(i)));
        model.product()->setGenerated(results);
        const QString folder = target.filePath(QStringLiteral("映岚主图_x"));
        if (obstacle == "file")
            QVERIFY(QFile(folder).open(QIODevice::WriteOnly));
        if (obstacle == "readonly")
            QVERIFY(QFile::setPermissions(target.path(), QFile::ReadOwner | QFile::ExeOwner));
        dialogs.folderAnswers.enqueue(target.path());
        std::optional<FileSizeLimit> full;
        if (obstacle == "full")
            full.emplace(64);
        if (obstacle == "fills")
            full.emplace(4096);
        model.mainImages()->exportPackage();
        QTRY_VERIFY(!model.toast().isEmpty());
        full.reset();
        QFile::setPermissions(target.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(model.toast(), toast);
        if (written.isEmpty()) {
            QVERIFY(desktop.folders.isEmpty());
            QCOMPARE(QFileInfo(folder).isDir(), false);
        } else {
            QCOMPARE(desktop.folders, QStringList{folder});
            QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), written);
        }
    }

    // The folder's name is cut to what the file system takes, in bytes: twenty
    // letters carrying twelve accents each are 500 bytes of UTF-8.
    void folderNameFitsTheFileSystem()
    {
        QTemporaryDir target;
        FakeDialogs dialogs;
        RecordingDesktop desktop;
        ToolFixture model(Fixture::session());
        const QString family = u'e' + QString(12, QChar(0x0301));
        presetOff(model);
        model.product()->setProductName(family.repeated(20));
        model.product()->setGenerated({{0, GenImage(png())}});
        dialogs.folderAnswers.enqueue(target.path());
        model.mainImages()->exportPackage();
        QTRY_VERIFY(!desktop.folders.isEmpty());
        const QString name = QFileInfo(desktop.folders.value(0)).fileName();
        QCOMPARE(model.toast(), QStringLiteral("已导出 1 张主图到「") + name + QStringLiteral("」"));
        QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
        // Cut between whole characters: as many as fit after the prefix.
        QCOMPARE(name, QStringLiteral("映岚主图_") + family.repeated((255 - 13) / family.toUtf8().size()));
        QCOMPARE(QDir(target.filePath(name)).entryList(QDir::Files), QStringList{"1-卖点主图.png"});
    }
};

MAVELO_TEST_MAIN(TestMainImageExports)
#include "tst_mainimageexports.moc"
