#include "core/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace {

class QtFileDialogs final : public FileDialogs
{
public:
    std::optional<QStringList> openFiles(const OpenRequest &request) override
    {
        QFileDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(request.title);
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

    std::optional<QString> saveFile(const SaveRequest &request) override
    {
        QFileDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(request.title);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.nameFilter.isEmpty())
            dialog.setNameFilter(request.nameFilter);
        if (!request.acceptLabel.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
        dialog.selectFile(request.suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QString> chooseFolder(const FolderRequest &request) override
    {
        QFileDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(request.title);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!request.acceptLabel.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
};

FileDialogs *installed = nullptr;

} // namespace

FileDialogs &FileDialogs::current()
{
    static QtFileDialogs real;
    return installed ? *installed : real;
}

void FileDialogs::setCurrent(FileDialogs *dialogs)
{
    installed = dialogs;
}
