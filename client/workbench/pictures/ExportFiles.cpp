#include "workbench/pictures/ExportFiles.h"

#include "core/AtomicFile.h"
#include "core/DesktopServices.h"
#include "core/FileDialogs.h"
#include "core/Questions.h"
#include "core/QuitWait.h"
#include "workbench/pictures/PictureDecoder.h"
#include "workbench/text/WorkbenchText.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace ExportFiles {

namespace {

// A picture file of a folder export: the bytes as they are, named by what
// they hold (PNG, JPEG or WebP), any other picture as PNG; nothing when the
// bytes are no picture within the decoding bounds. Decodes: run on a worker.
std::optional<RawImage> pictureFile(const QByteArray &bytes)
{
    if (PictureDecoder::check(bytes).isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader(&buffer).format();
    if (format == "png")
        return RawImage{bytes, QStringLiteral("png")};
    if (format == "jpeg")
        return RawImage{bytes, QStringLiteral("jpg")};
    if (format == "webp")
        return RawImage{bytes, QStringLiteral("webp")};
    const QByteArray png = asPng(bytes);
    if (png.isEmpty())
        return std::nullopt;
    return RawImage{png, QStringLiteral("png")};
}

// The longest file name a folder takes, in bytes.
qsizetype nameLimit(const QString &folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? qsizetype(limit) : 255;
}

// `prefix`, as much of `name` as fits and `suffix`, within `limit` bytes of UTF-8.
QString fileNameWithin(const QString &prefix, const QString &name, const QString &suffix, qsizetype limit)
{
    const qsizetype room = limit - prefix.toUtf8().size() - suffix.toUtf8().size();
    return prefix + WorkbenchText::leftUtf8Bytes(name, std::max<qsizetype>(0, room)) + suffix;
}

// Makes `folder` and any missing parents; the reason when that fails.
std::optional<QString> makeFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("已有同名文件「") + info.fileName() + QStringLiteral("」");
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (!error)
        return std::nullopt;
    // std::filesystem's errors on this system are errno values.
    return QStringLiteral("无法创建文件夹「") + info.fileName() + QStringLiteral("」：")
        + AtomicFile::failureText(error.value());
}

// Whether `path` is there, or will be once the exports under way are done.
bool taken(const QString &path)
{
    return QFileInfo::exists(path) || ExportTargets::claimed(path);
}

// The first of `prefix` + `name` + " (2)", " (3)" … that nothing in `parent`
// is called and no export under way writes, each cut to what the file system
// takes.
QString freeFolderName(const QString &parent, const QString &prefix, const QString &name, qsizetype limit)
{
    const QDir dir(parent);
    for (int n = 2;; ++n) {
        const QString candidate = fileNameWithin(prefix, name, QStringLiteral(" (%1)").arg(n), limit);
        if (!taken(dir.filePath(candidate)))
            return candidate;
    }
}

// One picture of a folder export as it will be written: its file name, or
// why it cannot be.
struct PreparedFile
{
    QString fileName;
    QByteArray bytes;
    QString failure;
};

// How the files of a folder export were written.
struct FolderWritten
{
    std::optional<QString> folderFailure; // the folder could not be made: nothing was written
    int written = 0;
    int failed = 0;
    // Why files failed, each cause once, in the order met.
    QStringList reasons;
};

// The paths in `folder` of the files to be written that are there, or that
// an export under way writes; none when the folder is neither there nor
// being written.
QStringList clashes(const QString &folder, const QList<PreparedFile> &files)
{
    QStringList paths;
    if (!QFileInfo(folder).isDir() && !ExportTargets::claimed(folder))
        return paths;
    for (const PreparedFile &file : files) {
        const QString path = QDir(folder).filePath(file.fileName);
        if (!file.fileName.isEmpty() && taken(path))
            paths.append(path);
    }
    return paths;
}

// The name of the folder in `parent` the files go into: `prefix` and `name`,
// unless files of their names are there or being written there and the
// seller keeps them, then the first free "(2)", "(3)" ….
QString chooseFolder(const QString &parent, const QString &prefix, const QString &name,
                     const QList<PreparedFile> &files, qsizetype limit)
{
    const QString folderName = fileNameWithin(prefix, name, QString(), limit);
    const QString folder = QDir(parent).filePath(folderName);
    for (;;) {
        const QStringList there = clashes(folder, files);
        if (there.isEmpty())
            return folderName;
        // Quitting, no one is there to answer: nothing is replaced.
        if (QuitWait::quitting())
            return freeFolderName(parent, prefix, name, limit);
        // Files of another product (or an earlier export) are replaced only
        // when the seller says so; Escape or closing the question keeps them
        // too, and the pictures go into a new folder.
        const quint64 asked = ExportTargets::mark();
        Questions::Request question;
        question.text = QStringLiteral("文件夹「") + folderName + QStringLiteral("」里已有同名图片，替换它们吗？");
        question.goOnLabel = QStringLiteral("替换");
        question.cancelLabel = QStringLiteral("另存到新文件夹");
        if (!Questions::current().ask(question))
            return freeFolderName(parent, prefix, name, limit);
        // The question ran the event loop: another export may have chosen
        // this folder meanwhile, and what it writes there is not what the
        // seller agreed to replace.
        if (std::none_of(files.cbegin(), files.cend(), [&](const PreparedFile &file) {
                return !file.fileName.isEmpty()
                    && ExportTargets::claimedSince(asked, QDir(folder).filePath(file.fileName));
            }))
            return folderName;
    }
}

// Makes `folder` when missing and writes the prepared files into it, each
// atomically; a folder made for nothing is taken away again. Blocks: run on a
// worker.
FolderWritten writeFolder(const QString &folder, const QList<PreparedFile> &files)
{
    FolderWritten result;
    const bool existed = QFileInfo(folder).isDir();
    result.folderFailure = makeFolder(folder);
    if (result.folderFailure)
        return result;
    for (const PreparedFile &file : files) {
        QString reason = file.failure;
        if (reason.isEmpty() && writeWhole(QDir(folder).filePath(file.fileName), file.bytes, &reason)) {
            ++result.written;
            continue;
        }
        ++result.failed;
        if (!result.reasons.contains(reason))
            result.reasons.append(reason);
    }
    if (result.written == 0 && !existed)
        QDir().rmdir(folder); // made for nothing
    return result;
}

// Writes the items into a folder of that name in `parent` (made when
// missing), then says how many files were written and how many failed, and
// opens the folder when it holds any. A source that is no picture, cannot be
// fetched or cannot be written is a failure. Where the folder holds files of
// the names to be written, the seller chooses between replacing them and a
// new folder beside it. The pictures are decoded and the files written on
// the workers; the question and the toast come from the main thread.
QCoro::Task<> writeImageFolder(QPointer<QObject> context, Tell tell, ServiceTransport transport, QString parent,
                               QString prefix, QString name, QList<FolderItem> items, QString unit)
{
    Underway underway;
    // Every picture first: what the folder would receive is known before
    // anything is written there.
    QList<PreparedFile> files;
    for (const FolderItem &item : std::as_const(items)) {
        const std::optional<RawImage> raw = co_await imageBytes(transport, item.source);
        if (!raw) {
            files.append({QString(), QByteArray(), QStringLiteral("图片无法取得")});
            continue;
        }
        const std::optional<RawImage> file = co_await QtConcurrent::run(workers(), &pictureFile, raw->bytes);
        if (!file) {
            files.append({QString(), QByteArray(), QStringLiteral("不是可用的图片")});
            continue;
        }
        files.append({item.baseName + u'.' + file->extension, file->bytes, QString()});
    }

    // The look at the folder and the claim on it are one step on this
    // thread: an export looking after this one sees the folder as written,
    // though the files reach it only later, from a worker.
    const QString folderName = chooseFolder(parent, prefix, name, files, nameLimit(parent));
    const QString folder = QDir(parent).filePath(folderName);
    QStringList paths{folder};
    for (const PreparedFile &file : std::as_const(files)) {
        if (!file.fileName.isEmpty())
            paths.append(QDir(folder).filePath(file.fileName));
    }
    underway.claim(paths);
    // Exports into one folder write one after the other: the one chosen
    // last replaces, and a folder one made for nothing is not taken away
    // under another's files.
    co_await underway.turn();
    const FolderWritten result = co_await QtConcurrent::run(workers(), &writeFolder, folder, files);
    if (!context)
        co_return;
    if (result.folderFailure) {
        tell(QStringLiteral("导出失败：") + *result.folderFailure);
        co_return;
    }
    // A disk that filled part way says so as one that took nothing does:
    // the seller learns what to free, not only that some are missing.
    const QString why = result.reasons.join(u'、');
    if (result.written == 0) {
        tell(QStringLiteral("导出失败：") + why);
        co_return;
    }
    QString toast = QStringLiteral("已导出 ") + QString::number(result.written) + unit + QStringLiteral("到「")
        + folderName + QStringLiteral("」");
    if (result.failed > 0)
        toast += QStringLiteral("，") + QString::number(result.failed) + QStringLiteral(" 张失败：") + why;
    showExported(*context, tell, toast, folder, true);
}

}

Underway::Underway() : m_hold(QStringLiteral("exports")) { }

Underway::Underway(const QString &file) : Underway()
{
    claim({file});
}

Underway::~Underway() = default;

void Underway::claim(const QStringList &paths)
{
    m_claim = std::make_unique<ExportTargets::Claim>(paths);
}

QCoro::Task<> Underway::turn() const
{
    if (m_claim)
        co_await m_claim->turn();
}

std::optional<QString> writeWholeReason(const QString &path, const QByteArray &bytes)
{
    return AtomicFile::write(path, bytes);
}

bool writeWhole(const QString &path, const QByteArray &bytes, QString *reason)
{
    const std::optional<QString> failure = AtomicFile::write(path, bytes);
    if (failure && reason)
        *reason = *failure;
    return !failure;
}

QThreadPool *workers()
{
    return PictureDecoder::pool();
}

QCoro::Task<std::optional<QString>> writeWholeOnWorker(QString path, QByteArray bytes)
{
    co_return co_await QtConcurrent::run(workers(), &writeWholeReason, path, bytes);
}

bool writeAsPng(const QString &path, const QByteArray &bytes)
{
    const QByteArray png = asPng(bytes);
    return !png.isEmpty() && writeWhole(path, png);
}

QCoro::Task<std::optional<RawImage>> imageBytes(ServiceTransport transport, QString source)
{
    if (!source.startsWith(QLatin1String("data:"))) {
        const std::optional<QString> data = co_await transport.fetchImageDataURL(source);
        if (!data)
            co_return std::nullopt;
        source = *data;
    }
    co_return co_await QtConcurrent::run(workers(), &RawImage::fromSource, source);
}

QByteArray asPng(const QByteArray &bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.startsWith(signature))
        return bytes;
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? png : QByteArray();
}

void exportImageFolder(QObject &context, Tell tell, const ServiceTransport &transport, const QList<FolderItem> &items,
                       const QString &title, const QString &prefix, const QString &name, const QString &unit)
{
    FileDialogs::FolderRequest request;
    request.title = title;
    request.acceptLabel = QStringLiteral("导出到此文件夹");
    const QPointer<QObject> self(&context);
    const std::optional<QString> chosen = FileDialogs::current().chooseFolder(request);
    if (!self || !chosen || chosen->isEmpty())
        return;
    writeImageFolder(self, std::move(tell), transport, *chosen, prefix, name, items, unit);
}

QString freeFileName(const QString &folder, const QString &prefix, const QString &name, const QString &suffix,
                     const QStringList &alsoTaken)
{
    const QDir dir(folder);
    const qsizetype limit = nameLimit(folder);
    for (int n = 1;; ++n) {
        const QString candidate =
            fileNameWithin(prefix, name, n == 1 ? suffix : QStringLiteral(" (%1)").arg(n) + suffix, limit);
        const QString path = dir.filePath(candidate);
        if (!taken(path) && !alsoTaken.contains(path))
            return candidate;
    }
}

void showExported(QObject &context, Tell tell, const QString &doneText, const QString &path, bool folder)
{
    tell(doneText);
    // Quitting: the seller has left, and a file manager opening after the
    // window has gone would be a surprise.
    if (QuitWait::quitting())
        return;
    const auto failed = [self = QPointer<QObject>(&context), tell, doneText, path, folder] {
        if (!self)
            return;
        DesktopServices::current().copyText(path);
        tell(doneText
             + (folder ? QStringLiteral(" · 无法打开文件夹，路径已复制：")
                       : QStringLiteral(" · 无法打开文件管理器，路径已复制："))
             + path);
    };
    if (folder)
        DesktopServices::current().openFolder(path, failed);
    else
        DesktopServices::current().revealFile(path, failed);
}

}
