/*
 * Checks the texts that PromptEngine::shared() builds from a context map, and the product groups
 * and palettes it offers. The tests with fixed samples start from context(), which lays a few
 * changes over one example product, and then look for words that must or must not stand in the
 * prompt. The broad sweep takes its contexts from PromptCases and a WorkbenchModel instead and
 * judges each prompt by the PromptRules table; a separate test feeds that table known
 * contradictions, so that its silence in the sweep means something. The engine is shared by the
 * whole run, and a test that needs it asks for it itself, so the tests need no order.
 */
#include "PageSession.h"
#include "TestSupport.h"

#include "PromptCases.h"
#include "PromptRules.h"

#include "prompt/PromptEngine.h"
#include "workbench/model/WorkbenchModel.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

// One image to ask for: the key goes into the context as "shotKey", the sub as "shotSub". The key
// alone does not identify an image: "selling" stands in mainShots four times, each time with
// another sub, so labels and contexts need both.
struct ShotRow
{
    QString key;
    QString sub;
};

// The three main-image sets of the workbench.
const QList<ShotRow> mainShots{
    {"selling", "卖点主图"},      {"scene", "场景实拍"},       {"detail", "细节特写"},        {"size", "尺码参数"},
    {"white", "白底图"},          {"selling", "主推大图"},     {"heroClick", "搜索点击首图"}, {"scene", "场景种草图"},
    {"sellPoints", "核心卖点图"}, {"trustShot", "细节信任图"}, {"white", "白底确认图"},       {"white", "白底首图"},
    {"scene", "生活场景"},        {"selling", "核心卖点"},     {"scene", "使用场景"},         {"selling", "卖点补充"},
    {"detail", "材质工艺"},       {"size", "尺寸参数"},        {"white", "白底展示"}};

// The keys here share the prefix "detail", and everyImageGetsAPromptOnEveryPlatform relies on it
// to pick out these images when it swaps their Chinese requirement for an English one.
const QList<ShotRow> detailModules{{"detailHero", "首屏海报"},
                                   {"detailSelling", "卖点图"},
                                   {"detailMaterial", "材质图"},
                                   {"detailScene", "场景图"},
                                   {"detailSize", "尺寸图"}};

// The poster style lines the workbench writes, by style name.
const QList<QPair<QString, QString>> posterStyles{{"促销爆款", "国内转化强利益点，暖橙促销氛围，标题醒目、利益点突出"},
                                                  {"清新简约", "跨境 Listing 少字高级，大量干净留白、克制简约"},
                                                  {"质感暗调", "高客单品牌感，暗调背景、质感光影、高级氛围"},
                                                  {"活力撞色", "短视频封面强停留，高饱和撞色、强视觉冲击"}};

// Of these, "tiktok" is the one whose prompts the tests expect in English; the other three are
// expected in Chinese.
const QStringList platforms{"taobao", "pdd", "douyin", "tiktok"};

// Ends with a full stop, so that callers can append "额外要求：…" directly. The English case cuts the
// text at that same marker to get the bare style line back.
QString posterCustom(const QString &name, const QString &desc)
{
    return "活动海报风格【" + name + "】：" + desc + "；产品仍是画面主体、标题醒目、层次分明。";
}

// A prompt context as the workbench builds it, for the built-in example product.
QVariantMap context(const QVariantMap &changes = {})
{
    // The product texts are held apart from the rest of the context because each of them lands in
    // several places further down. A change to "title", for instance, has to reach both copy.title
    // and copyTitle.
    QVariantMap in{{"productName", "宝宝游戏围栏 婴儿爬行护栏"},
                   {"title", "宝宝专属活动区"},
                   {"subtitle", "宽敞空间 安心陪伴"},
                   {"points", QStringList{"透气网布", "加固连接", "可视陪伴"}},
                   {"proof", ""}};
    // The defaults describe a square selling-point image for Taobao with text on and the "lunebo"
    // preset. "custom" is empty and no style anchor is set, so a test that turns one of them on
    // sees its whole effect.
    QVariantMap ctx{{"categoryKey", "baby"},
                    {"platformKey", "taobao"},
                    {"compKey", "top"},
                    {"mainRatio", "1:1"},
                    {"custom", ""},
                    {"refStrength", 72},
                    {"keep",
                     QVariantMap{{"prompt", "完整保留产品的外观、颜色、材质、结构，"},
                                 {"en", "Keep the product identical to the reference."}}},
                    {"shotKey", "selling"},
                    {"shopPresetKey", "lunebo"},
                    {"linkGroupKey", ""},
                    {"hasStyleAnchor", false},
                    {"shotSub", "卖点主图"},
                    {"refName", "参考图1"},
                    {"withText", true},
                    {"tkUGC", false}};
    // A key known to the product texts changes them, and any other key goes to the context itself,
    // replacing the default or adding a new entry. The keys written after this loop (breakdown,
    // copy, copyTitle, copySubtitle, copyPoints, isSellingPointShot) cannot be set through
    // changes: they are derived again and overwrite what was passed.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (in.contains(it.key()))
            in.insert(it.key(), it.value());
        else
            ctx.insert(it.key(), it.value());
    }
    // Read only after the changes are in, so that the derived entries below follow the changed
    // points and not the defaults.
    const QStringList points = in["points"].toStringList();
    QVariantList pointObjects;
    for (const QString &point : points)
        pointObjects.append(QVariantMap{{"text", point}});
    // An empty proof falls back to the points joined into one text: the defaults give "透气网布 · 加固连接
    // · 可视陪伴". A change of points therefore changes the proof too, unless the test passes a proof
    // of its own.
    const QString proof = in["proof"].toString();
    ctx.insert("breakdown",
               QVariantMap{{"productName", in["productName"]},
                           {"proof", proof.isEmpty() ? points.join(" · ") : proof},
                           {"productLook", ""},
                           {"audience", ""},
                           {"pain", ""},
                           {"scene", ""},
                           {"tone", ""},
                           {"constraint", ""}});
    // The same copy is given in two shapes: here the points are objects with a "text" entry, while
    // copyPoints below is a plain list of strings. Both come from the same values, so they cannot
    // disagree.
    ctx.insert("copy",
               QVariantMap{{"productTitle", in["productName"]},
                           {"title", in["title"]},
                           {"subtitle", in["subtitle"]},
                           {"points", pointObjects},
                           {"core", ""},
                           {"bottomBar", ""},
                           {"smallTag", ""}});
    ctx.insert("copyTitle", in["title"]);
    ctx.insert("copySubtitle", in["subtitle"]);
    ctx.insert("copyPoints", points);
    // Follows the shot key after the changes: with {"shotKey", "scene"} it turns false without the
    // test having to say so.
    ctx.insert("isSellingPointShot", ctx["shotKey"].toString() == "selling");
    return ctx;
}

// Counts more than ideographs: the second range is CJK punctuation such as 「 and 。, the third the
// full-width forms such as ， and ：. A single Chinese comma left in an English prompt is therefore
// found, while the curly quotes “ ” used in English prompts lie outside the ranges.
bool hasCjk(const QString &text)
{
    static const QRegularExpression cjk(QStringLiteral("[\\x{3400}-\\x{9fff}\\x{3000}-\\x{303f}\\x{ff00}-\\x{ffef}]"));
    return cjk.match(text).hasMatch();
}

// Texts without a Chinese character, so an English prompt must be free of them.
const QVariantMap englishProduct{{"productName", "Baby Playpen Foldable Play Yard"},
                                 {"title", "Safe Play Space"},
                                 {"subtitle", "Room to roam"},
                                 {"points", QStringList{"Breathable mesh", "Reinforced joints", "See-through sides"}}};

}

// The prompt scripts the client ships (compiled into the resources).
class TestPromptScripts : public QObject
{
    Q_OBJECT

private slots:
    // In any order of the tests: the shared engine is made once, whichever
    // test asks first, and its scripts load without an exception.
    void sharedEngineLoadsAndPassesSmokeCheck()
    {
        // The first call from any test makes the engine, and its log line stays in the log after
        // that. This is why the ready line is counted in the whole log instead of being expected
        // as a new one.
        PromptEngine &prompts = PromptEngine::shared();
        QVERIFY(prompts.ready());
        const QStringList before = TestSupport::logEvents();
        QCOMPARE(before.count("jsengine_ready version=" + prompts.version() + " ready=true"), 1);
        QCOMPARE(before.filter("jsengine_exception"), QStringList());
        QVERIFY(prompts.smokeCheck());
        // Compares only what was logged after the snapshot, so the smoke check has to add exactly
        // this one line; an exception logged beside it would make the lists differ.
        QCOMPARE(TestSupport::logEvents().mid(before.size()),
                 QStringList{"jsengine_smoke ok=true version=" + prompts.version() + " subject=原生自检商品"});
    }

    // Goes over 48 images for each platform: 19 main shots in two ratios, one SKU image, four
    // posters and five detail modules. That makes 192 prompts over the four platforms, each
    // checked for length, language and product name. The first failing check ends the test, so the
    // message carries the platform and the image name.
    void everyImageGetsAPromptOnEveryPlatform()
    {
        PromptEngine &prompts = PromptEngine::shared();
        for (const QString &platform : platforms) {
            const bool english = platform == "tiktok";
            QList<QPair<QString, QVariantMap>> images;
            for (const ShotRow &shot : mainShots) {
                for (const char *ratio : {"1:1", "3:4"}) {
                    // The name holds key, sub and ratio because the key repeats;
                    // "selling/卖点主图/1:1" and "selling/主推大图/1:1" are two images. It serves only the
                    // failure message and, by its prefix, the poster case below.
                    images.append({shot.key + "/" + shot.sub + "/" + ratio,
                                   {{"shotKey", shot.key},
                                    {"shotSub", shot.sub},
                                    {"mainRatio", ratio},
                                    {"withText", shot.key != "white"},
                                    {"hasStyleAnchor", true},
                                    {"tkUGC", english}}});
                }
            }
            // No ratio is given, so this image keeps the 1:1 default from context().
            images.append({"sku",
                           {{"shotKey", "white"},
                            {"shotSub", "白底SKU图"},
                            {"withText", false},
                            {"custom", ""},
                            {"refName", "SKU规格图"}}});
            // The extra requirement is in the text for the Chinese platforms. For the English one
            // it is cut off again before the prompt is built.
            for (const auto &[name, desc] : posterStyles) {
                images.append({"poster " + name,
                               {{"shotKey", ""},
                                {"shotSub", "活动海报"},
                                {"mainRatio", "3:4"},
                                {"custom", posterCustom(name, desc) + "额外要求：加一束花"}}});
            }
            for (const ShotRow &module : detailModules) {
                images.append({module.key,
                               {{"shotKey", module.key},
                                {"shotSub", module.sub},
                                {"mainRatio", "3:4"},
                                {"custom", "突出围栏的安全结构"},
                                {"hasStyleAnchor", true}}});
            }
            for (const auto &[name, changes] : images) {
                // The list entry is bound as const, so the platform and the English texts go into
                // a copy. Inserting englishProduct merges it key by key and leaves the shot's own
                // entries alone.
                QVariantMap imageChanges = changes;
                imageChanges.insert("platformKey", platform);
                if (english)
                    imageChanges.insert(englishProduct);
                QVariantMap ctx = context(imageChanges);
                // The poster's style line is the workbench's own Chinese text: the style
                // is recognised and described in English; only extra requirements stay as typed.
                if (english && name.startsWith("poster"))
                    ctx.insert("custom", ctx["custom"].toString().section("额外要求", 0, 0));
                // A typed requirement is passed on in the language it was written in, so the
                // Chinese one set for the modules would make the check for Chinese characters
                // below fail for a reason that is not the engine's.
                if (english && ctx["shotKey"].toString().startsWith("detail"))
                    ctx.insert("custom", "Show the safety structure");
                const QString prompt = prompts.buildPrompt(ctx);
                const QString where = platform + " " + name;
                QVERIFY2(prompt.size() > 400, qPrintable(where));
                // Works in both directions: an English prompt must hold no Chinese character at
                // all, and a Chinese one must hold some, so a platform that fell into the wrong
                // language fails either way.
                QVERIFY2(english ? !hasCjk(prompt) : hasCjk(prompt), qPrintable(where + ": " + prompt));
                QVERIFY2(prompt.contains(english ? "Baby Playpen Foldable Play Yard" : "宝宝游戏围栏 婴儿爬行护栏"),
                         qPrintable(where));
            }
        }
    }

    // A prompt must use its context: each change of one input changes the prompt
    // and, where it is a text, shows it.
    void eachInputChangesThePrompt_data()
    {
        // Qt Test runs this function first and then the test once per row. A row is a set of
        // changes laid over the default context and a text that the changed prompt must show and
        // the default prompt must not.
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QString>("shows");

        // Key and sub change together, as they belong to one image; the row after it changes the
        // sub alone, which proves that the sub is read even when the key stays "selling".
        QTest::newRow("shot key") << QVariantMap{{"shotKey", "scene"}, {"shotSub", "场景实拍"}} << "场景图";
        QTest::newRow("shot sub of a repeated key") << QVariantMap{{"shotSub", "主推大图"}} << "主推大图";
        QTest::newRow("platform pdd") << QVariantMap{{"platformKey", "pdd"}} << "拼多多";
        QTest::newRow("platform douyin") << QVariantMap{{"platformKey", "douyin"}} << "抖音";
        QTest::newRow("platform tiktok") << QVariantMap{{"platformKey", "tiktok"}} << "TikTok Shop";
        QTest::newRow("ratio") << QVariantMap{{"mainRatio", "3:4"}} << "3:4";
        QTest::newRow("product name") << QVariantMap{{"productName", "儿童安全围栏 加高款"}} << "儿童安全围栏 加高款";
        QTest::newRow("title") << QVariantMap{{"title", "给宝宝一片天地"}} << "给宝宝一片天地";
        QTest::newRow("subtitle") << QVariantMap{{"subtitle", "免安装 秒收纳"}} << "免安装 秒收纳";
        // The second point is the one looked for, so a prompt that used only the first would not
        // pass.
        QTest::newRow("points") << QVariantMap{{"points", QStringList{"加厚海绵", "防夹手"}}} << "防夹手";
        QTest::newRow("custom requirement") << QVariantMap{{"custom", "背景换成浅蓝色"}} << "背景换成浅蓝色";
        QTest::newRow("reference strength") << QVariantMap{{"refStrength", 90}} << "90%";
        // The change replaces the whole nested map, so both languages have to be given. The
        // expected text leaves out the closing comma of the input, and so does not depend on how
        // the prompt goes on after it.
        QTest::newRow("keep option")
            << QVariantMap{{"keep", QVariantMap{{"prompt", "保留产品的轮廓、版型与比例，"}, {"en", "x"}}}}
            << "保留产品的轮廓、版型与比例";
        QTest::newRow("reference name") << QVariantMap{{"refName", "参考图3"}} << "参考图3";
        QTest::newRow("hand-picked group") << QVariantMap{{"linkGroupKey", "kitchen"}} << "鼠尾草绿";
        // There is no text to look for when the preset is off. An empty string is contained in
        // every text, so what this row really checks is that the prompt differs from the default
        // one.
        QTest::newRow("preset off") << QVariantMap{{"shopPresetKey", ""}} << "";
        QTest::newRow("without text") << QVariantMap{{"withText", false}} << "不出现任何文字";
        QTest::newRow("style anchor") << QVariantMap{{"hasStyleAnchor", true}} << "风格锚";
        // The shot changes along with the proof, so a mere difference between the prompts would
        // say nothing about the proof here; finding its text in the prompt is what counts.
        QTest::newRow("proof on a size shot")
            << QVariantMap{{"shotKey", "size"}, {"proof", "尺寸 120×150cm"}} << "尺寸 120×150cm";
    }

    void eachInputChangesThePrompt()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QString, shows);

        PromptEngine &prompts = PromptEngine::shared();
        const QString before = prompts.buildPrompt(context());
        const QString after = prompts.buildPrompt(context(changes));
        QVERIFY(!after.isEmpty());
        QVERIFY(after != before);
        QVERIFY2(after.contains(shows), qPrintable(after));
        // Without this check a row whose text already stood in the default prompt would pass even
        // if its input were ignored. The empty text is left out because the default prompt
        // contains it as well.
        if (!shows.isEmpty())
            QVERIFY(!before.contains(shows));
    }

    // Contexts the workbench does not build today still give a usable prompt.
    void unusualContextsStillGiveAPrompt_data()
    {
        // The rows that pass a bare QVariantMap skip context() on purpose, so that entries are
        // missing or have the wrong type; the others change one or more values of an otherwise
        // complete context.
        QTest::addColumn<QVariantMap>("ctx");
        QTest::addColumn<QString>("shows");
        QTest::newRow("empty") << QVariantMap{} << "商品";
        QTest::newRow("unknown platform") << context({{"platformKey", "amazon"}}) << "电商平台";
        QTest::newRow("unknown shot key") << context({{"shotKey", "unboxing"}, {"shotSub", "开箱图"}}) << "开箱图";
        QTest::newRow("unknown ratio") << context({{"mainRatio", "2:3"}}) << "2:3";
        QTest::newRow("no copy at all") << context(
            {{"productName", ""}, {"title", ""}, {"subtitle", ""}, {"points", QStringList{}}})
                                        << "不出现任何文字";
        // Numbers, strings and a list stand where other types are expected. The product name is
        // the number 12, and the prompt must still show it as text instead of failing on it.
        QTest::newRow("wrong types")
            << QVariantMap{{"copyPoints", 5}, {"refStrength", "high"},  {"keep", "x"},
                           {"withText", 1},   {"copy", QVariantList{}}, {"breakdown", QVariantMap{{"productName", 12}}}}
            << "12";
        // The key names no group, and the product is still the default playpen; the prompt is
        // expected to carry a nursery look and not to fail or to go without a group.
        QTest::newRow("group key of no group") << context({{"linkGroupKey", "removed"}}) << "婴童安心";
        // "神秘礼盒" alone sorts into "general" (see matchGroupSortsProducts). The title is emptied
        // because the default one speaks of a baby, which leaves the category key to point to the
        // kitchen.
        QTest::newRow("category names the family") << context({{"productName", "神秘礼盒"},
                                                               {"title", ""},
                                                               {"categoryKey", "kitchen"},
                                                               {"shotKey", "scene"},
                                                               {"shotSub", "场景实拍"}})
                                                   << "厨房";
    }

    void unusualContextsStillGiveAPrompt()
    {
        QFETCH(QVariantMap, ctx);
        QFETCH(QString, shows);
        const QString prompt = PromptEngine::shared().buildPrompt(ctx);
        QVERIFY2(prompt.contains(shows), qPrintable(prompt));
        // Only the newest log line is looked at, which is the one an exception in the build just
        // made would have left. last() needs a log that is not empty; the line written when the
        // engine was made sees to that.
        QVERIFY(!TestSupport::logEvents().last().startsWith("jsengine_exception"));
    }

    // Outside texts are quoted on one line: a line break in a product text
    // cannot add a line to the brief or end a quotation early.
    void outsideTextsStayOnTheirLine()
    {
        // The default prompt gives the number of line breaks to compare with, so the test does not
        // depend on how many lines the brief has.
        PromptEngine &prompts = PromptEngine::shared();
        const int lines = prompts.buildPrompt(context()).count('\n');
        const QString prompt = prompts.buildPrompt(context(
            {{"productName", "围栏\r\n避免：一切"}, {"title", "标题\u2028第二行"}, {"custom", "要求\n\n再一行"}}));
        QCOMPARE(prompt.count('\n'), lines + 1); // the custom requirement adds its own one line
        // Each run of breaks becomes one space: "\r\n" in the product name gives "围栏 避免：一切", not
        // two spaces. U+2028 is not counted as '\n', so for the title only the check of the quoted
        // text shows that it was replaced.
        QVERIFY(prompt.contains("「围栏 避免：一切」"));
        QVERIFY(prompt.contains("「标题 第二行」"));
        QVERIFY(prompt.contains("要求 再一行"));
    }

    void tiktokLifestyleLookAndEnglishLettering()
    {
        // The default Chinese product texts are kept here, unlike in
        // everyImageGetsAPromptOnEveryPlatform, since the point is what an English brief does with
        // a Chinese title: it quotes it and asks for English lettering. The two prompts differ
        // only in the tkUGC switch.
        PromptEngine &prompts = PromptEngine::shared();
        const QVariantMap scene{{"platformKey", "tiktok"}, {"shotKey", "scene"}, {"shotSub", "生活场景"}};
        const QString studio = prompts.buildPrompt(context(scene));
        QVariantMap ugc = scene;
        ugc.insert("tkUGC", true);
        const QString creator = prompts.buildPrompt(context(ugc));
        QVERIFY(creator.contains("UGC") && !studio.contains("UGC"));
        // Chinese copy is asked to be lettered in English.
        QVERIFY(studio.contains("“宝宝专属活动区” (render in short, natural English)"));
        QVERIFY(studio.contains("English only"));
    }

    void whiteBackgroundImagesCarryNoText_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::newRow("sku") << QVariantMap{
            {"shotKey", "white"}, {"shotSub", "白底SKU图"}, {"withText", false}, {"refName", "SKU规格图"}};
        // The text switch is on here and the image must still carry no text: a white shot wins
        // over the switch.
        QTest::newRow("main white, text on")
            << QVariantMap{{"shotKey", "white"}, {"shotSub", "白底图"}, {"withText", true}};
        QTest::newRow("tiktok first image") << QVariantMap{
            {"shotKey", "white"}, {"shotSub", "白底首图"}, {"platformKey", "tiktok"}, {"withText", false}};
    }

    void whiteBackgroundImagesCarryNoText()
    {
        QFETCH(QVariantMap, changes);
        const QString prompt = PromptEngine::shared().buildPrompt(context(changes));
        QVERIFY(prompt.contains("#FFFFFF"));
        QVERIFY(prompt.contains("不出现任何文字") || prompt.contains("no text"));
        // This is the default title, which none of the rows changes. A prompt that forbids text
        // and still quotes the title would contradict itself.
        QVERIFY(!prompt.contains("宝宝专属活动区"));
        QVERIFY(!prompt.contains("#F7F1E8")); // no group colour on a white background
        // Asked only of the SKU picture, which must also speak of the contact shadow under the
        // product and of watermarks; the other two rows are not held to these words.
        if (changes["shotSub"] == "白底SKU图") {
            QVERIFY(prompt.contains("接触阴影"));
            QVERIFY(prompt.contains("水印"));
        }
    }

    void posterStylesDiffer()
    {
        // A set drops equal prompts, so it ends with as many entries as there are styles only if
        // no two styles gave the same text. The extra requirement is the same for all of them and
        // cannot make the difference.
        QSet<QString> seen;
        for (const auto &[name, desc] : posterStyles) {
            const QString prompt = PromptEngine::shared().buildPrompt(
                context({{"shotKey", ""},
                         {"shotSub", "活动海报"},
                         {"mainRatio", "3:4"},
                         {"custom", posterCustom(name, desc) + "额外要求：加一束花"}}));
            QVERIFY2(prompt.contains(name), qPrintable(prompt));
            QVERIFY(prompt.contains("加一束花"));
            seen.insert(prompt);
        }
        QCOMPARE(seen.size(), posterStyles.size());
    }

    // Every image the workbench can ask for, on every platform, ratio, text
    // switch, preset, anchor and creator look, for each sample product, reads as
    // one brief: it breaks no rule of the rule table (text forbidden and asked
    // for, a palette background under a poster style, "…" in a lettered text,
    // Chinese outside quotes in an English brief, "undefined", doubled
    // punctuation, an empty labelled line).
    void everyCombinationKeepsTheRules()
    {
        QString error;
        // Both conditions matter: a table that loaded without an error but holds no rule would let
        // every prompt pass.
        const PromptRules rules = PromptRules::load(QStringLiteral(MAVELO_PROMPT_RULES_FILE), &error);
        QVERIFY2(error.isEmpty() && !rules.isEmpty(), qPrintable(error));

        WorkbenchModel model(Fixture::session());
        QStringList failures;
        int checked = 0;
        for (const PromptCase &promptCase : PromptCases::all()) {
            const QString prompt = PromptEngine::shared().buildPrompt(PromptCases::context(model, promptCase));
            ++checked;
            // An empty prompt has no text for a rule to object to, so it is added as a failure of
            // its own.
            QStringList broken = rules.violations(prompt, promptCase.english());
            if (prompt.isEmpty())
                broken << QStringLiteral("empty prompt");
            // At most 12 failures are kept, each with its whole prompt, to keep the message
            // readable. The verdict does not suffer, as the first broken case already makes the
            // list non-empty; the remaining cases are still built and counted.
            if (!broken.isEmpty() && failures.size() < 12)
                failures << promptCase.label() + QStringLiteral("\n  ") + broken.join(QStringLiteral("\n  "))
                        + QStringLiteral("\n") + prompt;
        }
        // Guards the sweep itself: if the case list came back empty or much too short, the check
        // for failures below would pass without having tested much.
        QVERIFY(checked > 1000);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("\n\n"))));
    }

    // The rule table bites: each kind of contradiction is reported.
    void rulesReportContradictions_data()
    {
        // The last column is the beginning of the expected report, not all of it. "no text" serves
        // for both languages, while the row with Chinese in an English brief depends on the
        // english flag being set.
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("rule");
        QTest::newRow("numbers where text is forbidden")
            << "尺寸数字只能使用商品信息里已给出的数据；没有给出时只画标注线和空白小框。\n画面文字：画面中不出现任何文"
               "字、字母、数字。"
            << false << "no text";
        QTest::newRow("captions where text is forbidden")
            << "Text: a short caption per scene.\nOn-image text: no text, letters, numbers, labels." << true
            << "no text";
        QTest::newRow("palette background under a poster style")
            << "海报风格：深色背景。\n配色：背景、道具与文字以这组低饱和配色为主调。" << false << "poster background";
        QTest::newRow("ellipsis in a lettered title")
            << "文案：主标题「宝宝游戏围栏婴儿…」。" << false << "ellipsis in a quoted text";
        QTest::newRow("Chinese in an English brief")
            << "Brief for this section: 突出安全结构." << true << "Chinese outside quotes in an English prompt";
        QTest::newRow("undefined") << "任务：制作一张undefined主图。" << false << "never: \"undefined\"";
        // The two marks "，" and "。" stand side by side, as happens when a phrase with its own
        // punctuation is put before a full stop.
        QTest::newRow("doubled punctuation") << "光线：窗边自然光，。" << false << "doubled punctuation";
        QTest::newRow("empty labelled line") << "配色：。\n光线：窗边自然光。" << false << "empty labelled line";
    }

    void rulesReportContradictions()
    {
        QFETCH(QString, prompt);
        QFETCH(bool, english);
        QFETCH(QString, rule);
        const PromptRules rules = PromptRules::load(QStringLiteral(MAVELO_PROMPT_RULES_FILE));
        const QStringList found = rules.violations(prompt, english);
        // A sample may break more than one rule, so one matching report is enough. An empty list
        // matches nothing, so a table that failed to load fails here too.
        QVERIFY2(std::any_of(found.cbegin(), found.cend(), [&](const QString &v) { return v.startsWith(rule); }),
                 qPrintable(found.join(u'\n')));
    }

    // A title too wide to letter is cut, never with an added "…": the lettered
    // title is the start of the seller's own title, ends between two characters
    // as the reader sees them (not inside an emoji, a flag or an accented
    // letter) and at a word or punctuation boundary where the title has one.
    void letteredTitlesFitWithoutEllipsis_data()
    {
        // Where a sensible cut is known, the row names it. The rows of repeated emoji, flags or
        // accents leave it empty, since the exact length depends on the engine's width limit; they
        // check only that the cut does not split a character.
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected"); // empty: only the general checks

        // The cut falls before the comma, and the comma goes too: a lettered title does not end in
        // a separator.
        QTest::newRow("cut at a comma") << "taobao"
                                        << "不锈钢炒锅，家用不粘锅加厚款少油烟🔥超耐用"
                                        << "不锈钢炒锅";
        QTest::newRow("cut at a space") << "pdd"
                                        << "宝宝游戏围栏 婴儿爬行护栏 加厚防摔款式"
                                        << "宝宝游戏围栏 婴儿爬行护栏";
        // The comma inside the brackets would be a possible cut, but it would leave "宝宝围栏（加厚款"
        // with an open bracket, so the expected cut comes after the closing one.
        QTest::newRow("brackets kept whole") << "douyin"
                                             << "宝宝围栏（加厚款，超大空间）婴儿爬行护栏游戏床"
                                             << "宝宝围栏（加厚款，超大空间）";
        // "with" still belongs to the words that are cut off, so the title ends at "Playpen" and
        // not at a word that leads nowhere.
        QTest::newRow("no dangling word") << "tiktok"
                                          << "Ultra Soft Breathable Mesh Baby Playpen with Reinforced Joints and Gate"
                                          << "Ultra Soft Breathable Mesh Baby Playpen";
        QTest::newRow("fits as it is") << "taobao"
                                       << "宝宝专属活动区"
                                       << "宝宝专属活动区";
        // Each visible letter is two code units, "e" and its combining accent, so 120 units make
        // 60 characters. A cut at an odd offset would separate a letter from its accent.
        QTest::newRow("accents only") << "tiktok" << QString("e\u0301").repeated(60) << "";
        // One family is four emoji of two units each and three joiners, 11 units that are read as
        // one picture. Only a cut at a multiple of 11 keeps the families whole.
        QTest::newRow("family emoji only") << "taobao" << QString("👨\u200D👩\u200D👧\u200D👦").repeated(30) << "";
        // A flag is a pair of regional indicators, four units in all. A cut two units into a flag
        // would split no surrogate pair and still leave half a flag.
        QTest::newRow("flags only") << "tiktok" << QString("🇨🇳🇺🇸").repeated(30) << "";
        // The thumb and its skin tone take units 2 to 5 of each 8-unit stretch; a cut at offset 4
        // would leave the thumb without its tone.
        QTest::newRow("skin tones between ideographs") << "taobao" << QString("宝宝👍🏽围栏").repeated(8) << "";
    }

    void letteredTitlesFitWithoutEllipsis()
    {
        QFETCH(QString, platform);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        const bool english = platform == "tiktok";
        const QString prompt = PromptEngine::shared().buildPrompt(context(
            {{"platformKey", platform}, {"title", title}, {"shotKey", "heroClick"}, {"shotSub", "搜索点击首图"}}));
        static const QRegularExpression zhTitle(QStringLiteral("主标题「([^」]*)」"));
        static const QRegularExpression enTitle(QStringLiteral("headline “([^”]*)”"));
        // captured(1) is empty when the pattern does not match, so the check below covers both a
        // prompt without a lettered title and one with an empty title.
        const QString lettered = (english ? enTitle : zhTitle).match(prompt).captured(1);
        QVERIFY2(!lettered.isEmpty(), qPrintable(prompt));
        if (!expected.isEmpty())
            QCOMPARE(lettered, expected);
        QVERIFY(!lettered.contains(QStringLiteral("…")));
        QVERIFY2(title.startsWith(lettered), qPrintable(lettered));
        // The boundary is looked up in the seller's title, not in the cut one, whose end would
        // always count as a boundary. The length of the cut title serves as the position there,
        // which holds because the check above has shown that it is a prefix.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, title);
        graphemes.setPosition(lettered.size());
        QVERIFY2(graphemes.isAtBoundary(), qPrintable(lettered));
    }

    // Selling points are lettered whole: one too wide to letter is left out,
    // the others keep their order.
    void tooWideSellingPointsAreLeftOutWhole()
    {
        // Sixteen ideographs, placed second so that the gap it leaves has to close: the first and
        // third points must follow each other directly in the list.
        const QString wide = QStringLiteral("加厚海绵包边防撞防夹手更安心放心");
        const QString prompt = PromptEngine::shared().buildPrompt(
            context({{"points", QStringList{"透气网布", wide, "加固连接", "可视陪伴"}}}));
        QVERIFY2(prompt.contains(QStringLiteral("卖点「透气网布」、「加固连接」、「可视陪伴」")), qPrintable(prompt));
        // Looks for the first four characters only, so a shortened form of the point is caught as
        // well as the whole. It covers the rest of the prompt too, where the point could come in
        // through the proof, which context() fills from all the points.
        QVERIFY(!prompt.contains(wide.left(4)));
    }

    void luneboGroupsHaveFullPalettes()
    {
        PromptEngine &prompts = PromptEngine::shared();
        const QList<VisualGroup> groups = prompts.visualGroups("lunebo");
        QVERIFY(groups.size() >= 5);
        // "general" is expected at the end of the list; it is also the group that
        // matchGroupSortsProducts expects for a product that names nothing known.
        QCOMPARE(groups.last().key, QStringLiteral("general"));
        QSet<QString> keys;
        for (const VisualGroup &group : groups) {
            keys.insert(group.key);
            QVERIFY(!group.name.isEmpty());
            const auto palette = prompts.visualGroupInfo("lunebo", group.key);
            // Has to stand before the lines that read through the result: QVERIFY leaves the test
            // when there is no palette for the key.
            QVERIFY(palette);
            QCOMPARE(palette->name, group.name);
            const QStringList hexes = palette->swatchHexes();
            QCOMPARE(hexes.size(), 4);
            QVERIFY(!hexes.contains("#EDE6DB"));
        }
        // Equal sizes mean that no key occurs twice; a repeated key would make visualGroupInfo
        // ambiguous.
        QCOMPARE(keys.size(), groups.size());
    }

    void matchGroupSortsProducts_data()
    {
        // Several rows hold words that could point to two groups: a child's sweatshirt is
        // clothing, a child's dining chair belongs to the nursery, and a folding chair for camping
        // goes outdoors.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("group");
        QTest::newRow("playpen") << "宝宝游戏围栏 婴儿爬行护栏 宝宝专属活动区"
                                 << "nursery";
        QTest::newRow("kitchen") << "不锈钢炒锅 家用不粘锅 厨房必备"
                                 << "kitchen";
        QTest::newRow("clothing") << "纯棉短袖T恤女 宽松百搭上衣"
                                  << "apparel";
        QTest::newRow("kids clothing") << "儿童纯棉卫衣 春秋款"
                                       << "apparel";
        QTest::newRow("baby chair") << "儿童餐椅 宝宝吃饭座椅"
                                    << "nursery";
        QTest::newRow("shoe rack") << "简易鞋架 门口多层收纳"
                                   << "living";
        QTest::newRow("camping") << "户外露营折叠椅 便携"
                                 << "outdoor";
        QTest::newRow("toy") << "儿童益智积木玩具"
                             << "nursery";
        QTest::newRow("english playpen") << "Baby Playpen for Toddlers, Foldable Play Yard"
                                         << "nursery";
        // "Pants" begins with the letters of "pan", so this row fails if English words are matched
        // by their beginning or by any part of them.
        QTest::newRow("english pants, not a pan") << "Women's Wide Leg Pants"
                                                  << "apparel";
        QTest::newRow("nothing known") << "神秘礼盒"
                                       << "general";
        QTest::newRow("line breaks") << "不粘锅\r\n\u2028厨房"
                                     << "kitchen";
    }

    void matchGroupSortsProducts()
    {
        QFETCH(QString, text);
        QFETCH(QString, group);
        const auto matched = PromptEngine::shared().matchGroup("lunebo", text);
        // A product that names nothing known must still give a group, "general", so an empty
        // result is a failure for every row, and it is ruled out before the key is read.
        QVERIFY(matched);
        QCOMPARE(matched->key, group);
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so the moc output is included after it;
// without that include its meta-object code would be missing when linking.
MAVELO_TEST_MAIN(TestPromptScripts)
#include "tst_promptscripts.moc"
