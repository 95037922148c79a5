// Exports of the workbench's results: the main-image package, the SKU white
// images and the listing-copy document. Results held as links are
// fetched through the image fetch before they are written; every file is one
// atomic write of its finished bytes.

#include "core/AtomicFile.h"
#include "core/DesktopServices.h"
#include "core/FileDialogs.h"
#include "workbench/model/ExportFiles.h"
#include "workbench/model/PictureDecoder.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/model/WorkbenchText.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <system_error>

#include <unistd.h>

using namespace ExportFiles;

namespace {

using RawImage = WorkbenchModel::RawImage;

// One file of a folder export: its name without the extension and its image.
struct FolderItem
{
    QString baseName;
    QString source;
};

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
    return QStringLiteral("无法创建文件夹「") + info.fileName() + QStringLiteral("」：")
           + QString::fromLocal8Bit(error.message().c_str());
}

// Writes the items into a folder of that name in `parent` (made when
// missing), then says how many files were written and how many failed, and
// opens the folder when it holds any. A source that is no picture, cannot be
// fetched or cannot be written is a failure.
QCoro::Task<> writeImageFolder(QPointer<WorkbenchModel> model, BackendClient backend, QString parent, QString prefix,
                               QString name, QList<FolderItem> items, QString unit)
{
    const QString folder = QDir(parent).filePath(fileNameWithin(prefix, name, QString(), nameLimit(parent)));
    const bool existed = QFileInfo(folder).isDir();
    if (const std::optional<QString> reason = makeFolder(folder)) {
        if (model)
            model->setToast(QStringLiteral("导出失败：") + *reason);
        co_return;
    }
    int written = 0;
    int failed = 0;
    QString firstReason;
    const auto fail = [&](const QString &reason) {
        ++failed;
        if (firstReason.isEmpty())
            firstReason = reason;
    };
    for (const FolderItem &item : std::as_const(items)) {
        const std::optional<RawImage> raw = co_await imageBytes(backend, item.source);
        if (!raw) {
            fail(QStringLiteral("图片无法取得"));
            continue;
        }
        const std::optional<RawImage> file = co_await QtConcurrent::run(PictureDecoder::pool(), &pictureFile, raw->bytes);
        if (!file) {
            fail(QStringLiteral("不是可用的图片"));
            continue;
        }
        QString reason;
        if (writeWhole(QDir(folder).filePath(item.baseName + u'.' + file->extension), file->bytes, &reason))
            ++written;
        else
            fail(reason);
    }
    if (written == 0 && !existed)
        QDir().rmdir(folder); // made for nothing
    if (!model)
        co_return;
    if (written == 0) {
        model->setToast(QStringLiteral("导出失败：") + firstReason);
        co_return;
    }
    QString toast = QStringLiteral("已导出 ") + QString::number(written) + unit;
    if (failed > 0)
        toast += QStringLiteral("，") + QString::number(failed) + QStringLiteral(" 张失败");
    model->showExported(toast, folder, true);
}

// Asks for a folder and writes the items into a new folder there, named
// `prefix` and as much of `name` as the file system takes.
void exportImageFolder(WorkbenchModel &model, const BackendClient &backend, const QList<FolderItem> &items,
                       const QString &title, const QString &prefix, const QString &name, const QString &unit)
{
    FileDialogs::FolderRequest request;
    request.title = title;
    request.acceptLabel = QStringLiteral("导出到此文件夹");
    const QPointer<WorkbenchModel> self(&model);
    const std::optional<QString> chosen = FileDialogs::current().chooseFolder(request);
    if (!self || !chosen || chosen->isEmpty())
        return;
    writeImageFolder(self, backend, *chosen, prefix, name, items, unit);
}

}

QString WorkbenchModel::exportNamePart(int length) const
{
    // Control characters and invisible format characters (bidi controls that
    // would show "A\u202Egnp.exe" as "Aexe.png", zero-width characters) stay out
    // of a file name.
    QString name;
    name.reserve(m_productName.size());
    const QStringView text(m_productName);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            name.append(c == u'/' ? QStringView(u"-") : text.sliced(i, pair ? 2 : 1));
        i += pair ? 1 : 0;
    }
    return WorkbenchText::leftGraphemes(name, length);
}

void WorkbenchModel::exportPackage()
{
    QList<FolderItem> items;
    const QList<Shot> &set = shots();
    for (int i = 0; i < set.size(); ++i) {
        const QString source = m_generated.value(i).src;
        if (!source.isEmpty())
            items.append({QString::number(i + 1) + u'-' + set.at(i).sub, source});
    }
    if (items.isEmpty()) {
        setToast(QStringLiteral("还没有已生成的主图，先生成再导出"));
        return;
    }
    exportImageFolder(*this, m_backend, items, QStringLiteral("导出主图"), QStringLiteral("映岚主图_"), exportNamePart(20),
                      QStringLiteral(" 张主图"));
}

void WorkbenchModel::exportSkuImages()
{
    QList<FolderItem> items;
    for (int i = 0; i < m_skuList.size(); ++i) {
        const auto found = m_skuGenerated.constFind(m_skuList.at(i));
        if (found != m_skuGenerated.constEnd())
            items.append({QStringLiteral("SKU") + QString::number(i + 1) + QStringLiteral("白底"), found->src});
    }
    if (items.isEmpty()) {
        setToast(QStringLiteral("还没有已生成的 SKU 白底图，先生成再导出"));
        return;
    }
    exportImageFolder(*this, m_backend, items, QStringLiteral("导出 SKU 白底图"), QStringLiteral("SKU白底_"), exportNamePart(16),
                      QStringLiteral(" 张 SKU 白底图"));
}

QString WorkbenchModel::copyDocText() const
{
    QStringList lines{
        QStringLiteral("【搜索标题】"), m_productName, QString(),
        QStringLiteral("【主图卖点标题】"), m_title, QString(),
        QStringLiteral("【副标题】"), m_subtitle, QString(),
        QStringLiteral("【卖点】"),
    };
    for (const QString &point : points())
        lines.append(QStringLiteral("· ") + point);
    if (!m_proof.isEmpty())
        lines << QString() << QStringLiteral("【信任背书】") << m_proof;
    if (!m_copyEnText.isEmpty())
        lines << QString() << QStringLiteral("【跨境英文文案】") << m_copyEnText;
    return lines.join(u'\n');
}

void WorkbenchModel::exportCopyDoc()
{
    const QByteArray document = copyDocText().toUtf8();
    FileDialogs::SaveRequest request;
    request.title = QStringLiteral("导出标题卖点");
    request.suggestedName = QStringLiteral("标题卖点_") + exportNamePart(12) + QStringLiteral(".txt");
    const QPointer<WorkbenchModel> self(this);
    const std::optional<QString> path = FileDialogs::current().saveFile(request);
    if (!self || !path || path->isEmpty())
        return;
    QString reason;
    if (!writeWhole(*path, document, &reason)) {
        setToast(QStringLiteral("导出失败：") + reason);
        return;
    }
    showExported(QStringLiteral("文案已导出"), *path, false);
}

void WorkbenchModel::showExported(const QString &doneText, const QString &path, bool folder)
{
    setToast(doneText);
    const auto failed = [self = QPointer<WorkbenchModel>(this), doneText, path, folder] {
        if (!self)
            return;
        DesktopServices::current().copyText(path);
        self->setToast(doneText + (folder ? QStringLiteral(" · 无法打开文件夹，路径已复制：")
                                          : QStringLiteral(" · 无法打开文件管理器，路径已复制："))
                       + path);
    };
    if (folder)
        DesktopServices::current().openFolder(path, failed);
    else
        DesktopServices::current().revealFile(path, failed);
}
