/*
 * Runs a modal file dialog for existing sheets and keeps a cancel (nullopt) apart from a list of
 * chosen paths.
 */
#include "import/DialogImportFilePicker.h"

#include <QApplication>
#include <QFileDialog>

std::optional<QStringList> DialogImportFilePicker::pickSheets()
{
    // Without an active window the parent is null and the dialog stands alone.
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("导入选品表"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QStringLiteral("选品表 (*.xlsx *.txt *.csv)"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("导入选品表"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles();
}
