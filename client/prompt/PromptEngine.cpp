/*
 * Runs two script files in one script engine and calls into them for prompts, subject hierarchies
 * and colour groups. Loading sets up the guard helpers, runs the templates, the prompt script and
 * the glue, then keeps the query functions as members. The queries check m_ready, pass their
 * inputs as script arguments through callLogged, whose guard turns a throw into a logged failure,
 * and convert the answer to native types, giving an empty result when its shape is wrong. The
 * shared instance is deleted by a routine that the application object runs on its destruction.
 */
#include "prompt/PromptEngine.h"

#include "core/ClientLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QStringDecoder>
#include <QUrl>

namespace {

// Defines the host's own global entry point after both scripts have run. It
// fills in the shop preset and the subject hierarchy and turns every failure of
// the scripts into a text beginning with "ERR:".
const char *const glueScript =
    "globalThis.__maveloBuildPrompt = function(ctx) {\n"
    "  try {\n"
    "    var T = globalThis.MaveloPromptTemplates, E = globalThis.MaveloPromptEngine;\n"
    "    if (!T || !E) return '';\n"
    "    ctx = ctx || {};\n"
    "    if (ctx.shopPresetKey) {\n"
    "      ctx.shopPreset = (T.shopPresets || []).find(function(p){ return p.key === ctx.shopPresetKey; }) || null;\n"
    "    }\n"
    "    if (!ctx.hierarchy) {\n"
    "      ctx.hierarchy = E.resolveHierarchy({ breakdown: ctx.breakdown || {}, copy: ctx.copy || {} }, T);\n"
    "    }\n"
    "    return E.buildPrompt(ctx, T);\n"
    "  } catch (e) { return 'ERR:' + e; }\n"
    "};";

// Calls f(a, b) and reports a throw of any value (an Error or not) instead of
// letting the engine hand the thrown value back as if it were the result.
const char *const guardedCallScript =
    "(function(f, a, b) {\n"
    "  try { return { ok: true, value: f(a, b) }; }\n"
    "  catch (e) {\n"
    "    var t = '';\n"
    "    if (e !== undefined) { try { t = String(e); } catch (ignored) { t = ''; } }\n"
    "    return { ok: false, error: t };\n"
    "  }\n"
    "})";

// A value's text, as String() gives it: run through the guarded call, so a
// toString() or valueOf() that throws is reported like any script exception.
const char *const textOfScript = "(function(v) { return String(v); })";

// Has no catch of its own, unlike the glue: a throw travels on to the guarded call, which reports
// it to be logged.
const char *const resolveHierarchyScript =
    "(function(ctx) {\n"
    "  return globalThis.MaveloPromptEngine.resolveHierarchy(ctx, globalThis.MaveloPromptTemplates);\n"
    "})";

// The three visual-group queries. The preset key and the other texts arrive as
// arguments, so any text (line breaks, quotes, U+2028) is safe to pass.
const char *const matchGroupScript =
    "(function(presetKey, text) { var T=globalThis.MaveloPromptTemplates,E=globalThis.MaveloPromptEngine;\n"
    "  var sp=(T.shopPresets||[]).find(function(p){return p.key===presetKey;});\n"
    "  if(!sp||!E.matchShopGroup) return null;\n"
    "  var g=E.matchShopGroup(sp, text);\n"
    "  return g?{key:g.key,name:g.name}:null; })";

// slice() copies the list before the default group is pushed. Pushing onto the preset's own array
// would leave one more default group in it after each query.
const char *const groupInfoScript =
    "(function(presetKey, groupKey) { var T=globalThis.MaveloPromptTemplates;\n"
    "  var sp=(T.shopPresets||[]).find(function(p){return p.key===presetKey;});\n"
    "  if(!sp) return null;\n"
    "  var gs=(sp.visualGroups||[]).slice(); if(sp.defaultGroup) gs.push(sp.defaultGroup);\n"
    "  var g=gs.find(function(x){return x.key===groupKey;});\n"
    "  if(!g) return null;\n"
    "  return {key:g.key,name:g.name,base:g.base||'',main:g.main||'',accent:g.accent||'',text:g.text||''}; })";

// Works on a copy of the list for the same reason as the palette query. An unknown preset gives an
// empty array, so the caller sees no groups and not a failure.
const char *const groupsScript =
    "(function(presetKey) { var T=globalThis.MaveloPromptTemplates;\n"
    "  var sp=(T.shopPresets||[]).find(function(p){return p.key===presetKey;});\n"
    "  if(!sp) return [];\n"
    "  var gs=(sp.visualGroups||[]).slice(); if(sp.defaultGroup) gs.push(sp.defaultGroup);\n"
    "  return gs.map(function(g){return {key:g.key,name:g.name};}); })";

// Names the script in stack traces. The resource path ":/web/prompt-engine.js" becomes
// "qrc:/web/prompt-engine.js"; a path on disk becomes a file URL.
QString sourceUrlFor(const QString &path)
{
    if (path.startsWith(QLatin1Char(':')))
        return QStringLiteral("qrc") + path;
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
}

// Tests the type first, because toString() on an undefined value would give the text "undefined".
QString textOrEmpty(const QJSValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// The matcher's null for "no match" is not an object, so it ends here as no group, just like an
// entry whose key or name is not a string.
std::optional<VisualGroup> groupFrom(const QJSValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJSValue key = value.property(QStringLiteral("key"));
    const QJSValue name = value.property(QStringLiteral("name"));
    if (!key.isString() || !name.isString())
        return std::nullopt;
    return VisualGroup{key.toString(), name.toString()};
}

}

namespace {
PromptEngine *sharedEngine = nullptr;

// Clears the pointer as well, so that shared() never returns a deleted engine.
void releaseSharedEngine()
{
    delete sharedEngine;
    sharedEngine = nullptr;
}
}

PromptEngine &PromptEngine::shared()
{
    // Lives until the application object is destroyed at the end of the process,
    // so the script engine never outlives the application.
    if (!sharedEngine) {
        sharedEngine = new PromptEngine(QStringLiteral(":/web"));
        // Registered once for each engine created, next to its creation, so the deletion always
        // has an engine to delete.
        qAddPostRoutine(releaseSharedEngine);
    }
    return *sharedEngine;
}

PromptEngine::PromptEngine(const QString &webRoot) : m_engine(std::make_unique<QJSEngine>())
{
    load(webRoot);
}

// Defined here because the header only declares QJSEngine, and the unique_ptr needs the complete
// type to delete it.
PromptEngine::~PromptEngine() = default;

bool PromptEngine::ready() const
{
    return m_ready;
}

QString PromptEngine::version() const
{
    return m_version;
}

void PromptEngine::load(const QString &webRoot)
{
    QJSValue global = m_engine->globalObject();
    // The glue and the queries look everything up through globalThis, so the name must point at
    // the global object before any script runs.
    global.setProperty(QStringLiteral("globalThis"), global);
    // The two helpers depend on neither script file and come first: callLogged needs the one and
    // textOf both, already for the version below.
    m_guardedCall = m_engine->evaluate(QString::fromLatin1(guardedCallScript));
    m_textOf = m_engine->evaluate(QString::fromLatin1(textOfScript));

    if (webRoot.isEmpty()) {
        maveloAppendLog(QStringLiteral("jsengine_no_webroot"));
        return;
    }
    // Either return leaves m_ready false and the query members unset, which is why the public
    // operations test m_ready before they use them.
    if (!loadScript(webRoot, QStringLiteral("prompt-templates.js")))
        return;
    if (!loadScript(webRoot, QStringLiteral("prompt-engine.js")))
        return;

    // Defines a global function, which buildPrompt later looks up by name. The scripts after it
    // are parenthesised function expressions, so evaluating them yields the function itself to
    // keep.
    evaluateLogged(QString::fromLatin1(glueScript));
    m_resolveHierarchyCall = m_engine->evaluate(QString::fromLatin1(resolveHierarchyScript));
    m_matchGroupQuery = m_engine->evaluate(QString::fromLatin1(matchGroupScript));
    m_groupInfoQuery = m_engine->evaluate(QString::fromLatin1(groupInfoScript));
    m_groupsQuery = m_engine->evaluate(QString::fromLatin1(groupsScript));

    // With no engine object or no version the expression gives '' and does not throw, so that case
    // ends as not ready without an exception line.
    const QJSValue version =
        evaluateLogged(QStringLiteral("(globalThis.MaveloPromptEngine && MaveloPromptEngine.version) || ''"));
    // Undefined is also what evaluateLogged returns after a throw. Turned into text it would read
    // "undefined", a non-empty version that would make the engine ready. A numeric version such as
    // 3 becomes "3".
    m_version = version.isUndefined() || version.isNull() ? QString() : textOf(version);
    m_ready = !m_version.isEmpty();
    maveloAppendLog(QStringLiteral("jsengine_ready version=%1 ready=%2")
                        .arg(maveloLogText(m_version), m_ready ? QStringLiteral("true") : QStringLiteral("false")));
}

bool PromptEngine::loadScript(const QString &webRoot, const QString &fileName)
{
    const QString path = QDir(webRoot).filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        maveloAppendLog(QStringLiteral("jsengine_load_fail ") + fileName);
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString source = decoder.decode(file.readAll());
    // Catches bytes that are not valid UTF-8 and a read that broke off midway, so that a damaged
    // or partial script is never run.
    if (decoder.hasError() || file.error() != QFileDevice::NoError) {
        maveloAppendLog(QStringLiteral("jsengine_load_fail ") + fileName);
        return false;
    }
    // A script that throws is logged but still counts as loaded; the version check at the end of
    // load() then decides readiness.
    evaluateLogged(source, sourceUrlFor(path));
    return true;
}

void PromptEngine::logException(const QString &text)
{
    maveloAppendLog(QStringLiteral("jsengine_exception ")
                    + (text.isEmpty() ? QStringLiteral("unknown") : maveloLogText(text)));
}

QJSValue PromptEngine::evaluateLogged(const QString &program, const QString &sourceUrl)
{
    // The engine fills the stack trace exactly when the program threw, whatever
    // value it threw; the result is then the thrown value itself.
    QStringList stackTrace;
    const QJSValue result = m_engine->evaluate(program, sourceUrl, 1, &stackTrace);
    if (stackTrace.isEmpty())
        return result;
    // A thrown undefined is passed on as empty text, which the log shows as "unknown".
    logException(result.isUndefined() ? QString() : result.toString());
    return QJSValue(QJSValue::UndefinedValue);
}

// The function goes in front of its arguments, matching the guard's (f, a, b). The guard hands on
// two arguments at most, so a query with a third needs the guard script extended too. A value that
// is not callable throws inside the guard and comes back as a logged failure.
PromptEngine::CallResult PromptEngine::callLogged(const QJSValue &function, const QJSValueList &args)
{
    QJSValueList guardedArgs{function};
    guardedArgs.append(args);
    const QJSValue outcome = m_guardedCall.call(guardedArgs);
    if (outcome.property(QStringLiteral("ok")).toBool())
        return {true, outcome.property(QStringLiteral("value"))};
    logException(outcome.property(QStringLiteral("error")).toString());
    return {};
}

// Strings need no script call. Other values go through String() under the guard, since an object's
// own toString() may run script code and throw.
QString PromptEngine::textOf(const QJSValue &value)
{
    if (value.isString())
        return value.toString();
    const CallResult result = callLogged(m_textOf, {value});
    return result.ok && result.value.isString() ? result.value.toString() : QString();
}

QString PromptEngine::buildPrompt(const QVariantMap &ctx)
{
    if (!m_ready)
        return QString();
    // If the glue was never defined this is undefined, and the guarded call reports it as a
    // failure.
    const QJSValue glue = m_engine->globalObject().property(QStringLiteral("__maveloBuildPrompt"));
    const CallResult result = callLogged(glue, {m_engine->toScriptValue(ctx)});
    // A missing result is no prompt at all: "undefined" or "null" must never be
    // sent as a prompt.
    if (!result.ok || result.value.isUndefined() || result.value.isNull())
        return QString();
    // The glue returns its caught exceptions as text, so the prefix is the only sign of failure
    // here. Any result that begins with "ERR:" is dropped.
    const QString prompt = textOf(result.value);
    return prompt.startsWith(QLatin1String("ERR:")) ? QString() : prompt;
}

std::optional<QVariantMap> PromptEngine::resolveHierarchy(const QVariantMap &ctx)
{
    if (!m_ready)
        return std::nullopt;
    const CallResult result = callLogged(m_resolveHierarchyCall, {m_engine->toScriptValue(ctx)});
    // Arrays and functions count as objects too, so they are ruled out by name.
    if (!result.ok || !result.value.isObject() || result.value.isArray() || result.value.isCallable())
        return std::nullopt;
    const QVariant native = result.value.toVariant();
    // Some objects do not convert to a map; a script Date, for instance, becomes a date value.
    if (native.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return native.toMap();
}

bool PromptEngine::smokeCheck()
{
    const QVariantMap trial{
        {QStringLiteral("breakdown"), QVariantMap{{QStringLiteral("productName"), QStringLiteral("原生自检商品")}}},
        {QStringLiteral("copy"), QVariantMap{}},
    };
    // An engine that is not ready gives no hierarchy, so the subject stays empty and the check
    // still writes its log line before returning false.
    const std::optional<QVariantMap> hierarchy = resolveHierarchy(trial);
    QString subject;
    if (hierarchy) {
        const QVariant value = hierarchy->value(QStringLiteral("productSubject"));
        if (value.typeId() == QMetaType::QString)
            subject = value.toString();
    }
    const bool passed = m_ready && !subject.isEmpty();
    maveloAppendLog(QStringLiteral("jsengine_smoke ok=%1 version=%2 subject=%3")
                        .arg(passed ? QStringLiteral("true") : QStringLiteral("false"), maveloLogText(m_version),
                             maveloLogText(subject)));
    return passed;
}

QList<VisualGroup> PromptEngine::visualGroups(const QString &presetKey)
{
    if (!m_ready)
        return {};
    const CallResult result = callLogged(m_groupsQuery, {QJSValue(presetKey)});
    // A failed call and an answer that is not an array both give an empty list.
    if (!result.ok || !result.value.isArray())
        return {};
    const int count = result.value.property(QStringLiteral("length")).toInt();
    QList<VisualGroup> groups;
    groups.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Unusable entries are skipped and the others keep their order: three entries, one without
        // a name, give two groups.
        if (const std::optional<VisualGroup> group = groupFrom(result.value.property(quint32(i))))
            groups.append(*group);
    }
    return groups;
}

std::optional<VisualGroup> PromptEngine::matchGroup(const QString &presetKey, const QString &text)
{
    if (!m_ready)
        return std::nullopt;
    const CallResult result = callLogged(m_matchGroupQuery, {QJSValue(presetKey), QJSValue(text)});
    return result.ok ? groupFrom(result.value) : std::nullopt;
}

std::optional<VisualGroupPalette> PromptEngine::visualGroupInfo(const QString &presetKey, const QString &groupKey)
{
    if (!m_ready || groupKey.isEmpty())
        return std::nullopt;
    const CallResult result = callLogged(m_groupInfoQuery, {QJSValue(presetKey), QJSValue(groupKey)});
    if (!result.ok || !result.value.isObject() || result.value.isArray())
        return std::nullopt;
    const QJSValue &g = result.value;
    const QJSValue key = g.property(QStringLiteral("key"));
    // More lenient than groupFrom: a name or colour that is not text becomes an empty field and
    // the palette is still returned.
    return VisualGroupPalette{
        key.isString() ? key.toString() : groupKey,        textOrEmpty(g.property(QStringLiteral("name"))),
        textOrEmpty(g.property(QStringLiteral("base"))),   textOrEmpty(g.property(QStringLiteral("main"))),
        textOrEmpty(g.property(QStringLiteral("accent"))), textOrEmpty(g.property(QStringLiteral("text"))),
    };
}
