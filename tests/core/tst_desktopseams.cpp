#include "TestSupport.h"

#include "core/DesktopServices.h"
#include "AnsweringDialogs.h"
#include "core/ExportTargets.h"
#include "core/FileDialogs.h"
#include "core/MemoryPages.h"
#include "SellerFolder.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QScreen>
#include <QTreeView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

QString exportsFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).filePath(QStringLiteral("映岚AI"));
}

// Runs `step` on the modal dialog of type T once it is up (the dialog runs
// its own event loop, so the test looks from a timer).
template<typename T>
void whenShown(const std::function<void(T *)> &step)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step(dialog);
    });
    timer->start(20);
}

// Save dialogs answering `path`, whose question about replacing a file is
// answered "替换" and, while the first is open, runs `meanwhile` (a question
// box runs the event loop: other work goes on).
class ReplacingDialogs final : public FileDialogs
{
public:
    explicit ReplacingDialogs(QString path) : path(std::move(path)) { FileDialogs::setCurrent(this); }
    ~ReplacingDialogs() override { FileDialogs::setCurrent(nullptr); }

    const QString path;
    int asked = 0;
    std::function<void()> meanwhile;

protected:
    std::optional<QStringList> askOpenFiles(const OpenRequest &, const QString &) override { return std::nullopt; }
    std::optional<QString> askSaveFile(const SaveRequest &, const QString &) override { return path; }
    std::optional<QString> askFolder(const FolderRequest &, const QString &) override { return std::nullopt; }
    bool askReplace(const QString &) override
    {
        if (++asked == 1 && meanwhile)
            meanwhile();
        return true;
    }
};

// A fake desktop file manager on the session bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList &uris, const QString &) { shown << uris; }
};

}

// The two seams through which the client meets the desktop: where file
// dialogs start and what a save path becomes, and whether the desktop could
// open what it was handed.
class TestDesktopSeams : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir bin;
    QByteArray path;

    // An xdg-open that notes its argument in `opened.txt` and ends with `status`.
    void fakeLauncher(int status)
    {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + bin.filePath(QStringLiteral("opened.txt")).toUtf8()
                     + "\"\nprintf '%s\\n' \"${QV4_JIT_CALL_THRESHOLD-unset}\" > \""
                     + bin.filePath(QStringLiteral("scripts.txt")).toUtf8() + "\"\nexit " + QByteArray::number(status)
                     + "\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
    }

    QStringList launched() const
    {
        QFile file(bin.filePath(QStringLiteral("opened.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                              : QStringList();
    }

private slots:
    void initTestCase() { path = qgetenv("PATH"); }

    void init()
    {
        TestSupport::wipeClientState();
        QDir(exportsFolder()).removeRecursively();
        QFile::remove(bin.filePath(QStringLiteral("opened.txt")));
        QFile::remove(bin.filePath(QStringLiteral("xdg-open")));
        qputenv("PATH", path);
    }

    void withSuffix_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "/d/海报"
                                   << "png"
                                   << "/d/海报.png";
        QTest::newRow("its suffix") << "/d/海报.png"
                                    << "png"
                                    << "/d/海报.png";
        QTest::newRow("its suffix in capitals") << "/d/海报.PNG"
                                                << "png"
                                                << "/d/海报.PNG";
        QTest::newRow("another picture suffix") << "/d/x.jpg"
                                                << "png"
                                                << "/d/x.jpg.png";
        QTest::newRow("another suffix") << "/d/三月流水.txt"
                                        << "json"
                                        << "/d/三月流水.txt.json";
        QTest::newRow("a dot in the folder only") << "/d.png/x"
                                                  << "png"
                                                  << "/d.png/x.png";
        QTest::newRow("only the suffix as a name") << "/d/.png"
                                                   << "png"
                                                   << "/d/.png.png";
        QTest::newRow("any name") << "/d/文案"
                                  << ""
                                  << "/d/文案";
    }
    void withSuffix()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, suffix);
        QFETCH(QString, written);
        QCOMPARE(FileDialogs::withSuffix(chosen, suffix), written);
        AnsweringDialogs dialogs;
        dialogs.saveAnswers << chosen;
        FileDialogs::SaveRequest request;
        request.suffix = suffix;
        QCOMPARE(dialogs.saveFile(request), std::optional<QString>(written));
    }

    // Exports start in Downloads/映岚AI, made for it, then in the folder last
    // exported to (a saved file's folder, a chosen folder), also after a
    // restart; opens start at home, then where the seller last opened from.
    void startFolders()
    {
        QTemporaryDir place;
        const QString a = place.filePath(QStringLiteral("a"));
        const QString b = place.filePath(QStringLiteral("b"));
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        AnsweringDialogs dialogs;
        QVERIFY(!QFileInfo::exists(exportsFolder()));
        dialogs.saveAnswers << std::nullopt << a + QStringLiteral("/x") << std::nullopt;
        dialogs.folderAnswers << std::nullopt << b;
        dialogs.openAnswers << std::nullopt << QStringList{b + QStringLiteral("/sheet.csv")} << std::nullopt;
        QVERIFY(!dialogs.saveFile({}));
        QVERIFY(QFileInfo(exportsFolder()).isDir());
        QCOMPARE(dialogs.saveFile({}), std::optional<QString>(a + QStringLiteral("/x")));
        QVERIFY(!dialogs.chooseFolder({}));
        QCOMPARE(dialogs.chooseFolder({}), std::optional<QString>(b));
        QVERIFY(!dialogs.saveFile({}));
        QVERIFY(!dialogs.openFiles({}));
        QVERIFY(dialogs.openFiles({}));
        QVERIFY(!dialogs.openFiles({}));
        QCOMPARE(dialogs.startFolders,
                 (QStringList{exportsFolder(), exportsFolder(), a, a, b, QDir::homePath(), QDir::homePath(), b}));
        // Kept in the settings: the next launch starts there too.
        QCOMPARE(QSettings().value(QStringLiteral("mavelo.lastExportFolder")).toString(), b);
    }

    // The real dialog: titled, in the start folder, and a name typed without
    // the type's suffix gets it.
    void realSaveDialog()
    {
        QString title;
        QString directory;
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            directory = dialog->directory().absolutePath();
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("海报"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        FileDialogs::SaveRequest request;
        request.title = QStringLiteral("导出活动海报");
        request.suggestedName = QStringLiteral("活动海报_.png");
        request.nameFilter = QStringLiteral("PNG 图片 (*.png)");
        request.suffix = QStringLiteral("png");
        const std::optional<QString> chosen = FileDialogs::current().saveFile(request);
        QCOMPARE(title, request.title);
        QCOMPARE(directory, exportsFolder());
        QCOMPARE(chosen, std::optional<QString>(exportsFolder() + QStringLiteral("/海报.png")));
    }

    // The real open dialog takes every file named in its name field, in the
    // order typed, and the files picked in its list. A name that is not a
    // file there of a kind its filter offers keeps it open, still pressable,
    // and is named with why; set right, the names are taken.
    void realOpenDialogTakesEveryName_data()
    {
        QTest::addColumn<QString>("typed"); // empty: picked in the list
        QTest::addColumn<QStringList>("refused"); // what the box says of each, none: taken at once
        QTest::addColumn<QStringList>("taken");
        const QStringList abc{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")};
        QTest::newRow("three typed") << QStringLiteral("\"a.jpg\" \"b.jpg\" \"c.jpg\"") << QStringList() << abc;
        QTest::newRow("typed in another order")
            << QStringLiteral("\"c.jpg\" \"新品 1.PNG\" \"a.jpg\"") << QStringList()
            << QStringList{QStringLiteral("c.jpg"), QStringLiteral("新品 1.PNG"), QStringLiteral("a.jpg")};
        QTest::newRow("one typed") << QStringLiteral("b.jpg") << QStringList() << QStringList{QStringLiteral("b.jpg")};
        QTest::newRow("picked in the list")
            << QString() << QStringList() << QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")};
        QTest::newRow("missing, another kind, a folder")
            << QStringLiteral("\"a.jpg\" \"missing.jpg\" \"notes.txt\" \"上新素材\" \"b.jpg\"")
            << QStringList{QStringLiteral("「missing.jpg」不存在"),
                           QStringLiteral("「notes.txt」不是可选的文件类型（png、jpg、jpeg、webp）"),
                           QStringLiteral("「上新素材」是文件夹")}
            << QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
        QTest::newRow("only missing") << QStringLiteral(
            "\"x.jpg\" \"y.jpg\"") << QStringList{QStringLiteral("「x.jpg」不存在"), QStringLiteral("「y.jpg」不存在")}
                                      << QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
    }
    void realOpenDialogTakesEveryName()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, refused);
        QFETCH(QStringList, taken);
        QTemporaryDir place;
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "新品 1.PNG", "notes.txt"}) {
            QFile file(place.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        }
        QVERIFY(QDir(place.path()).mkdir(QStringLiteral("上新素材")));
        QSettings().setValue(QStringLiteral("mavelo.lastOpenFolder"), place.path());
        QString said;
        bool listed = false;
        bool typedInTheField = true;
        bool pressable = true;
        // Presses the open button as a seller does; a greyed-out one takes no
        // press, and the dialog is cancelled.
        const auto pressOpen = [&](QFileDialog *dialog) {
            QPushButton *open =
                dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
            if (!open->isEnabled()) {
                pressable = false;
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                return;
            }
            open->click();
        };
        // Types `names` into the name field, which has the focus as the
        // seller types (the dialog writes the files its list selects over
        // the field otherwise), a character at a time, and presses open.
        const auto typeAndOpen = [&](QFileDialog *dialog, const QString &names) {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            dialog->activateWindow();
            edit->setFocus();
            typedInTheField = typedInTheField && QTest::qWaitFor([&] { return edit->hasFocus(); });
            edit->clear();
            for (const QChar character : names) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
                QApplication::sendEvent(edit, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
                QApplication::sendEvent(edit, &release);
            }
            typedInTheField = typedInTheField && edit->text() == names;
            pressOpen(dialog);
        };
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            if (!refused.isEmpty()) {
                // The box over the dialog; once it is closed, the names are set right.
                whenShown<QMessageBox>([&, dialog](QMessageBox *box) {
                    said = box->text();
                    box->accept();
                    QTimer::singleShot(0, dialog, [&, dialog] {
                        QStringList names;
                        for (const QString &name : taken)
                            names << u'"' + name + u'"';
                        typeAndOpen(dialog, names.join(u' '));
                    });
                });
            }
            if (!typed.isEmpty()) {
                typeAndOpen(dialog, typed);
                return;
            }
            auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            const QAbstractItemModel *files = tree->model();
            const auto rows = [&] {
                QModelIndexList found;
                for (int row = 0; row < files->rowCount(tree->rootIndex()); ++row) {
                    const QModelIndex index = files->index(row, 0, tree->rootIndex());
                    if (taken.contains(index.data().toString()))
                        found << index;
                }
                return found;
            };
            listed = QTest::qWaitFor([&] { return rows().size() == taken.size(); });
            for (const QModelIndex &index : rows())
                tree->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            pressOpen(dialog);
        });
        const std::optional<QStringList> chosen = FileDialogs::current().openFiles(
            {QStringLiteral("上传商品图片"), QStringLiteral("图片 (*.png *.jpg *.jpeg *.webp)"), {}, true});
        QVERIFY(typedInTheField);
        QVERIFY(pressable);
        QVERIFY(chosen);
        QStringList expected;
        for (const QString &name : taken)
            expected << place.filePath(name);
        if (typed.isEmpty()) {
            QVERIFY(listed);
            std::sort(expected.begin(), expected.end());
            QStringList got = *chosen;
            std::sort(got.begin(), got.end());
            QCOMPARE(got, expected);
        } else {
            QCOMPARE(*chosen, expected);
        }
        QCOMPARE(said,
                 refused.isEmpty() ? QString()
                                   : QStringLiteral("以下文件无法选择，请改正后再打开：\n") + refused.join(u'\n'));
    }

    // The real dialogs open at a size that shows the side panel's places and
    // every column of the details whole (size, type and date at their
    // contents' width, nothing past the view's right edge), and fit the
    // screen with their frame. On a 1366 x 768 laptop screen there is room
    // for the name column to show a long export name whole too; the
    // offscreen platform's own screen (800 x 800) is smaller than they
    // would like, and the name column gives up the room.
    void realDialogsShowEveryColumnWhole_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("namesWhole");
        for (const char *kind : {"open", "save", "folder"}) {
            QTest::addRow("%s, laptop", kind) << QString::fromLatin1(kind) << "Laptop" << true;
            QTest::addRow("%s, small screen", kind) << QString::fromLatin1(kind) << "Small" << false;
        }
    }
    void realDialogsShowEveryColumnWhole()
    {
        QFETCH(QString, kind);
        QFETCH(QString, screen);
        QFETCH(bool, namesWhole);
        QScreen *over = nullptr;
        for (QScreen *each : QGuiApplication::screens())
            if (each->name() == screen)
                over = each;
        QVERIFY2(over, "the test runs with two offscreen screens (tests/core/data/two-screens.json)");
        QTemporaryDir place;
        const QStringList names = SellerFolder::fill(place.path());
        QSettings().setValue(kind == QLatin1String("open") ? QStringLiteral("mavelo.lastOpenFolder")
                                                           : QStringLiteral("mavelo.lastExportFolder"),
                             place.path());
        // Over the client's window, framed as the dialog will be.
        QWidget window;
        window.setScreen(over);
        window.move(over->availableGeometry().topLeft() + QPoint(40, 40));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QStringList cut;
        QRect frame;
        QRect room;
        bool looked = false;
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            auto *sidebar = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
            const QAbstractItemModel *files = tree->model();
            // A folder dialog lists the folder alone.
            const int rows = kind == QLatin1String("folder") ? 1 : int(names.size());
            looked = QTest::qWaitFor([&] { return files->rowCount(tree->rootIndex()) == rows; });
            QCoreApplication::processEvents();
            frame = dialog->frameGeometry();
            room = dialog->screen()->availableGeometry();
            QHeaderView *header = tree->header();
            const QAbstractItemView *view = tree;
            for (int column = namesWhole ? 0 : 1; column < header->count(); ++column) {
                const int width = header->sectionSize(column);
                if (width < view->sizeHintForColumn(column) || width < header->sectionSizeHint(column))
                    cut << files->headerData(column, Qt::Horizontal).toString();
            }
            if (header->length() > tree->viewport()->width())
                cut << QStringLiteral("past the right edge");
            if (sidebar->sizeHintForColumn(0) > sidebar->viewport()->width())
                cut << QStringLiteral("side panel");
            const QString grabs = qEnvironmentVariable("MAVELO_GRAB_DIR");
            if (!grabs.isEmpty())
                dialog->grab().save(grabs + QStringLiteral("/file-dialog-") + kind + u'-' + screen
                                    + QStringLiteral(".png"));
            dialog->reject();
        });
        if (kind == QLatin1String("open"))
            QVERIFY(!FileDialogs::current().openFiles({QStringLiteral("导入选品表"), {}, {}, true}));
        else if (kind == QLatin1String("save"))
            QVERIFY(!FileDialogs::current().saveFile(
                {QStringLiteral("导出活动海报"), QStringLiteral("活动海报.png"), {}, {}, QStringLiteral("png")}));
        else
            QVERIFY(!FileDialogs::current().chooseFolder({QStringLiteral("选择导出文件夹"), {}}));
        QVERIFY(looked);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        QVERIFY2(room.contains(frame),
                 qPrintable(QStringLiteral("%1x%2 at %3,%4 on %5")
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(screen)));
    }

    // The real dialog: a file there under the name that will be written (the
    // suffix added) is asked about once, by the seam's question; declining
    // goes back to the dialog, in that folder at that name.
    void realSaveDialogAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("as typed") << "x.png"
                                  << "x.png";
        QTest::newRow("suffix added") << "x"
                                      << "x.png";
        QTest::newRow("another suffix") << "x.jpg"
                                        << "x.jpg.png";
    }
    void realSaveDialogAsksBeforeReplacing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QVERIFY(QDir().mkpath(exportsFolder()));
        QFile existing(exportsFolder() + u'/' + written);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        QStringList seen;
        const std::function<void(QFileDialog *)> second = [&](QFileDialog *dialog) {
            seen << QStringLiteral("dialog again: ") + dialog->directory().absolutePath() + u'/'
                    + dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            dialog->reject();
        };
        const std::function<void(QMessageBox *)> decline = [&](QMessageBox *box) {
            seen << box->text();
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QStringLiteral("取消"))
                    button->click();
            }
            whenShown(second);
        };
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            whenShown(decline);
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        FileDialogs::SaveRequest request;
        request.title = QStringLiteral("导出活动海报");
        request.suffix = QStringLiteral("png");
        QVERIFY(!FileDialogs::current().saveFile(request));
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("“%1”已存在，要替换它吗？").arg(written),
                              QStringLiteral("dialog again: ") + exportsFolder() + u'/' + written}));
    }

    // A file that an export under way is still to write counts as there: a
    // save to it asks first. The question runs the event loop, and what an
    // export chose to write there while it was open is not what the seller
    // agreed to replace: the question comes again.
    void saveAsksAboutFilesExportsWrite_data()
    {
        QTest::addColumn<bool>("there");
        QTest::addColumn<bool>("claimed"); // by an export under way
        QTest::addColumn<QString>("meanwhile"); // while the first question is open
        QTest::addColumn<int>("asked");
        QTest::newRow("nothing there") << false << false << QString() << 0;
        QTest::newRow("there") << true << false << QString() << 1;
        QTest::newRow("being written") << false << true << QString() << 1;
        QTest::newRow("being written, chosen by another export meanwhile") << false << true << "claimed" << 2;
        QTest::newRow("there, written by an export meanwhile") << true << false << "written" << 2;
    }
    void saveAsksAboutFilesExportsWrite()
    {
        QFETCH(bool, there);
        QFETCH(bool, claimed);
        QFETCH(QString, meanwhile);
        QFETCH(int, asked);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("海报.png"));
        if (there) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ReplacingDialogs dialogs(path);
        std::optional<ExportTargets::Claim> writing;
        if (claimed)
            writing.emplace(QStringList{path});
        std::optional<ExportTargets::Claim> other;
        dialogs.meanwhile = [&] {
            if (!meanwhile.isEmpty())
                other.emplace(QStringList{path});
            if (meanwhile == QLatin1String("written"))
                other.reset();
        };
        FileDialogs::SaveRequest request;
        request.suffix = QStringLiteral("png");
        QCOMPARE(FileDialogs::current().saveFile(request), std::optional<QString>(path));
        QCOMPARE(dialogs.asked, asked);
    }

    // What the desktop's launcher answers reaches the caller.
    void launcherOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("opened");
        QTest::newRow("opened") << 0 << true;
        QTest::newRow("no browser (xdg-open: no method available)") << 3 << false;
        QTest::newRow("action failed") << 4 << false;
    }
    void launcherOutcome()
    {
        QFETCH(int, status);
        QFETCH(bool, opened);
        fakeLauncher(status);
        std::optional<bool> answer;
        DesktopServices::launch(QUrl(QStringLiteral("https://example.com/v.mp4?a=1&b=2")),
                                [&](bool ok) { answer = ok; });
        QVERIFY(!answer); // never before the call returns
        QTRY_VERIFY_WITH_TIMEOUT(answer, 20000);
        QCOMPARE(*answer, opened);
        QCOMPARE(launched(), QStringList{QStringLiteral("https://example.com/v.mp4?a=1&b=2")});
    }

    // The client runs its own scripts interpreted; a program it starts (a
    // file manager, a browser: often Qt's) gets the seller's environment as
    // it was, the setting for the scripts included.
    void otherProgramsKeepTheirScriptSetting_data()
    {
        QTest::addColumn<QByteArray>("sellers");
        QTest::addColumn<QByteArray>("seen");
        QTest::newRow("none of the seller's") << QByteArray() << QByteArrayLiteral("unset");
        QTest::newRow("the seller's own") << QByteArrayLiteral("7") << QByteArrayLiteral("7");
    }
    void otherProgramsKeepTheirScriptSetting()
    {
        QFETCH(QByteArray, sellers);
        QFETCH(QByteArray, seen);
        const QByteArray before = qgetenv("QV4_JIT_CALL_THRESHOLD");
        const auto restore = qScopeGuard([&] {
            if (before.isNull())
                qunsetenv("QV4_JIT_CALL_THRESHOLD");
            else
                qputenv("QV4_JIT_CALL_THRESHOLD", before);
        });
        if (sellers.isNull())
            qunsetenv("QV4_JIT_CALL_THRESHOLD");
        else
            qputenv("QV4_JIT_CALL_THRESHOLD", sellers);
        MemoryPages::interpretScripts();
        QVERIFY(qEnvironmentVariableIsSet("QV4_JIT_CALL_THRESHOLD"));

        fakeLauncher(0);
        std::optional<bool> answer;
        DesktopServices::launch(QUrl::fromLocalFile(bin.filePath(QStringLiteral("出品.png"))),
                                [&](bool ok) { answer = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(answer, 20000);
        QFile file(bin.filePath(QStringLiteral("scripts.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().trimmed(), seen);
    }

    void noLauncherAtAll()
    {
        QTemporaryDir empty;
        qputenv("PATH", empty.path().toUtf8());
        std::optional<bool> answer;
        DesktopServices::launch(QUrl(QStringLiteral("https://example.com/")), [&](bool ok) { answer = ok; });
        QTRY_VERIFY(answer);
        QVERIFY(!*answer);
    }

    // The real desktop: a web link, a folder and a file to show, with a
    // launcher that cannot open anything (and no file manager on the bus):
    // each call reports its failure; a non-web link is refused outright.
    void realDesktopReportsWhatItCannotOpen()
    {
        fakeLauncher(3);
        DesktopServices &desktop = DesktopServices::current();
        int failures = 0;
        const auto failed = [&] { ++failures; };
        QVERIFY(!desktop.openWebLink(QUrl(QStringLiteral("file:///etc/passwd")), failed));
        QVERIFY(desktop.openWebLink(QUrl(QStringLiteral("https://example.com/x")), failed));
        desktop.openFolder(QStringLiteral("/tmp/exports"), failed);
        desktop.revealFile(QStringLiteral("/tmp/exports/x.png"), failed);
        QTRY_COMPARE_WITH_TIMEOUT(failures, 3, 20000);
        QStringList handed = launched();
        handed.sort();
        QCOMPARE(handed,
                 (QStringList{QStringLiteral("/tmp/exports"), QStringLiteral("/tmp/exports"),
                              QStringLiteral("https://example.com/x")}));
    }

    // A file manager on the session bus shows the file selected.
    void revealFileThroughTheFileManager()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus");
        FakeFileManager fileManager;
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                   QDBusConnection::ExportAllSlots));
        fakeLauncher(3);
        DesktopServices::current().revealFile(QStringLiteral("/tmp/报表/x.json"), [] {});
        QTRY_COMPARE(fileManager.shown,
                     QStringList{QUrl::fromLocalFile(QStringLiteral("/tmp/报表/x.json")).toString(QUrl::FullyEncoded)});
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    }
};

MAVELO_TEST_MAIN(TestDesktopSeams)
#include "tst_desktopseams.moc"
