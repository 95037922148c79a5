#include "core/FileDialogs.h"

#include "core/ExportTargets.h"
#include "core/Questions.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSemaphore>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QThreadPool>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

const QString lastExportKey = QStringLiteral("mavelo.lastExportFolder");
const QString lastOpenKey = QStringLiteral("mavelo.lastOpenFolder");

// The remembered folder under `key` when it still exists.
std::optional<QString> rememberedFolder(const QString &key)
{
    const QString folder = QSettings().value(key).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    return folder;
}

// The thread the remembered folders are written on.
QThreadPool *settingsWriter()
{
    static QThreadPool *const writer = [] {
        auto *pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
        return pool;
    }();
    return writer;
}

// Remembers `folder` under `key`. The settings file is written on a thread of
// its own: its lock file and its flush to the disk took a busy disk over
// 100 ms, on the main thread right after the dialog. The value is in the
// settings the process shares once this returns (every QSettings of the
// process reads it from there), before the file has it.
void remember(const QString &key, const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QString value = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    auto set = std::make_shared<QSemaphore>();
    settingsWriter()->start([key, value, set] {
        QSettings settings;
        settings.setValue(key, value);
        set->release();
        settings.sync();
    });
    set->acquire();
}

// Sizes and dates in the dialogs' details in Chinese. Qt's file model writes
// them in the system's language (QLocale::system(): "5 bytes", "15 Dec 2026
// 11:30:52" under LANG=C), which neither its translations nor the default
// locale reach.
const QLocale &chinese()
{
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

QString sizeText(qint64 bytes)
{
    return chinese().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString dateText(const QDateTime &time)
{
    return chinese().toString(time, QLocale::ShortFormat);
}

// The columns of Qt's file model.
enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

class ChineseFileDetails final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != SizeColumn && index.column() != DateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == SizeColumn)
            return files->isDir(source) ? QString() : sizeText(files->size(source));
        return dateText(files->lastModified(source));
    }
};

// Room for `texts` in a cell of `view`.
int cellWidth(const QAbstractItemView &view, const QStringList &texts)
{
    const QFontMetrics metrics(view.font());
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return widest + 2 * margin + 12;
}

// Room in the name column for `name` beside a file's icon, measured as the
// view's items are.
int nameCellWidth(const QTreeView &view, const QString &name)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = name;
    const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(icon, icon);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width() + 8;
}

// A long name of a file the client's exports write: a detail long image (or
// a poster) named after 16 characters of a product's name, all of them wide.
QString longExportName()
{
    return QStringLiteral("详情长图_") + QString(16, QChar(0x56FE)) + QStringLiteral(".png");
}

// What the type column says of the files the client's dialogs show.
QStringList typeTexts()
{
    QStringList texts{QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms")};
    const QMimeDatabase types;
    for (const char *name : {"image/jpeg", "image/png", "image/webp", "text/csv", "text/plain", "application/json",
                             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"})
        texts << types.mimeTypeForName(QLatin1String(name)).comment();
    return texts;
}

// Opens the dialog at a size that shows its side panel's places and every
// column of its details whole, the names of the client's own exports too, and
// that fits the screen with the window manager's frame; on a screen too small
// for that, the name column gives up the room (long names are cut in their
// middle), the others stay whole. Columns the seller widened in an earlier
// dialog (Qt keeps them) stay so.
void fitToScreen(QFileDialog &dialog)
{
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *sidebar = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
    if (!tree || !sidebar || !splitter || !dialog.layout())
        return;
    QHeaderView *header = tree->header();
    const auto column = [&](int section, const QStringList &texts) {
        return std::max({header->sectionSize(section), header->sectionSizeHint(section), cellWidth(*tree, texts)});
    };
    const int size = column(SizeColumn, {sizeText(qint64(1023.9 * 1024 * 1024 * 1024)), sizeText(1023)});
    const int type = column(TypeColumn, typeTexts());
    const int date = column(DateColumn, {dateText(QDateTime(QDate(2000, 12, 28), QTime(23, 58)))});
    const int side =
        std::max(splitter->sizes().value(0), sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 8);
    const QMargins margins = dialog.layout()->contentsMargins();
    const int around = margins.left() + margins.right() + splitter->handleWidth() + 2 * tree->frameWidth()
        + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    const int fixed = around + side + size + type + date;
    const int name = std::max(
        {header->sectionSize(NameColumn), header->sectionSizeHint(NameColumn), nameCellWidth(*tree, longExportName())});

    // The window manager frames the dialog as it framed the main window, and
    // only once the dialog is shown: the main window's frame stands for it.
    QWidget *parent = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    QWindow *parentWindow = parent ? parent->windowHandle() : nullptr;
    const QMargins frame = parentWindow ? parentWindow->frameMargins() : QMargins();
    QScreen *screen = parentWindow ? parentWindow->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size().shrunkBy(frame) : QSize(1280, 800);

    const int width = std::min(fixed + name, room.width());
    const int height = std::min(600, room.height());
    dialog.resize(width, height);
    splitter->setSizes({side, width - side});
    header->resizeSection(NameColumn, std::max(120, width - fixed));
    header->resizeSection(SizeColumn, size);
    header->resizeSection(TypeColumn, type);
    header->resizeSection(DateColumn, date);
}

// Qt's own dialog (a desktop's native one would speak the system's language),
// with its details in Chinese, at a size that shows them whole.
void prepare(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ChineseFileDetails(&dialog));
    fitToScreen(dialog);
}

// The names in a dialog's name field: `"a.jpg" "b.jpg"` for several (as the
// dialog itself writes the files picked in its list), else the text as it
// stands.
QStringList typedNames(const QString &text)
{
    if (!text.contains(u'"'))
        return text.isEmpty() ? QStringList() : QStringList{text};
    QStringList names;
    const QStringList parts = text.split(u'"');
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        if (!parts.at(i).trimmed().isEmpty())
            names << parts.at(i);
    }
    return names;
}

// The patterns of a name filter ("图片 (*.png *.jpg)": *.png, *.jpg); none
// for a filter of any file.
QStringList filterPatterns(const QString &filter)
{
    static const QRegularExpression listed(QStringLiteral("\\(([^()]*)\\)\\s*\\z"));
    const QRegularExpressionMatch match = listed.match(filter);
    return match.hasMatch() ? match.captured(1).split(u' ', Qt::SkipEmptyParts) : QStringList();
}

// Qt's open dialog for several files, taking every name typed in its name
// field. Qt's own takes the files its list has selected when any is, and
// with a proxy model set, several typed names select only the first one or
// two of them in the list: the others were dropped without a word. Here the
// names typed are what is chosen, each of them a file there of a kind the
// filter offers; any that is not keeps the dialog open and is named, with
// why, so that the seller can set it right. Qt also greys its open button
// out while a typed name is not a file there: it stays pressable while
// names are typed, so that the press says why.
class OpenFilesDialog final : public QFileDialog
{
public:
    OpenFilesDialog(QWidget *parent, const QString &title, const QString &folder) : QFileDialog(parent, title, folder)
    {
    }

    // Once its widgets are made (after the file mode is set).
    void keepOpenButtonPressable()
    {
        m_names = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        m_open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (m_names && m_open)
            m_open->installEventFilter(this);
    }

    // The files chosen, in the order typed; empty when Qt's own accept took
    // the choice (one folder typed, opened; nothing typed).
    const QStringList &chosen() const { return m_chosen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_open && event->type() == QEvent::EnabledChange && !m_open->isEnabled()
            && !typedNames(m_names->text()).isEmpty())
            m_open->setEnabled(true);
        return QFileDialog::eventFilter(watched, event);
    }

    void accept() override
    {
        const QStringList names = m_names ? typedNames(m_names->text()) : QStringList();
        // One folder named is opened, as Qt's dialog does.
        if (names.isEmpty() || (names.size() == 1 && (names.first() == QLatin1String("..") || isDir(names.first())))) {
            QFileDialog::accept();
            return;
        }
        const QStringList patterns = filterPatterns(selectedNameFilter());
        QStringList paths;
        QStringList refused;
        for (const QString &name : names) {
            const QString path = pathOf(name);
            const QFileInfo file(path);
            const QString shown = QStringLiteral("「") + name + QStringLiteral("」");
            if (file.isDir())
                refused << shown + QStringLiteral("是文件夹");
            else if (!file.exists())
                refused << shown + QStringLiteral("不存在");
            else if (!patterns.isEmpty() && !QDir::match(patterns, file.fileName()))
                refused << shown + QStringLiteral("不是可选的文件类型（") + kinds(patterns) + QStringLiteral("）");
            else if (!paths.contains(path))
                paths << path;
        }
        if (!refused.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, windowTitle(),
                            QStringLiteral("以下文件无法选择，请改正后再打开：\n") + refused.join(u'\n'),
                            QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
            return;
        }
        m_chosen = paths;
        QDialog::accept();
    }

private:
    QString pathOf(const QString &name) const
    {
        QString path = name;
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path.replace(0, 1, QDir::homePath());
        return QDir::cleanPath(directory().absoluteFilePath(path));
    }
    bool isDir(const QString &name) const { return QFileInfo(pathOf(name)).isDir(); }
    // "png、jpg" of *.png and *.jpg.
    static QString kinds(const QStringList &patterns)
    {
        QStringList shown;
        for (const QString &pattern : patterns)
            shown << (pattern.startsWith(QLatin1String("*.")) ? pattern.mid(2) : pattern);
        return shown.join(u'、');
    }

    QLineEdit *m_names = nullptr;
    QPushButton *m_open = nullptr;
    QStringList m_chosen;
};

class QtFileDialogs final : public FileDialogs
{
protected:
    std::optional<QStringList> askOpenFiles(const OpenRequest &request, const QString &startFolder) override
    {
        OpenFilesDialog dialog(QApplication::activeWindow(), request.title, startFolder);
        prepare(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        if (request.multiple)
            dialog.keepOpenButtonPressable();
        if (!request.nameFilter.isEmpty())
            dialog.setNameFilter(request.nameFilter);
        if (!request.acceptLabel.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.chosen().isEmpty() ? dialog.selectedFiles() : dialog.chosen();
    }

    std::optional<QString> askSaveFile(const SaveRequest &request, const QString &startFolder) override
    {
        QFileDialog dialog(QApplication::activeWindow(), request.title, startFolder);
        prepare(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The seam asks about the file that will be written (the suffix
        // added), the same way for every dialog: the dialog asks nothing.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!request.nameFilter.isEmpty())
            dialog.setNameFilter(request.nameFilter);
        if (!request.acceptLabel.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
        dialog.setDefaultSuffix(request.suffix);
        dialog.selectFile(request.suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QString> askFolder(const FolderRequest &request, const QString &startFolder) override
    {
        QFileDialog dialog(QApplication::activeWindow(), request.title, startFolder);
        prepare(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!request.acceptLabel.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    bool askReplace(const QString &path) override
    {
        // The file there may be the seller's work: Return and Escape keep it.
        Questions::Request question;
        question.text = QStringLiteral("“%1”已存在，要替换它吗？").arg(QFileInfo(path).fileName());
        question.goOnLabel = QStringLiteral("替换");
        question.cancelLabel = QStringLiteral("取消");
        return Questions::current().ask(question);
    }
};

FileDialogs *installed = nullptr;

} // namespace

std::optional<QStringList> FileDialogs::openFiles(const OpenRequest &request)
{
    const std::optional<QStringList> files = askOpenFiles(request, openStartFolder());
    if (files && !files->isEmpty())
        remember(lastOpenKey, QFileInfo(files->constFirst()).absolutePath());
    return files;
}

bool FileDialogs::mayWrite(const QString &path)
{
    for (;;) {
        // A file that an export under way is writing counts as there: it
        // will be, before this save's write.
        if (!ExportTargets::claimed(path) && !QFileInfo::exists(path))
            return true;
        const quint64 asked = ExportTargets::mark();
        if (!askReplace(path))
            return false;
        // The question ran the event loop: what an export chose to write
        // there meanwhile is not what the seller agreed to replace.
        if (!ExportTargets::claimedSince(asked, path))
            return true;
    }
}

std::optional<QString> FileDialogs::saveFile(const SaveRequest &request)
{
    SaveRequest asked = request;
    QString startFolder = exportStartFolder();
    for (;;) {
        const std::optional<QString> chosen = askSaveFile(asked, startFolder);
        if (!chosen || chosen->isEmpty())
            return chosen;
        const QString path = withSuffix(*chosen, request.suffix);
        const QFileInfo target(path);
        // A folder of that name is not replaced: the write fails and says so.
        if (target.isDir() || mayWrite(path)) {
            remember(lastExportKey, target.absolutePath());
            return path;
        }
        // Kept: the dialog again, at the name the seller chose.
        asked.suggestedName = target.fileName();
        startFolder = target.absolutePath();
    }
}

std::optional<QString> FileDialogs::chooseFolder(const FolderRequest &request)
{
    const std::optional<QString> folder = askFolder(request, exportStartFolder());
    if (folder && !folder->isEmpty())
        remember(lastExportKey, *folder);
    return folder;
}

QString FileDialogs::withSuffix(const QString &path, const QString &suffix)
{
    if (suffix.isEmpty() || path.isEmpty())
        return path;
    const QString ending = QLatin1Char('.') + suffix;
    if (path.endsWith(ending, Qt::CaseInsensitive) && QFileInfo(path).fileName().size() > ending.size())
        return path;
    return path + ending;
}

QString FileDialogs::exportStartFolder()
{
    if (const auto last = rememberedFolder(lastExportKey))
        return *last;
    // The first-run notice tells the seller that exports go to "下载/映岚AI".
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty()) {
        const QString folder = QDir(downloads).filePath(QStringLiteral("映岚AI"));
        if (QDir().mkpath(folder))
            return folder;
    }
    return QDir::homePath();
}

QString FileDialogs::openStartFolder()
{
    return rememberedFolder(lastOpenKey).value_or(QDir::homePath());
}

FileDialogs &FileDialogs::current()
{
    static QtFileDialogs real;
    return installed ? *installed : real;
}

void FileDialogs::setCurrent(FileDialogs *dialogs)
{
    installed = dialogs;
}
