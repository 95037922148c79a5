// Shared pieces of the workbench operation tests: prompt scripts that echo
// their context, file dialogs that answer without a window, a signed-in
// session and helpers to read the stand-in service's record.
#pragma once

#include "AnsweringDialogs.h"
#include "AnsweringQuestions.h"
#include "DraftFixture.h"
#include "PageSession.h"
#include "PromptScriptFolder.h"
#include "StandInService.h"
#include "TestPictures.h"
#include "core/Clock.h"
#include "prompt/PromptEngine.h"
#include "workbench/product/WorkbenchProduct.h"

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
class EchoScripts : public PromptScriptFolder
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
        engine = std::make_unique<PromptEngine>(path());
    }

    std::unique_ptr<PromptEngine> engine;
};

// File dialogs that answer from queues and note each request.
using FakeDialogs = ::AnsweringDialogs;

// A tiny PNG data URL that names itself (in a text chunk), for telling
// images apart.
inline QString dataUrl(const QString &name)
{
    QImage image = TestPictures::filled(2, 2, Qt::gray);
    image.setText(QStringLiteral("name"), name);
    return TestPictures::dataUrl(TestPictures::encoded(image));
}

// An image reply carrying `source`; a text reply carrying `text`.
inline StandInService::Reply imageReply(const QString &source)
{
    return StandInService::Reply::json(200, {{"dataUrl", source}});
}
inline StandInService::Reply textReply(const QString &text)
{
    return StandInService::Reply::json(200, {{"text", text}});
}

using TestPictures::pngClaiming;

// Image sources that are no usable picture, as a reply may carry them: a
// result from one of these is a failure, never stored.
inline QList<std::pair<const char *, QString>> unusableSources()
{
    const auto data = [](const QByteArray &bytes) { return TestPictures::dataUrl(bytes); };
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

// `product` as a seller left it: named `name`, with `photos` uploaded and a
// main image ("data:g<shot>") on each shot of `made`.
inline void fillProduct(WorkbenchProduct &product, const QString &name, const QStringList &photos,
                        const QList<int> &made)
{
    product.setProductName(name);
    product.setUploaded(photos);
    QMap<int, GenImage> generated;
    for (const int shot : made)
        generated.insert(shot, GenImage(QStringLiteral("data:g") + QString::number(shot)));
    product.setGenerated(generated);
}

using DraftFixture::draftPath;
using DraftFixture::savedDraft;

}
