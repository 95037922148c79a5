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

#include <QFile>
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

// File dialogs that give queued answers (nothing: cancelled) and note each request.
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

    std::optional<QStringList> openFiles(const OpenRequest &request) override
    {
        openRequests.append(request);
        return openAnswers.isEmpty() ? std::nullopt : openAnswers.dequeue();
    }
    std::optional<QString> saveFile(const SaveRequest &request) override
    {
        saveRequests.append(request);
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
    }
    std::optional<QString> chooseFolder(const FolderRequest &) override
    {
        return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.dequeue();
    }
};

inline void signIn(const QString &token = QStringLiteral("T"))
{
    AuthStore().write(token, QStringLiteral("2099-01-01T00:00:00Z"));
}

// A tiny data URL that names itself, for telling images apart.
inline QString dataUrl(const QString &name)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(name.toUtf8().toBase64());
}

inline StandInService::Reply imageReply(const QString &source)
{
    return StandInService::Reply::json(200, {{"dataUrl", source}});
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
