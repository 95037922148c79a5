// The client's one seam for open, save and folder dialogs. Models ask
// FileDialogs::current(); tests install their own answers with setCurrent().
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    struct OpenRequest {
        QString title;
        QString nameFilter;   // e.g. "图片 (*.png *.jpg)"; empty: any file
        QString acceptLabel;  // empty: the dialog's own
        bool multiple = true;
    };
    // The chosen files in the dialog's order, or nothing when cancelled.
    virtual std::optional<QStringList> openFiles(const OpenRequest &request) = 0;

    struct SaveRequest {
        QString title;
        QString suggestedName; // file name proposed in the dialog
        QString nameFilter;
        QString acceptLabel;
    };
    // The path to write, or nothing when cancelled.
    virtual std::optional<QString> saveFile(const SaveRequest &request) = 0;

    struct FolderRequest {
        QString title;
        QString acceptLabel;
    };
    // The chosen existing folder, or nothing when cancelled.
    virtual std::optional<QString> chooseFolder(const FolderRequest &request) = 0;

    // The dialogs in use: modal QFileDialogs over the active window unless a
    // test installed others. setCurrent(nullptr) restores the real dialogs; the
    // caller keeps ownership of what it installs.
    static FileDialogs &current();
    static void setCurrent(FileDialogs *dialogs);
};
