// Shared pieces of the workbench operation tests: prompt scripts that echo
// their context, file dialogs that answer without a window, a signed-in
// session and helpers to read the stand-in service's record.
#pragma once

#include "StandInService.h"
#include "core/Clock.h"
#include "core/FileDialogs.h"
#include "prompt/PromptEngine.h"
#include "service/AuthStore.h"
#include "workbench/model/WorkbenchModel.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQueue>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(StandInService::Reply)

namespace Fixture {

// Prompt scripts whose prompt is the whole context as JSON, so a test reads
// what the scripts were given from the request body. A context whose
// "copyTitle" or "custom" text is "NOPROMPT" gets the empty prompt (the
// scripts failing): the first for every image of a product, the second for
// one detail module.
class EchoScripts
{
public:
    EchoScripts()
    {
        write(QStringLiteral("prompt-templates.js"), "var MaveloPromptTemplates = { shopPresets: [] };\n");
        write(QStringLiteral("prompt-engine.js"), R"JS(
var MaveloPromptEngine = { version: 'echo',
  resolveHierarchy: function() { return { productSubject: 'x' }; },
  buildPrompt: function(ctx) {
    return ctx.copyTitle === 'NOPROMPT' || ctx.custom === 'NOPROMPT' ? '' : JSON.stringify(ctx); } };
)JS");
        engine = std::make_unique<PromptEngine>(m_dir.path());
    }

    std::unique_ptr<PromptEngine> engine;

private:
    void write(const QString &name, const char *content)
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    QTemporaryDir m_dir;
};

// File dialogs that give queued answers (nothing: cancelled) and note each
// request and the folder each dialog was shown in.
class FakeDialogs final : public FileDialogs
{
public:
    FakeDialogs() { FileDialogs::setCurrent(this); }
    ~FakeDialogs() override { FileDialogs::setCurrent(nullptr); }

    QQueue<std::optional<QStringList>> openAnswers;
    QQueue<std::optional<QString>> saveAnswers;
    QQueue<std::optional<QString>> folderAnswers;
    QList<OpenRequest> openRequests;
    QList<SaveRequest> saveRequests;
    QList<FolderRequest> folderRequests;
    QStringList startFolders;

protected:
    std::optional<QStringList> askOpenFiles(const OpenRequest &request, const QString &startFolder) override
    {
        openRequests.append(request);
        startFolders.append(startFolder);
        return openAnswers.isEmpty() ? std::nullopt : openAnswers.dequeue();
    }
    std::optional<QString> askSaveFile(const SaveRequest &request, const QString &startFolder) override
    {
        saveRequests.append(request);
        startFolders.append(startFolder);
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
    }
    std::optional<QString> askFolder(const FolderRequest &request, const QString &startFolder) override
    {
        folderRequests.append(request);
        startFolders.append(startFolder);
        return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.dequeue();
    }
};

inline void signIn(const QString &token = QStringLiteral("T"))
{
    AuthStore().write(token, QStringLiteral("2099-01-01T00:00:00Z"));
}

// A tiny PNG data URL that names itself (in a text chunk), for telling
// images apart.
inline QString dataUrl(const QString &name)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image.setText(QStringLiteral("name"), name);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

inline StandInService::Reply imageReply(const QString &source)
{
    return StandInService::Reply::json(200, {{"dataUrl", source}});
}

// A PNG that claims a size in its header and holds nothing else.
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    const auto crc = [](const QByteArray &data) {
        quint32 c = 0xffffffffu;
        for (const char byte : data) {
            c ^= quint8(byte);
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? (c >> 1) ^ 0xedb88320u : c >> 1;
        }
        return ~c;
    };
    const auto be = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    const QByteArray header = QByteArray("IHDR") + be(width) + be(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be(13) + header + be(crc(header)) + be(0) + QByteArray("IEND")
           + be(crc("IEND"));
}

// Image sources that are no usable picture, as a reply may carry them: a
// result from one of these is a failure, never stored.
inline QList<std::pair<const char *, QString>> unusableSources()
{
    const auto data = [](const QByteArray &bytes) {
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    };
    return {
        {"a word", QStringLiteral("hello")},
        {"html in a data url", data("<!doctype html><html><body>502 Bad Gateway</body></html>")},
        {"picture in a data url of a text type",
         QStringLiteral("data:text/plain;base64,") + dataUrl(QStringLiteral("p")).section(u',', 1)},
        {"zeros in a data url", data(QByteArray(1024 * 1024, '\0'))},
        {"png claiming 100000x100000", data(pngClaiming(100000, 100000))},
        {"file link", QStringLiteral("file:///etc/passwd")},
        {"script", QStringLiteral("javascript:alert(1)")},
        {"link without a host", QStringLiteral("https:///x.png")},
    };
}

// The prompt context a request carried (the echo scripts' prompt).
inline QJsonObject promptContext(const StandInService::Request &request)
{
    return QJsonDocument::fromJson(request.json().value(QLatin1String("prompt")).toString().toUtf8()).object();
}

inline QStringList referenceList(const StandInService::Request &request)
{
    QStringList list;
    for (const QJsonValue &value : request.json().value(QLatin1String("referenceImages")).toArray())
        list.append(value.toString());
    return list;
}

inline QString draftPath()
{
    return WorkbenchModel::draftFilePath().value_or(QString());
}

inline QJsonObject savedDraft()
{
    QFile file(draftPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

}
