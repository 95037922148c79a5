/*
 * Drives PromptEngine with small scripts written for each case and checks both the values it
 * returns and the log events it leaves. A test puts a templates text and an engine text into a
 * PromptScriptFolder, makes a PromptEngine on that folder's path, calls it, then compares. The
 * event lists are compared whole and in order, so they hold only if each run starts from a wiped
 * log, which init() sees to. Interpreting of scripts is set once in initTestCase(), before any
 * engine exists, and one test relies on it.
 */
#include "PromptScriptFolder.h"
#include "TestSupport.h"

#include "core/MemoryPages.h"
#include "prompt/PromptEngine.h"

#include <QFile>
#include <QJSEngine>

#include <QTemporaryDir>

#include <memory>

namespace {

// How many of the process's mappings hold code Qt's script compiler made.
int compiledScriptMappings()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // A file that can't be opened gives -1, not 0, so the comparison with 0 fails instead of
    // passing as "nothing compiled".
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    // Counts the name in the text of the map list, where each mapping has a line of its own.
    return int(maps.readAll().count("JITCode"));
}

// Enough for tests that need no preset: the global exists and its list is empty.
const QByteArray plainTemplates = "var MaveloPromptTemplates = { shopPresets: [] };";

// Pastes two function bodies into an engine script whose version is the number 3. A body is put in
// as it stands and the closing brace follows on the same line, so it must be whole statements and
// must not end in a // comment. The default resolve body reads input.breakdown.productName and
// would throw if input had no breakdown.
QByteArray
engineScript(const QByteArray &buildPromptBody,
             const QByteArray &resolveBody = "return { productSubject: 'S:' + (input.breakdown.productName || '') };")
{
    return "var MaveloPromptEngine = { version: 3,\n"
           "  resolveHierarchy: function(input, T) { "
        + resolveBody
        + " },\n"
          "  buildPrompt: function(ctx, T) { "
        + buildPromptBody + " } };";
}

// Templates whose preset "p" holds an ordinary group, a group without a name,
// a group with a numeric key and a default group; "only" holds a default group
// alone. The matcher picks by the text, and throws for "boom".
const QByteArray groupTemplates = R"JS(
var MaveloPromptTemplates = { shopPresets: [
  { key: 'p',
    visualGroups: [
      { key: 'a', name: 'Alpha', base: 'cream #F7F1E8', main: '', accent: 'blue #9db4c0 and #000000' },
      { key: 'nameless', base: '#111111' },
      { key: 7, name: 'Seven' },
      { key: 'd', name: 'Listed D', base: '#222222' } ],
    defaultGroup: { key: 'd', name: 'Default D', text: '#333333' } },
  { key: 'only', defaultGroup: { key: 'solo', name: 'Solo', main: '#444444' } } ] };
)JS";

const QByteArray groupEngine = R"JS(
var MaveloPromptEngine = { version: '1',
  resolveHierarchy: function() { return { productSubject: 'x' }; },
  buildPrompt: function() { return ''; },
  matchShopGroup: function(preset, text) {
    if (text === 'boom') throw 'x';
    if (text.indexOf('alpha') >= 0) return preset.visualGroups[0];
    if (text.indexOf('nameless') >= 0) return preset.visualGroups[1];
    if (text === 'line\rbreak\u2028"quoted\\"') return preset.defaultGroup;
    return null;
  } };
)JS";

}

// Qt Test runs each private slot as a test, feeding it the rows of the slot with the same name
// plus _data; initTestCase() runs once at the start and init() before each test and each row.
class TestPromptEngine : public QObject
{
    Q_OBJECT

    bool settingGivenToTheRun = false;

private slots:
    // The scripts run as in the client, whose main() sets this up before any
    // script engine is made (Qt reads the setting once for the process).
    void initTestCase()
    {
        // Read before the call below, so the flag tells only of a value that was there when the
        // run began.
        settingGivenToTheRun = qEnvironmentVariableIsSet("QV4_JIT_CALL_THRESHOLD");
        MemoryPages::interpretScripts();
    }
    void init() { TestSupport::wipeClientState(); }

    // An empty QByteArray() stands for a script file that isn't there. The events column is the
    // full log expected from making the engine, in order.
    void loading_data()
    {
        QTest::addColumn<QByteArray>("templates");
        QTest::addColumn<QByteArray>("engine");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("events");

        const QByteArray ok = engineScript("return 'p';");
        // The bytes FF and FE never occur in UTF-8, so the text can't be decoded.
        const QByteArray notUtf8("var x = '\xff\xfe';");
        QTest::newRow("numeric version") << plainTemplates << ok << true << "3"
                                         << QStringList{"jsengine_ready version=3 ready=true"};
        // The engine file is not valid UTF-8: had it been read, its own failure would show.
        QTest::newRow("templates missing")
            << QByteArray() << notUtf8 << false << "" << QStringList{"jsengine_load_fail prompt-templates.js"};
        // The templates load without trouble here, so the one event names the engine file.
        QTest::newRow("engine missing") << plainTemplates << QByteArray() << false << ""
                                        << QStringList{"jsengine_load_fail prompt-engine.js"};
        // A file that is present but can't be decoded gives the same event as a missing one.
        QTest::newRow("engine not utf-8")
            << plainTemplates << notUtf8 << false << "" << QStringList{"jsengine_load_fail prompt-engine.js"};
        // The throw comes after the assignment and doesn't undo it, so the version is still found
        // and the engine counts as ready. The exception is logged before the ready line.
        QTest::newRow("engine throws after its version")
            << plainTemplates << QByteArray("var MaveloPromptEngine = { version: 'v2' }; throw new Error('boom');")
            << true << "v2" << QStringList{"jsengine_exception Error: boom", "jsengine_ready version=v2 ready=true"};
        // A templates script that throws doesn't keep the engine script from running. A thrown
        // string is logged bare, without the "Error: " that an Error object brings.
        QTest::newRow("templates throw a string")
            << QByteArray("throw 'bad templates';") << ok << true << "3"
            << QStringList{"jsengine_exception bad templates", "jsengine_ready version=3 ready=true"};
        // The throw must be noticed even though its value is undefined; the log then says
        // "unknown".
        QTest::newRow("throw without a value")
            << QByteArray("throw undefined;") << ok << true << "3"
            << QStringList{"jsengine_exception unknown", "jsengine_ready version=3 ready=true"};
        // A script that doesn't parse runs none of its statements, so the global is never made.
        // Unlike a load failure, this still ends with a ready line, saying false.
        QTest::newRow("syntax error, no engine global")
            << plainTemplates << QByteArray("var MaveloPromptEngine = {") << false << ""
            << QStringList{"jsengine_exception SyntaxError*", "jsengine_ready version= ready=false"};
        // Making text of this version runs script code, which throws: that is logged as an
        // exception and the version stays empty.
        QTest::newRow("version whose text throws")
            << plainTemplates
            << QByteArray("var MaveloPromptEngine = { version: { toString: function() { throw new Error('v'); } } };")
            << false << "" << QStringList{"jsengine_exception Error: v", "jsengine_ready version= ready=false"};
        QTest::newRow("empty version") << plainTemplates << QByteArray("var MaveloPromptEngine = { version: '' };")
                                       << false << "" << QStringList{"jsengine_ready version= ready=false"};
    }

    void loading()
    {
        QFETCH(QByteArray, templates);
        QFETCH(QByteArray, engine);
        QFETCH(bool, ready);
        QFETCH(QString, version);
        QFETCH(QStringList, events);

        // Declared before the engine, so it is destroyed after it.
        PromptScriptFolder web(templates, engine);
        PromptEngine prompts(web.path());
        // An expected event ending in "*" stands for any event that begins with the rest
        // (the engine's own wording of a syntax error).
        const QStringList logged = TestSupport::logEvents();
        // Comparing the sizes first keeps logged[i] in range below, as a failed QCOMPARE leaves
        // the function.
        QCOMPARE(logged.size(), events.size());
        for (int i = 0; i < events.size(); ++i) {
            if (events[i].endsWith('*'))
                QVERIFY2(logged[i].startsWith(events[i].chopped(1)), qPrintable(logged[i]));
            else
                QCOMPARE(logged[i], events[i]);
        }
        QCOMPARE(prompts.ready(), ready);
        QCOMPARE(prompts.version(), version);
    }

    // The engine script sets a global of the glue's name to a function returning 'script'. Getting
    // 'engine' shows that the call goes through the glue to buildPrompt and not to that function.
    void glueReplacesAScriptGlobalOfItsName()
    {
        PromptScriptFolder web(plainTemplates,
                               engineScript("return 'engine';")
                                   + "\nvar __maveloBuildPrompt = function() { return 'script'; };");
        PromptEngine prompts(web.path());
        QCOMPARE(prompts.buildPrompt({}), QStringLiteral("engine"));
    }

    // The client's main() has its scripts interpreted (a page's bindings
    // compiled together on their third run stalled its frame): however
    // often a page's or the prompts' function runs, no machine code is made.
    // (A regular expression is compiled to machine code as its script loads,
    // whatever the setting: these scripts hold none.)
    void scriptsAreInterpreted()
    {
        // A threshold given from outside could let functions be compiled, and the count would then
        // say nothing about interpretScripts().
        if (settingGivenToTheRun)
            QSKIP("QV4_JIT_CALL_THRESHOLD was set for this run");
        {
            QJSEngine page;
            // The sum of 2i + 1 for i from 0 to 49 is 50 squared, 2500.
            QCOMPARE(page.evaluate(QStringLiteral("function twice(x) { return x * 2 + 1; }\n"
                                                  "var sum = 0; for (var i = 0; i < 50; ++i) sum += twice(i); sum"))
                         .toInt(),
                     2500);
        }
        PromptScriptFolder web(plainTemplates, engineScript("return 'p' + ctx.n;"));
        PromptEngine prompts(web.path());
        // Going from "p0" to "p49" makes each result differ, so the script must really run on each
        // of the 50 calls.
        for (int i = 0; i < 50; ++i)
            QCOMPARE(prompts.buildPrompt({{"n", i}}), QStringLiteral("p%1").arg(i));
        // The count covers the whole process, not just this engine.
        QCOMPARE(compiledScriptMappings(), 0);
    }

    void noWebRoot()
    {
        // Braces are needed: with round brackets the line would declare a function named prompts.
        PromptEngine prompts{QString()};
        QCOMPARE(TestSupport::logEvents(), QStringList{"jsengine_no_webroot"});
        QVERIFY(!prompts.ready());
    }

    void notReadyGivesEmptyResultsWithoutTouchingScripts()
    {
        // The engine script is never read, so its matcher's throw cannot happen.
        PromptScriptFolder web(QByteArray(), groupEngine);
        PromptEngine prompts(web.path());
        QVERIFY(!prompts.ready());
        QCOMPARE(prompts.buildPrompt({{"shotKey", "selling"}}), QString());
        QVERIFY(!prompts.resolveHierarchy({}));
        QVERIFY(prompts.visualGroups("p").isEmpty());
        QVERIFY(!prompts.matchGroup("p", "boom"));
        QVERIFY(!prompts.visualGroupInfo("p", "a"));
        QVERIFY(!prompts.smokeCheck());
        // Only smokeCheck() adds an event; the five calls before it fail silently. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(TestSupport::logEvents(),
                 (QStringList{"jsengine_load_fail prompt-templates.js", "jsengine_smoke ok=false version= subject="}));
    }

    // Each row gives the body of buildPrompt, the context passed in and the prompt expected; an
    // empty prompt also stands for a failed call.
    void buildPromptThroughGlue_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariantMap>("ctx");
        QTest::addColumn<QString>("prompt");

        const QVariantMap product{{"breakdown", QVariantMap{{"productName", "围栏"}}}};
        QTest::newRow("throws") << QByteArray("throw new Error('no');") << QVariantMap{} << "";
        QTest::newRow("throws a string") << QByteArray("throw 'no';") << QVariantMap{} << "";
        // Besides the number becoming text, this row needs the default resolve body to get
        // through: it reads input.breakdown.productName, though the context is empty.
        QTest::newRow("number") << QByteArray("return 42;") << QVariantMap{} << "42";
        QTest::newRow("undefined") << QByteArray("return undefined;") << QVariantMap{} << "";
        // A script's own text of this form gives no prompt, just as a throw does.
        QTest::newRow("own ERR text") << QByteArray("return 'ERR:x';") << QVariantMap{} << "";
        // An empty key must leave shopPreset out of the context altogether; "in" tells that apart
        // from a member set to null or undefined.
        QTest::newRow("no preset key") << QByteArray("return 'shopPreset' in ctx ? 'present' : 'absent';")
                                       << QVariantMap{{"shopPresetKey", ""}} << "absent";
        // A key that matches no preset does set the member, to null.
        QTest::newRow("unknown preset key")
            << QByteArray("return String(ctx.shopPreset);") << QVariantMap{{"shopPresetKey", "nope"}} << "null";
        QTest::newRow("known preset key")
            << QByteArray("return ctx.shopPreset.name;") << QVariantMap{{"shopPresetKey", "lunebo"}} << "Lunebo";
        // The context has no hierarchy, so the result of resolveHierarchy is put in: 'S:' plus the
        // product name.
        QTest::newRow("hierarchy resolved")
            << QByteArray("return ctx.hierarchy.productSubject;") << product << "S:围栏";
        QVariantMap given = product;
        given.insert("hierarchy", QVariantMap{{"productSubject", "given"}});
        // For this row resolveHierarchy throws, so calling it in spite of the given hierarchy
        // would leave the prompt empty.
        QTest::newRow("hierarchy passed through")
            << QByteArray("return ctx.hierarchy.productSubject;") << given << "given";
        // false, 72, a string list and a map inside a list must arrive as boolean, number, array
        // and nested object; join() puts commas between the four answers.
        QTest::newRow("types arrive as they are")
            << QByteArray("return [typeof ctx.withText, typeof ctx.refStrength, Array.isArray(ctx.copyPoints), "
                          "ctx.copy.points[0].text].join();")
            << QVariantMap{{"withText", false},
                           {"refStrength", 72},
                           {"copyPoints", QStringList{"a"}},
                           {"copy", QVariantMap{{"points", QVariantList{QVariantMap{{"text", "p1"}}}}}}}
            << "boolean,number,true,p1";
        // Carriage return, quote, U+2028 and backslash are characters that could break a script if
        // the context were pasted into its source unescaped. They must come back unchanged.
        QTest::newRow("outside text with line breaks")
            << QByteArray("return ctx.custom;") << QVariantMap{{"custom", "a\r\"b\u2028\\c"}} << "a\r\"b\u2028\\c";
        QTest::newRow("hierarchy throws inside the glue")
            << QByteArray("return 'unreached';") << QVariantMap{{"resolveThrows", true}} << "";
    }

    void buildPromptThroughGlue()
    {
        QFETCH(QByteArray, body);
        QFETCH(QVariantMap, ctx);
        QFETCH(QString, prompt);

        // resolveHierarchy throws where a row expects it not to be called, or asks it to.
        const QByteArray resolve = ctx.contains("hierarchy") || ctx.contains("resolveThrows")
            ? "throw 'called';"
            : "return { productSubject: 'S:' + (input.breakdown.productName || '') };";
        PromptScriptFolder web("var MaveloPromptTemplates = { shopPresets: [ { key: 'lunebo', name: 'Lunebo' } ] };",
                               engineScript(body, resolve));
        PromptEngine prompts(web.path());
        QVERIFY(prompts.ready());
        // A copy to show that the call leaves the caller's context alone, even when a preset or
        // hierarchy is added for the script.
        const QVariantMap before = ctx;
        QCOMPARE(prompts.buildPrompt(ctx), prompt);
        QCOMPARE(ctx, before);
        // Holds for the throwing rows too: an exception inside buildPrompt or resolveHierarchy
        // gives an empty prompt and no event of its own.
        QCOMPARE(TestSupport::logEvents(), QStringList{"jsengine_ready version=3 ready=true"});
    }

    // A result whose text cannot be made is an exception like any other: no
    // prompt, one log line.
    void promptWhoseTextThrows()
    {
        // buildPrompt itself returns normally here; the throw comes only when the result is turned
        // into text. That is why it is logged, while a throw from the body is not.
        PromptScriptFolder web(plainTemplates,
                               engineScript("return { toString: function() { throw new Error('no text'); } };"));
        PromptEngine prompts(web.path());
        QVERIFY(prompts.ready());
        QCOMPARE(prompts.buildPrompt({}), QString());
        QCOMPARE(TestSupport::logEvents(),
                 (QStringList{"jsengine_ready version=3 ready=true", "jsengine_exception Error: no text"}));
    }

    // isMap says whether resolveHierarchy() hands back a result at all; the events cover that call
    // and the smokeCheck() after it.
    void resolveHierarchyAndSmokeCheck_data()
    {
        QTest::addColumn<QByteArray>("resolveBody");
        QTest::addColumn<bool>("isMap");
        QTest::addColumn<QStringList>("events");

        const QString ready = "jsengine_ready version=3 ready=true";
        // The subject logged comes from a product name that smokeCheck() supplies itself, not from
        // the "x" the test passes.
        QTest::newRow("object") << QByteArray("return { productSubject: 'S:' + input.breakdown.productName, n: 1 };")
                                << true
                                << QStringList{ready, "jsengine_smoke ok=true version=3 subject=S:原生自检商品"};
        // An array is an object to the script but is not accepted as a hierarchy.
        QTest::newRow("array") << QByteArray("return ['productSubject'];") << false
                               << QStringList{ready, "jsengine_smoke ok=false version=3 subject="};
        QTest::newRow("string") << QByteArray("return 'subject';") << false
                                << QStringList{ready, "jsengine_smoke ok=false version=3 subject="};
        // The object is accepted as a hierarchy, yet the smoke check fails, since it wants the
        // subject to be text: 5 is logged as empty.
        QTest::newRow("non-text subject") << QByteArray("return { productSubject: 5 };") << true
                                          << QStringList{ready, "jsengine_smoke ok=false version=3 subject="};
        // The exception is there twice: once from the test's own call and once from smokeCheck().
        QTest::newRow("throws") << QByteArray("throw new TypeError('t');") << false
                                << QStringList{ready, "jsengine_exception TypeError: t",
                                               "jsengine_exception TypeError: t",
                                               "jsengine_smoke ok=false version=3 subject="};
    }

    void resolveHierarchyAndSmokeCheck()
    {
        QFETCH(QByteArray, resolveBody);
        QFETCH(bool, isMap);
        QFETCH(QStringList, events);

        PromptScriptFolder web(plainTemplates, engineScript("return '';", resolveBody));
        PromptEngine prompts(web.path());
        const auto hierarchy =
            prompts.resolveHierarchy({{"breakdown", QVariantMap{{"productName", "x"}}}, {"copy", QVariantMap{}}});
        QCOMPARE(bool(hierarchy), isMap);
        prompts.smokeCheck();
        QCOMPARE(TestSupport::logEvents(), events);
    }

    void groupQueries()
    {
        PromptScriptFolder web(groupTemplates, groupEngine);
        PromptEngine prompts(web.path());
        QVERIFY(prompts.ready());

        // Listed groups in order, then the default; nameless and numeric keys left out; no de-duplication.
        QCOMPARE(prompts.visualGroups("p"),
                 (QList<VisualGroup>{{"a", "Alpha"}, {"d", "Listed D"}, {"d", "Default D"}}));
        QCOMPARE(prompts.visualGroups("only"), (QList<VisualGroup>{{"solo", "Solo"}}));
        QVERIFY(prompts.visualGroups("missing").isEmpty());

        // Colour texts come back whole, words included. An empty main and a missing text both give
        // an empty string.
        QCOMPARE(prompts.visualGroupInfo("p", "a"),
                 (VisualGroupPalette{"a", "Alpha", "cream #F7F1E8", "", "blue #9db4c0 and #000000", ""}));
        // A lookup by key finds the group without a name, though the list above leaves it out.
        QCOMPARE(prompts.visualGroupInfo("p", "nameless"), (VisualGroupPalette{"nameless", "", "#111111", "", "", ""}));
        // Key 'd' is both listed and the default; the listed group wins.
        QCOMPARE(prompts.visualGroupInfo("p", "d")->name, QStringLiteral("Listed D"));
        QCOMPARE(prompts.visualGroupInfo("only", "solo"), (VisualGroupPalette{"solo", "Solo", "", "#444444", "", ""}));
        // The script's key is the number 7, which must not match the text "7".
        QVERIFY(!prompts.visualGroupInfo("p", "7"));
        QVERIFY(!prompts.visualGroupInfo("p", ""));
        QVERIFY(!prompts.visualGroupInfo("missing", "a"));

        QCOMPARE(prompts.matchGroup("p", "an alpha thing"), (VisualGroup{"a", "Alpha"}));
        // The matcher does return a group here, but one without a name counts as no match.
        QVERIFY(!prompts.matchGroup("p", "nameless"));
        QVERIFY(!prompts.matchGroup("p", "nothing"));
        // With no preset, this text would make the matcher throw on preset.visualGroups. The log
        // check below shows no exception, so an unknown preset must be settled before the matcher
        // runs.
        QVERIFY(!prompts.matchGroup("missing", "alpha"));
        // Texts reach the matcher as they are, line breaks and quotes included.
        QCOMPARE(prompts.matchGroup("p", "line\rbreak\u2028\"quoted\\\""), (VisualGroup{"d", "Default D"}));

        // Checked before the throwing call, to show that none of the queries so far logged
        // anything.
        QCOMPARE(TestSupport::logEvents(), QStringList{"jsengine_ready version=1 ready=true"});
        QVERIFY(!prompts.matchGroup("p", "boom"));
        QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("jsengine_exception x"));
    }

    // The engine is ready on its version alone, though the templates global and the matcher don't
    // exist. Each query then fails with an empty result and an event of its own.
    void queriesWithoutMatcherOrTemplates()
    {
        PromptScriptFolder web("var Unrelated = 1;", "var MaveloPromptEngine = { version: 'v' };");
        PromptEngine prompts(web.path());
        QVERIFY(prompts.ready());
        QVERIFY(prompts.visualGroups("p").isEmpty());
        QVERIFY(!prompts.visualGroupInfo("p", "a"));
        QVERIFY(!prompts.matchGroup("p", "a"));
        const QStringList events = TestSupport::logEvents();
        // One ready line and one exception for each of the three queries; the loop starts at 1 to
        // pass over the ready line.
        QCOMPARE(events.size(), 4);
        for (int i = 1; i < 4; ++i)
            QVERIFY2(events[i].startsWith("jsengine_exception TypeError"), qPrintable(events[i]));
    }

    void firstHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        // The first code in the text is taken, with its letter case kept.
        QTest::newRow("two codes, own case") << "main #ab12Cd then #FFFFFF"
                                             << "#ab12Cd";
        // Six digits after the # are taken and the rest is ignored.
        QTest::newRow("eight digits") << "#1234567890"
                                      << "#123456";
        // Fewer than six hex digits is no code, so the fallback colour is returned, as it is for
        // empty text.
        QTest::newRow("three digits") << "#abc"
                                      << "#EDE6DB";
        QTest::newRow("empty") << ""
                               << "#EDE6DB";
        QTest::newRow("not hex") << "#GGGGGG"
                                 << "#EDE6DB";
    }

    void firstHex()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QCOMPARE(VisualGroupPalette::firstHex(text), hex);
    }

    void swatchHexes()
    {
        // The empty main is skipped, while the accent, which has text but no code, gives the
        // fallback. Four colour texts therefore make three swatches, in the order base, accent,
        // text.
        const VisualGroupPalette palette{"k", "n", "奶油 #F7F1E8", "", "雾霾蓝", "text #3f3a38"};
        QCOMPARE(palette.swatchHexes(), (QStringList{"#F7F1E8", "#EDE6DB", "#3f3a38"}));
        QVERIFY(VisualGroupPalette{}.swatchHexes().isEmpty());
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp: its
// meta-object code has to be compiled where the class is visible.
MAVELO_TEST_MAIN(TestPromptEngine)
#include "tst_promptengine.moc"
