// The client's one seam for open, save and folder dialogs. Models ask
// FileDialogs::current(); tests install their own answers with setCurrent().
//
// The seam, not the dialog behind it, decides where a dialog starts, what a
// chosen save path becomes and whether a file there is replaced, so the real
// dialogs and every stand-in behave alike: an export dialog starts in the
// folder the seller last exported to, else in the desktop's Downloads
// folder's "映岚AI" (made when needed); an open dialog in the folder last
// opened from, else the home folder; a saved file always ends in the type it
// holds; and a file that is there already, or that an export under way is
// writing (ExportTargets), is replaced only when the seller says so (else the
// dialog comes back, at that name).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    struct OpenRequest
    {
        QString title;
        QString nameFilter; // e.g. "图片 (*.png *.jpg)"; empty: any file
        QString acceptLabel; // empty: the dialog's own
        bool multiple = true;
    };
    // The chosen files in the dialog's order, or nothing when cancelled.
    std::optional<QStringList> openFiles(const OpenRequest &request);

    struct SaveRequest
    {
        QString title;
        QString suggestedName; // file name proposed in the dialog
        QString nameFilter;
        QString acceptLabel;
        // The suffix of the type the file will hold ("png", "json"): a chosen
        // path that does not end in it gets it added. Empty: any name.
        QString suffix;
    };
    // The path to write: a new file, or one the seller chose to replace.
    // Nothing when cancelled.
    std::optional<QString> saveFile(const SaveRequest &request);

    struct FolderRequest
    {
        QString title;
        QString acceptLabel;
    };
    // The chosen existing folder, or nothing when cancelled.
    std::optional<QString> chooseFolder(const FolderRequest &request);

    // `path` ending in "." + `suffix` (in any case): as it is when it does,
    // else with it added ("海报" and "海报.jpg" become "海报.png" and
    // "海报.jpg.png" for "png"). An empty suffix leaves the path alone.
    static QString withSuffix(const QString &path, const QString &suffix);

    // The folder the next export (save or folder) dialog starts in, and the
    // next open dialog; both exist when returned.
    static QString exportStartFolder();
    static QString openStartFolder();

    // The dialogs in use: modal QFileDialogs over the active window unless a
    // test installed others. setCurrent(nullptr) restores the real dialogs; the
    // caller keeps ownership of what it installs.
    static FileDialogs &current();
    static void setCurrent(FileDialogs *dialogs);

protected:
    // The dialogs themselves, shown in `startFolder`. A save answer is the
    // path as chosen: the seam adds the suffix and asks about replacing a
    // file, so a save dialog asks nothing of its own. Nothing when cancelled.
    virtual std::optional<QStringList> askOpenFiles(const OpenRequest &request, const QString &startFolder) = 0;
    virtual std::optional<QString> askSaveFile(const SaveRequest &request, const QString &startFolder) = 0;
    virtual std::optional<QString> askFolder(const FolderRequest &request, const QString &startFolder) = 0;
    // Whether the file at `path`, which is there, is to be replaced; false
    // on cancel, Escape or closing the question.
    virtual bool askReplace(const QString &path) = 0;

private:
    // Whether a save may write `path`: nothing is there or being written
    // there, or the seller chose to replace it.
    bool mayWrite(const QString &path);
};
