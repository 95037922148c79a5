#include "core/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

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

void remember(const QString &key, const QString &folder)
{
    if (folder.isEmpty())
        return;
    QSettings settings;
    settings.setValue(key, QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    settings.sync();
}

class QtFileDialogs final : public FileDialogs
{
protected:
    std::optional<QStringList> askOpenFiles(const OpenRequest &request, const QString &startFolder) override
    {
        QFileDialog dialog(QApplication::activeWindow(), request.title, startFolder);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        if (!request.nameFilter.isEmpty())
            dialog.setNameFilter(request.nameFilter);
        if (!request.acceptLabel.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.selectedFiles();
    }

    std::optional<QString> askSaveFile(const SaveRequest &request, const QString &startFolder) override
    {
        QFileDialog dialog(QApplication::activeWindow(), request.title, startFolder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.nameFilter.isEmpty())
            dialog.setNameFilter(request.nameFilter);
        if (!request.acceptLabel.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
        // A name typed without a suffix gets it before the dialog asks about
        // replacing a file of that name.
        dialog.setDefaultSuffix(request.suffix);
        dialog.selectFile(request.suggestedName);
        while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            const QString chosen = dialog.selectedFiles().constFirst();
            // A name with another suffix ("x.jpg") gets the type's own added;
            // the dialog asked about replacing "x.jpg", so ask about the
            // file that will be written.
            const QString written = withSuffix(chosen, request.suffix);
            if (written == chosen || !QFileInfo::exists(written) || confirmReplace(&dialog, written))
                return chosen;
            dialog.selectFile(QFileInfo(written).fileName());
        }
        return std::nullopt;
    }

    std::optional<QString> askFolder(const FolderRequest &request, const QString &startFolder) override
    {
        QFileDialog dialog(QApplication::activeWindow(), request.title, startFolder);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!request.acceptLabel.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

private:
    static bool confirmReplace(QWidget *parent, const QString &path)
    {
        QMessageBox box(parent);
        box.setWindowTitle(QStringLiteral("映岚 AI"));
        box.setIcon(QMessageBox::Warning);
        box.setTextFormat(Qt::PlainText);
        box.setText(QStringLiteral("“%1”已存在，要替换它吗？").arg(QFileInfo(path).fileName()));
        QPushButton *replace = box.addButton(QStringLiteral("替换"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.exec();
        return box.clickedButton() == replace;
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

std::optional<QString> FileDialogs::saveFile(const SaveRequest &request)
{
    const std::optional<QString> chosen = askSaveFile(request, exportStartFolder());
    if (!chosen || chosen->isEmpty())
        return chosen;
    const QString path = withSuffix(*chosen, request.suffix);
    remember(lastExportKey, QFileInfo(path).absolutePath());
    return path;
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
