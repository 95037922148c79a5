#pragma once

#include "prompt/VisualGroupPalette.h"

#include <QJSValue>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QJSEngine;

// Host of the prompt scripts "prompt-templates.js" and "prompt-engine.js".
//
// Both scripts run in one script engine together with a small glue function;
// the engine then turns a prompt context into the prompt of a generated image,
// resolves a product's subject hierarchy and answers the shop visual-group
// queries. Loading happens once, in the constructor; a failed load leaves the
// engine not ready for its whole life, and every operation then gives its
// empty result without touching the scripts.
//
// The client uses the one shared engine, which reads the scripts compiled into
// the resources at ":/web". Tests build their own engine over a folder on disk.
//
// Main thread only: the engine is not safe to use from several threads.
//
// Log lines (client log): "jsengine_no_webroot", "jsengine_load_fail <file>",
// "jsengine_exception <text>" for every script exception (loading, queries,
// direct calls), "jsengine_ready version=<v> ready=<true|false>", and
// "jsengine_smoke ok=<true|false> version=<v> subject=<s>".
class PromptEngine
{
public:
    // The one engine of the client, created and loaded on first use from ":/web"
    // (the scripts compiled into the resources) and kept until the application
    // object is destroyed. Call it on the main thread after the application
    // object exists.
    static PromptEngine &shared();

    // An engine that loads the scripts from the folder `webRoot` (a path on disk
    // or a resource path such as ":/web"). An empty `webRoot` stands for "no
    // script folder": it logs "jsengine_no_webroot" and the engine stays not ready.
    explicit PromptEngine(const QString &webRoot);
    ~PromptEngine();

    PromptEngine(const PromptEngine &) = delete;
    PromptEngine &operator=(const PromptEngine &) = delete;

    // True when both scripts were read, the glue was set up and the scripts
    // reported a non-empty version.
    bool ready() const;

    // The string form of MaveloPromptEngine.version; "" when loading stopped early.
    QString version() const;

    // The prompt for a prompt context (the workbench's 21-key dictionary), which
    // reaches the scripts as a copy. "" when not ready, when the scripts fail
    // (a failure inside them is not logged) or give no value (undefined or null).
    // Never throws.
    QString buildPrompt(const QVariantMap &ctx);

    // MaveloPromptEngine.resolveHierarchy(ctx, MaveloPromptTemplates) as a
    // dictionary; none when not ready, when it throws (logged) or when the
    // result is not an object.
    std::optional<QVariantMap> resolveHierarchy(const QVariantMap &ctx);

    // One trial resolveHierarchy, logged as "jsengine_smoke ..."; true when the
    // engine is ready and the trial gave a non-empty productSubject.
    bool smokeCheck();

    // The groups of the shop preset `presetKey`: its visualGroups in order, then
    // its defaultGroup; entries whose key or name is not a text are left out.
    // Empty when not ready or the preset does not exist.
    QList<VisualGroup> visualGroups(const QString &presetKey);

    // The group that MaveloPromptEngine.matchShopGroup picks for `text` (any
    // text: it is handed to the script as an argument). None when not ready,
    // with no such preset, no matcher, no match, or a key or name that is not text.
    std::optional<VisualGroup> matchGroup(const QString &presetKey, const QString &text);

    // The palette of group `groupKey` of preset `presetKey`, searched among the
    // preset's visualGroups and then its defaultGroup. None when not ready, for
    // an empty group key, or when the preset or the group does not exist.
    std::optional<VisualGroupPalette> visualGroupInfo(const QString &presetKey, const QString &groupKey);

private:
    struct CallResult
    {
        bool ok = false;
        QJSValue value;
    };

    void load(const QString &webRoot);
    bool loadScript(const QString &webRoot, const QString &fileName);
    QJSValue evaluateLogged(const QString &program, const QString &sourceUrl = QString());
    CallResult callLogged(const QJSValue &function, const QJSValueList &args);
    // The value's text; "" (and the exception logged) when making it throws.
    QString textOf(const QJSValue &value);
    static void logException(const QString &text);

    std::unique_ptr<QJSEngine> m_engine;
    QJSValue m_guardedCall;
    QJSValue m_textOf;
    QJSValue m_matchGroupQuery;
    QJSValue m_groupInfoQuery;
    QJSValue m_groupsQuery;
    QJSValue m_resolveHierarchyCall;
    QString m_version;
    bool m_ready = false;
};
