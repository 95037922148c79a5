#pragma once

#include "core/ExportTargets.h"
#include "core/QuitWait.h"
#include "service/ServiceTransport.h"
#include "workbench/pictures/RawImage.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// What the exports of the workbench's results share.
namespace ExportFiles {

// Where an export says how it went: the text the page shows as its toast.
using Tell = std::function<void(const QString &text)>;

// Every export decodes its pictures and writes its files on these threads
// (the pictures' decoders), never on the main thread: five large main images
// take long enough to stall the window. The exports await them from the main
// thread, so their questions and toasts stay there.
QThreadPool *workers();

// Writes `bytes` as the whole new content of `path` (one atomic write), or
// leaves the old file as it was; the reason of a failure in `reason`. Blocks:
// call it on a worker.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

// writeWhole with the reason of a failure as its result, nothing once written.
std::optional<QString> writeWholeReason(const QString &path, const QByteArray &bytes);

// The bytes as a PNG file (asPng) written whole at `path`; whether they were.
// Decodes and blocks: call it on a worker.
bool writeAsPng(const QString &path, const QByteArray &bytes);

// writeWhole on a worker: the reason of a failure, nothing once written.
QCoro::Task<std::optional<QString>> writeWholeOnWorker(QString path, QByteArray bytes);

// The bytes of a result: a data URL decoded (on a worker), a link fetched first.
QCoro::Task<std::optional<RawImage>> imageBytes(ServiceTransport transport, QString source);

// PNG bytes as they are; any other picture re-encoded as PNG; empty when the
// bytes are no picture. Decodes: call it on a worker.
QByteArray asPng(const QByteArray &bytes);

// One export, from the seller's answer in its dialog to its toast. While any
// is under way, quitting waits (QuitWait; meanwhile an export asks nothing: a
// folder holding files of the names it writes keeps them, and the pictures go
// into the first free "(2)", "(3)" … as on "另存到新文件夹"; and no folder or
// file is shown; a file being written when the wait ends is still written
// whole, by its worker, before the process ends). The paths it claims count
// as there for every other export and save dialog until it ends, and it
// writes them only once the exports that claimed them before it are done
// (turn), so the last export the seller chose is the one that stays and every
// toast names a file that is there.
class Underway
{
public:
    Underway();
    // Claims the one file it writes.
    explicit Underway(const QString &file);
    ~Underway();
    Underway(const Underway &) = delete;
    Underway &operator=(const Underway &) = delete;

    // Claims the paths it writes, once they are chosen.
    void claim(const QStringList &paths);
    // Done when its claimed paths are its own to write.
    QCoro::Task<> turn() const;

private:
    const QuitWait::Hold m_hold;
    std::unique_ptr<ExportTargets::Claim> m_claim;
};

// One file of a folder export: its name without the extension and its image.
struct FolderItem
{
    QString baseName;
    QString source;
};

// Asks for a folder and writes the items into a new folder there, named
// `prefix` and as much of `name` as the file system takes. Where a folder of
// that name holds files of the names to be written, or an export under way
// writes them there, the seller is asked first (Questions): "替换" replaces
// them, "另存到新文件夹" (also Escape and closing the question) writes into
// the first free "<folder> (2)", "(3)" … instead, one that no export under
// way writes either.
// Then tells how many files were written into which folder and how many
// failed, and opens the folder when it holds any (showExported). A source
// that is no picture, cannot be fetched or cannot be written is a failure.
// Nothing is told once `context` is gone.
void exportImageFolder(QObject &context, Tell tell, const ServiceTransport &transport, const QList<FolderItem> &items,
                       const QString &title, const QString &prefix, const QString &name, const QString &unit);

// The first of `prefix` + `name` + `suffix`, then with " (2)", " (3)" …
// before `suffix`, that nothing in `folder` is called, no export under way
// writes and `alsoTaken` does not hold, each cut to what the file system
// takes: a file an export writes beside the one the seller chose, which
// replaces nothing.
QString freeFileName(const QString &folder, const QString &prefix, const QString &name, const QString &suffix,
                     const QStringList &alsoTaken = {});

// After an export that told `doneText`: the exported file selected in the
// file manager, or the folder opened. Where the desktop cannot, it tells
// `doneText` again with why, and the path goes on the clipboard. Nothing is
// told once `context` is gone.
void showExported(QObject &context, Tell tell, const QString &doneText, const QString &path, bool folder);

}
