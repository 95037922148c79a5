/*
 * Tests the workbench page's model, its tool objects and the text, colour and picture helpers
 * around them. The tests of the model each build a fresh WorkbenchModel over a fixture session,
 * change it through a setter or an operation, then read values and counted signals back.
 * Properties are mostly addressed by name: holderOf finds the object that owns one, assign writes
 * it and announcements counts its change signal, so one data table can span the page and its
 * tools. Tests that need visual groups put their own scripts behind a PromptEngine, and those that
 * would be asked a question first create an AnsweringQuestions with the answer. The helper tests
 * are plain tables of inputs and expected results.
 */
#include "AnsweringQuestions.h"
#include "MetaProperty.h"
#include "PageSession.h"
#include "PromptScriptFolder.h"
#include "SourcePicture.h"
#include "TestSupport.h"
#include "TestPictures.h"

#include "workbench/model/WorkbenchModel.h"
#include "workbench/text/HexColor.h"
#include "workbench/text/WorkbenchText.h"
#include "workbench/pictures/RawImage.h"
#include "workbench/pictures/CollectedImages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// The groups of the preset "lunebo" the page's tests use: A with all four
// colours and B; C is its default group. The matcher picks B for any text
// holding "bee".
const QString groupsAB =
    QStringLiteral("{ key: 'a', name: 'Alpha', base: '#111111', main: '#222222', accent: '#333333', text: '#444444' },"
                   "{ key: 'b', name: 'Bee', base: '#AA0000' }");
// Kept apart from the other two because GroupScripts takes the default group as an argument of its
// own. In the cycling test it comes last, after a and b.
const QString groupC = QStringLiteral("{ key: 'c', name: 'Sea', base: '#0000CC' }");

// The objects that hold the page's state: the page and its tools' own
// objects. No two of them have a property of the same name.
QList<QObject *> stateHolders(WorkbenchModel &model)
{
    // An object left out of this list has its properties looked up on the page instead, and
    // everyAssignmentAnnounces does not visit it. A new tool with state of its own belongs here.
    return {&model,       model.product(), model.mainImages(), model.poster(),
            model.copy(), model.detail(),  model.video(),      model.sku()};
}

// The holder of a property, by name; the page when none has it.
QObject &holderOf(WorkbenchModel &model, const char *name)
{
    // The lookup includes inherited properties, so a name that every QObject has, such as
    // objectName, resolves to the page, the first in the list.
    for (QObject *holder : stateHolders(model)) {
        if (holder->metaObject()->indexOfProperty(name) >= 0)
            return *holder;
    }
    // Callers always get a reference, so an unknown name does not show here. It shows when the
    // property itself is looked up, which is why freshModelHoldsInitialValues checks isValid.
    return model;
}

// The C++ setters of the properties views only read, by property name.
using Assign = std::function<void(WorkbenchModel &, const QVariant &)>;
// Maps a property name to a call of its C++ setter, built once on first use. Two tests keep the
// table honest: viewsCannotWriteResultsOrBusyFlags fails for an entry whose property is missing or
// writable, and everyAssignmentAnnounces runs every entry it meets on a holder. A property that
// becomes writable for views must therefore leave this table.
const QHash<QByteArray, Assign> &readOnlySetters()
{
// The name becomes the text key and the setter is pasted as a member call, so a misspelt setter
// fails to compile while a misspelt name only fails in the tests. A Type holding a comma, such as
// a two-argument template, would be split by the preprocessor and needs an alias.
#define SETTER(name, setter, Type)                                                                                     \
    {                                                                                                                  \
        QByteArrayLiteral(#name), [](WorkbenchModel &m, const QVariant &v) { m.setter(v.value<Type>()); }              \
    }
// The tool argument is the name of the model's getter, called anew at each assignment: the
// linkGroup entry runs m.product()->setLinkGroup(...).
#define TOOL_SETTER(tool, name, setter, Type)                                                                          \
    {                                                                                                                  \
        QByteArrayLiteral(#name), [](WorkbenchModel &m, const QVariant &v) { m.tool()->setter(v.value<Type>()); }      \
    }
    // The lambdas capture nothing and receive the model at each call, so one static table serves
    // the models of all tests. The activeTool entry goes through showTool, which ignores a key
    // that belongs to no tool.
    static const QHash<QByteArray, Assign> setters{
        SETTER(shopPreset, setShopPreset, QString),
        TOOL_SETTER(product, linkGroup, setLinkGroup, QString),
        TOOL_SETTER(product, category, setCategory, QString),
        SETTER(comp, setComp, QString),
        TOOL_SETTER(product, proof, setProof, QString),
        TOOL_SETTER(product, uploaded, setUploaded, QStringList),
        TOOL_SETTER(product, refIndex, setRefIndex, int),
        TOOL_SETTER(product, activeShot, setActiveShot, int),
        TOOL_SETTER(product, compareMode, setCompareMode, QString),
        TOOL_SETTER(mainImages, genQueue, setGenQueue, QList<GenQueueItem>),
        TOOL_SETTER(mainImages, genHistory, setGenHistory, QList<GenBatch>),
        SETTER(toast, setToast, QString),
        SETTER(collecting, setCollecting, bool),
        SETTER(currentOfferId, setCurrentOfferId, QString),
        SETTER(activeTool, showTool, QString),
        TOOL_SETTER(sku, skuList, setSkuList, QStringList),
        TOOL_SETTER(sku, skuSelected, setSkuSelected, QString),
        TOOL_SETTER(detail, detailGen, setDetailGen, QList<DetailTile>),
        TOOL_SETTER(detail, detailQueue, setDetailQueue, QList<DetailQueueItem>),
        TOOL_SETTER(detail, detailLongImage, setDetailLongImage, QString),
        TOOL_SETTER(detail, detailPlanBusy, setDetailPlanBusy, bool),
        TOOL_SETTER(detail, sourceDetailImages, setSourceDetailImages, QStringList),
        TOOL_SETTER(poster, posterImage, setPosterImage, QString),
        TOOL_SETTER(copy, copyBusy, setCopyBusy, bool),
        TOOL_SETTER(copy, copyEnBusy, setCopyEnBusy, bool),
        TOOL_SETTER(copy, copyEnText, setCopyEnText, QString),
        TOOL_SETTER(product, productVideoUrl, setProductVideoUrl, QString),
        TOOL_SETTER(video, videoHistory, setVideoHistory, QList<ProductVideo>),
        TOOL_SETTER(video, batchBusy, setBatchBusy, bool),
        TOOL_SETTER(video, batchStage, setBatchStage, QString),
        TOOL_SETTER(video, batchIndex, setBatchIndex, int),
        TOOL_SETTER(video, batchTotal, setBatchTotal, int),
        TOOL_SETTER(video, videoGenBusy, setVideoGenBusy, bool),
        TOOL_SETTER(video, videoStage, setVideoStage, QString),
        TOOL_SETTER(video, videoResultUrl, setVideoResultUrl, QString),
    };
#undef TOOL_SETTER
#undef SETTER
    return setters;
}

// Assigns a property the way its writer does: a view through the property,
// the model's own operations through the C++ setter of a read-only one.
bool assign(WorkbenchModel &model, const char *name, const QVariant &value)
{
    // Returns false when the name has neither a writable property nor an entry in the setter
    // table, or when the property refuses the value. Callers wrap it in QVERIFY so that a mistyped
    // name in a data row fails instead of changing nothing.
    QObject &holder = holderOf(model, name);
    const QMetaProperty prop = metaProperty(holder, name);
    if (prop.isWritable())
        return prop.write(&holder, value);
    // Both calls return a reference to the same static table, which is what makes the iterator
    // comparable with cend on the next line.
    const auto setter = readOnlySetters().constFind(name);
    if (setter == readOnlySetters().cend())
        return false;
    (*setter)(model, value);
    // True here means that the setter was called, not that the value fitted: a variant that cannot
    // be converted reaches the setter as a default value of its type.
    return true;
}

// How many times a property's change signal fires while `action` runs.
int announcements(WorkbenchModel &model, const char *name, const std::function<void()> &action)
{
    // The signal is watched on the object that owns the property. For a derived value this may be
    // another object than the one the action writes to.
    QObject &holder = holderOf(model, name);
    const QMetaProperty prop = metaProperty(holder, name);
    // Minus one keeps a property without a change signal apart from one whose signal stayed
    // silent, which counts 0.
    if (!prop.hasNotifySignal())
        return -1;
    // The spy has to exist before the action runs, since it counts from its creation on. Nothing
    // here waits for the event loop afterwards, so a signal sent later than the action is not
    // counted.
    QSignalSpy spy(&holder, prop.notifySignal());
    action();
    return int(spy.count());
}

GenImage image(const QString &src)
{
    return GenImage(src);
}

}

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the rows for
// its namesake. The pairs must keep matching names, because a renamed half is no longer connected
// to the other.
class TestWorkbenchModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and, in a data-driven one, before each row. No
    // test may count on client state that an earlier one left behind.
    void init() { TestSupport::wipeClientState(); }

    // The rows hold variants, and variants of unrelated types do not compare equal. An expected
    // value must thus have the property's own type: an empty text is a QString and not an invalid
    // variant, and an empty list is a QStringList.
    void freshModelHoldsInitialValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        // The name serves both as the row's tag and as its first column; Qt Test stores a const
        // char pointer as a QString, which fits the column's type.
        const auto row = [](const char *name, const QVariant &value) { QTest::newRow(name) << name << value; };
        // A null QString equals an empty one, so these rows do not tell which of the two the model
        // holds.
        const QString empty;
        row("platform", QStringLiteral("taobao"));
        row("shopPreset", QStringLiteral("lunebo"));
        row("linkGroup", empty);
        row("category", QStringLiteral("baby"));
        row("comp", QStringLiteral("top"));
        row("mainRatio", QStringLiteral("1:1"));
        row("withText", true);
        row("refStrength", 72);
        row("tkUGC", false);
        row("refKeep", QStringLiteral("product"));
        row("customPrompt", empty);
        row("batchAnchor", true);
        row("productName", QStringLiteral("宝宝游戏围栏 婴儿爬行护栏"));
        row("title", QStringLiteral("宝宝专属活动区"));
        row("subtitle", QStringLiteral("宽敞空间 安心陪伴"));
        row("pointsText", QStringLiteral("透气网布\n加固连接\n可视陪伴"));
        row("proof", empty);
        row("uploaded", QStringList());
        row("refIndex", 0);
        // Views see the generated images as a map keyed by the shot's index as text, as in
        // generated["3"], while the setter takes them keyed by int.
        row("generated", QVariantMap());
        row("activeShot", 0);
        // The C++ side keeps a set of indexes and the property hands out a list, so the expected
        // value is a list. It needs fromValue because QVariant has no constructor for QList<int>.
        row("newShots", QVariant::fromValue(QList<int>()));
        row("compareMode", QStringLiteral("before"));
        row("canvasMode", QStringLiteral("result"));
        row("filmTab", QStringLiteral("strip"));
        row("toast", empty);
        row("linkInput", empty);
        row("collecting", false);
        row("sliderPct", 50.0);
        row("productListOpen", false);
        row("currentOfferId", empty);
        row("activeTool", QStringLiteral("main"));
        row("skuList", QStringList());
        row("skuSelected", empty);
        row("skuGenerated", QVariantMap());
        row("skuViewMode", QStringLiteral("before"));
        row("skuSliderPct", 50.0);
        row("detailLongImage", empty);
        row("detailPlan", QVariantMap());
        row("detailPlanBusy", false);
        row("detailViewMode", QStringLiteral("result"));
        row("detailSliderPct", 50.0);
        row("sourceDetailImages", QStringList());
        row("skuMeta", QVariantMap());
        row("videoStyle", QStringLiteral("product"));
        row("videoAspect", QStringLiteral("9:16"));
        row("productVideoUrl", empty);
        row("batchBusy", false);
        row("batchStage", empty);
        row("batchIndex", 0);
        row("batchTotal", 0);
        row("videoGenBusy", false);
        row("videoStage", empty);
        row("videoResultUrl", empty);
        // Derived values of the initial state.
        row("mainCount", 5);
        // Five shots follow from the preset "lunebo" on a domestic platform. The same text with
        // the preset off starts with 6, as the derived-value rows show.
        row("filmstripHint", QStringLiteral("5 张 · 第⑤张白底图"));
        row("luneboActive", true);
        row("isDomesticFive", true);
        row("isTikTok", false);
        // The word belongs to the initial strength of 72; at 90 it changes, which
        // derivedValuesFollowTheirInputs covers.
        row("refStrengthWord", QStringLiteral("稳健还原"));
        row("points", QStringList{QStringLiteral("透气网布"), QStringLiteral("加固连接"), QStringLiteral("可视陪伴")});
        // True because linkGroup starts empty; choosing a group by key turns it off.
        row("visualGroupAuto", true);
        row("aspectText", QStringLiteral("9:16 竖版"));
        // With no photo, no SKU picture and no result there is nothing to show, so all the picture
        // sources start empty rather than holding a placeholder.
        row("videoFrame", empty);
        row("refSrc", empty);
        row("resultSrc", empty);
        row("canvasSrc", empty);
    }

    void freshModelHoldsInitialValues()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        WorkbenchModel model(Fixture::session());
        // The temporary byte array lives until the end of the statement, which is long enough
        // because holderOf reads the name only during the call.
        QObject &holder = holderOf(model, name.toLatin1().constData());
        const QMetaProperty prop = metaProperty(holder, name.toLatin1().constData());
        QVERIFY2(prop.isValid(), qPrintable(name));
        // Derived values need a change signal as well, since a QML binding on a property without
        // one would not be evaluated again when its inputs change.
        QVERIFY2(prop.hasNotifySignal(), qPrintable(name));
        QCOMPARE(prop.read(&holder), expected);
    }

    void freshModelListsAndTables()
    {
        WorkbenchModel model(Fixture::session());
        QVERIFY(model.mainImages()->genQueue().isEmpty() && model.mainImages()->genHistory().isEmpty()
                && model.productList()->isEmpty());
        QVERIFY(model.detail()->detailGen().isEmpty() && model.detail()->detailQueue().isEmpty()
                && model.video()->videoHistory().isEmpty());
        QVERIFY(model.snapshots().isEmpty());
        QCOMPARE(model.mainImages()->shots().first().sub, QStringLiteral("搜索点击首图"));
        QCOMPARE(model.mainImages()->keepObj().label, QStringLiteral("锁定产品"));

        QStringList tabs;
        // Folding key, name and the cross mark into one text lets a single comparison cover the
        // tabs' order and content: the last becomes "tiktok=TikTok+".
        for (const PlatformTab &tab : model.platforms())
            tabs << tab.key + QLatin1Char('=') + tab.name + (tab.cross ? QStringLiteral("+") : QString());
        QCOMPARE(tabs,
                 (QStringList{QStringLiteral("taobao=淘宝/天猫"), QStringLiteral("pdd=拼多多"),
                              QStringLiteral("douyin=抖店"), QStringLiteral("tiktok=TikTok+")}));

        // A second model has equal tabs under new identities; the shot tables keep theirs.
        WorkbenchModel other(Fixture::session());
        for (qsizetype i = 0; i < tabs.size(); ++i)
            QVERIFY(other.platforms().at(i).id != model.platforms().at(i).id);
        // The last check of this test gives these ids their meaning. Two Shots built from the same
        // texts get different ids, so an equal id here shows that both models hand out the same
        // table row and not a rebuilt copy.
        QCOMPARE(other.mainImages()->shots().first().id, model.mainImages()->shots().first().id);
        QVERIFY(Shot(QStringLiteral("k"), QStringLiteral("l"), QStringLiteral("s")).id
                != Shot(QStringLiteral("k"), QStringLiteral("l"), QStringLiteral("s")).id);
    }

    // Every property with a setter (a view's or the model's own) announces every
    // assignment, also of the value it holds: the page's and its tools'.
    void everyAssignmentAnnounces()
    {
        WorkbenchModel model(Fixture::session());
        int checked = 0;
        for (QObject *holder : stateHolders(model)) {
            const QMetaObject *meta = holder->metaObject();
            // Starting at propertyOffset skips what the class inherits, such as objectName of
            // QObject, which the model does not announce by its own rules.
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaProperty prop = meta->property(i);
                // Derived values have no setter and are left out here; their signals are checked
                // in derivedValuesFollowTheirInputs.
                if (!prop.isWritable() && !readOnlySetters().contains(prop.name()))
                    continue;
                // Writing back the value just read is the hard case: a setter that returns early
                // on an unchanged value would give a count of 0.
                const QVariant value = prop.read(holder);
                // QVERIFY inside the lambda leaves only the lambda. The failure is recorded all
                // the same, and the count below then falls short and ends the test.
                const int count = announcements(model, prop.name(), [&] {
                    QVERIFY(assign(model, prop.name(), value));
                    QVERIFY(assign(model, prop.name(), value));
                });
                // Exactly two, one for each assignment: a setter that emitted its signal twice
                // would give 4 and fail too.
                QVERIFY2(count == 2, prop.name());
                ++checked;
            }
        }
        // Guards against a loop that passes because it skipped nearly everything, for example
        // after properties lost their setters or a holder left the list.
        QVERIFY(checked > 50);

        // The operations' own writes announce too, in-place changes included.
        QCOMPARE(announcements(model, "platform", [&] { model.setPlatform(QStringLiteral("taobao")); }), 1);
        // This operation changes one entry inside the plan's map instead of replacing the map, and
        // it must still announce the whole property for views to notice.
        QCOMPARE(announcements(model, "detailPlan",
                               [&] { model.detail()->setDetailPlanText(QStringLiteral("detailHero"), {}); }),
                 1);
        // An empty text is stored under its key and not dropped. A missing key would give an
        // invalid variant, which does not equal a variant holding an empty QString.
        QCOMPARE(model.detail()->detailPlanView().value(QStringLiteral("detailHero")), QVariant(QString()));
    }

    // Results, busy flags, progress, queues and history are read-only
    // to views: a panel cannot reset a busy flag mid-run or fake a result.
    void viewsCannotWriteResultsOrBusyFlags()
    {
        // Checks the rule twice: first on the meta-object for each entry of the setter table, then
        // by an actual write from QML on the runs object, which stateHolders does not list.
        WorkbenchModel model(Fixture::session());
        for (auto it = readOnlySetters().cbegin(); it != readOnlySetters().cend(); ++it) {
            const QMetaProperty prop = metaProperty(holderOf(model, it.key().constData()), it.key().constData());
            QVERIFY2(prop.isValid() && !prop.isWritable(), it.key().constData());
        }

        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The property is typed as a plain QtObject, so the write is resolved while the function
        // runs and the refusal arrives as a JavaScript exception, which the function turns into a
        // text.
        component.setData(R"QML(
import QtQml
QtObject {
    required property QtObject m
    function tryReset() { try { m.runs.generating = false; return "written" } catch (e) { return "refused" } }
}
)QML",
                          QUrl());
        // Set to true beforehand so that a write of false from the view would be visible in the
        // last check.
        model.runs()->setGenerating(true);
        // A required property must have its value at creation, which plain create() could not
        // give. The view is declared after the engine and the model and is therefore destroyed
        // before them.
        std::unique_ptr<QObject> view(component.createWithInitialProperties({{"m", QVariant::fromValue(&model)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QVariant answer;
        // A QML function without type annotations returns a QVariant, so the return argument must
        // be declared as one or the call is not matched.
        QVERIFY(QMetaObject::invokeMethod(view.get(), "tryReset", Q_RETURN_ARG(QVariant, answer)));
        QCOMPARE(answer.toString(), QStringLiteral("refused"));
        QVERIFY(model.runs()->generating());
    }

    // The table of tools names each tool by its key, in the left rail's
    // order; a tool shown by its key is the one on screen, and a key of no
    // tool changes nothing.
    void toolsAreShownByTheirKeys()
    {
        WorkbenchModel model(Fixture::session());
        QStringList keys;
        QList<QObject *> tools;
        // The two lists are filled side by side, so equal positions in the two comparisons below
        // tie each key to its tool object.
        for (const ToolRow &row : model.tools()) {
            keys << row.key;
            tools << row.tool;
        }
        QCOMPARE(keys,
                 (QStringList{QStringLiteral("main"), QStringLiteral("sku"), QStringLiteral("detail"),
                              QStringLiteral("video"), QStringLiteral("copy"), QStringLiteral("poster")}));
        // Compares pointers: the table must hold the model's own tools and not other objects of
        // the same classes.
        QCOMPARE(tools,
                 (QList<QObject *>{model.mainImages(), model.sku(), model.detail(), model.video(), model.copy(),
                                   model.poster()}));
        QCOMPARE(model.activeTool(), QStringLiteral("main"));
        QSignalSpy toolSpy(&model, &WorkbenchModel::activeToolChanged);
        for (const QString &key : std::as_const(keys)) {
            model.showTool(key);
            QCOMPARE(model.activeTool(), key);
        }
        // One signal for each key, including the first, "main", which was already on screen.
        // Showing the current tool again announces it like any other assignment.
        QCOMPARE(toolSpy.count(), keys.size());
        model.showTool(QStringLiteral("nope"));
        // "poster" is the last key the loop showed. The unknown key leaves it in place and, as the
        // next check shows, sends no signal.
        QCOMPARE(model.activeTool(), QStringLiteral("poster"));
        QCOMPARE(toolSpy.count(), keys.size());
    }

    // Each row changes one input of an otherwise fresh model and names one value that depends on
    // it. The test wants both the new value and its change signal, because a view reads the value
    // again only after the signal.
    void derivedValuesFollowTheirInputs_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("derived");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char *tag, const char *input, const QVariant &value, const char *derived,
                            const QVariant &expected) { QTest::newRow(tag) << input << value << derived << expected; };
        row("platform shots", "platform", QStringLiteral("tiktok"), "mainCount", 9);
        row("platform hint", "platform", QStringLiteral("tiktok"), "filmstripHint",
            QStringLiteral("9 张 · TikTok 跨境套图 · 首图白底"));
        row("platform tiktok", "platform", QStringLiteral("tiktok"), "isTikTok", true);
        row("platform domestic", "platform", QStringLiteral("pdd"), "isDomesticFive", true);
        // An empty preset key means the preset is off, which swaps the table of five shots for one
        // of six.
        row("preset shots", "shopPreset", QString(), "mainCount", 6);
        row("preset hint", "shopPreset", QString(), "filmstripHint", QStringLiteral("6 张 · 第⑤张白底图"));
        row("preset flag", "shopPreset", QString(), "luneboActive", false);
        row("preset domestic", "shopPreset", QString(), "isDomesticFive", false);
        row("preset group", "shopPreset", QString(), "visualGroupName", QString());
        row("shot", "activeShot", 2, "curShot", QStringLiteral("核心卖点图"));
        // Index 7 lies past the five shots of the initial set, so the current shot falls back to
        // the first one. The row above stays inside the range and gets the third.
        row("shot outside", "activeShot", 7, "curShot", QStringLiteral("搜索点击首图"));
        // The active index stays 0 here; the current shot changes because the table under it does.
        row("preset shot", "shopPreset", QString(), "curShot", QStringLiteral("卖点主图"));
        row("keep", "refKeep", QStringLiteral("shape"), "keepObj", QStringLiteral("保留版型"));
        // An unknown key falls back to the option for "product", which is also the initial one.
        row("keep unknown", "refKeep", QStringLiteral("nope"), "keepObj", QStringLiteral("锁定产品"));
        row("strength", "refStrength", 90, "refStrengthWord", QStringLiteral("高度还原"));
        row("points", "pointsText", QStringLiteral("x/y"), "points",
            QStringList{QStringLiteral("x"), QStringLiteral("y")});
        row("group auto", "linkGroup", QStringLiteral("a"), "visualGroupAuto", false);
        row("group chosen", "linkGroup", QStringLiteral("a"), "visualGroupName", QStringLiteral("Alpha"));
        row("group key", "linkGroup", QStringLiteral("a"), "matchedGroupKey", QStringLiteral("a"));
        // Here linkGroup stays empty and the matcher finds group B from the product name; the next
        // row reaches the same group through the title.
        row("group by name", "productName", QStringLiteral("bee box"), "visualGroupName", QStringLiteral("Bee"));
        row("group by title", "title", QStringLiteral("bee"), "matchedGroupKey", QStringLiteral("b"));
        // The name comes from the SKU details that the test sets before the change; the key "s1"
        // alone carries none.
        row("sku name", "skuSelected", QStringLiteral("s1"), "skuSelectedName", QStringLiteral("Red"));
        row("aspect", "videoAspect", QStringLiteral("16:9"), "aspectText", QStringLiteral("16:9 横版"));
        // The first photo that is not empty is taken: the empty entry is passed over and p2
        // becomes the frame. The next row has no photos, so the frame comes from the SKU list.
        row("frame photos", "uploaded", QStringList{QString(), QStringLiteral("p2")}, "videoFrame",
            QStringLiteral("p2"));
        row("frame sku", "skuList", QStringList{QStringLiteral("s1")}, "videoFrame", QStringLiteral("s1"));
        row("reference photo", "uploaded", QStringList{QStringLiteral("p1")}, "refSrc", QStringLiteral("p1"));
        // Without a result for the active shot, the canvas shows the reference photo.
        row("canvas photo", "uploaded", QStringList{QStringLiteral("p1")}, "canvasSrc", QStringLiteral("p1"));
        // From this row on the expected text is as empty as before the change. These rows are
        // there for the signal: the value depends on the input and must announce itself even when
        // the outcome stays the same.
        row("reference index", "refIndex", 1, "refSrc", QString());
        row("canvas index", "refIndex", 1, "canvasSrc", QString());
        row("shot result", "activeShot", 2, "resultSrc", QString());
        row("canvas shot", "activeShot", 2, "canvasSrc", QString());
        row("canvas mode", "canvasMode", QStringLiteral("material"), "canvasSrc", QString());
    }

    void derivedValuesFollowTheirInputs()
    {
        QFETCH(QString, input);
        QFETCH(QVariant, value);
        QFETCH(QString, derived);
        QFETCH(QVariant, expected);
        // The scripts are declared before the engine and the engine before the model, so the model
        // is destroyed first and the scripts that the engine was pointed at go last.
        GroupScripts scripts(groupsAB, groupC);
        PromptEngine engine(scripts.path());
        WorkbenchModel model(Fixture::session());
        model.usePromptEngine(engine);
        model.sku()->setSkuMeta({{QStringLiteral("s1"), SkuMeta(QStringLiteral("Red"), QStringLiteral("9.9"))}});

        const int count = announcements(model, derived.toLatin1().constData(), [&] {
            // The platform has no entry in the setter table and changes through the model's
            // operation. Nothing is generated at this point, so no question comes up.
            if (input == QLatin1String("platform"))
                model.setPlatform(value.toString());
            else
                QVERIFY(assign(model, input.toLatin1().constData(), value));
        });
        // At least one signal, not exactly one: a derived value may be announced more than once
        // when a single change reaches it along several paths.
        QVERIFY2(count >= 1, qPrintable(derived));
        QObject &holder = holderOf(model, derived.toLatin1().constData());
        QVariant actual = metaProperty(holder, derived.toLatin1().constData()).read(&holder);
        // The row holds plain text, while these two properties hold records, so one telling field
        // is taken out before comparing.
        if (derived == QLatin1String("curShot"))
            actual = actual.value<Shot>().sub;
        else if (derived == QLatin1String("keepObj"))
            actual = actual.value<KeepOption>().label;
        QCOMPARE(actual, expected);
    }

    // The results go when the set of shots changes, not whenever the platform or the preset does.
    // Five shots belong to the domestic platforms with the preset, nine to TikTok, and six to the
    // others without the preset.
    void shotSetChangesClearResults_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("preset");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<int>("shots");
        QTest::newRow("taobao to pdd") << "taobao" << true << "pdd" << false << 5;
        QTest::newRow("pdd to tiktok") << "pdd" << true << "tiktok" << true << 9;
        QTest::newRow("tiktok to douyin") << "tiktok" << true << "douyin" << true << 5;
        QTest::newRow("same key") << "taobao" << true << "taobao" << false << 5;
        QTest::newRow("preset off, domestic") << "pdd" << false << "douyin" << false << 6;
        // A key that is no known platform is stored as it is and, with the preset off, uses the
        // same six shots as taobao, so the results stay.
        QTest::newRow("unknown platform") << "taobao" << false << "amazon" << false << 6;
        QTest::newRow("toggle on taobao") << "taobao" << true << "toggle" << true << 6;
        QTest::newRow("toggle back on") << "taobao" << false << "toggle" << true << 5;
        // TikTok has its nine shots with or without the preset, so switching the preset there
        // clears nothing and asks nothing.
        QTest::newRow("toggle on tiktok") << "tiktok" << true << "toggle" << false << 9;
    }

    void shotSetChangesClearResults()
    {
        QFETCH(QString, from);
        QFETCH(bool, preset);
        QFETCH(QString, action);
        QFETCH(bool, cleared);
        QFETCH(int, shots);
        // Must exist before the change below, since it answers the question with yes and records
        // it.
        AnsweringQuestions questions(true);
        WorkbenchModel model(Fixture::session());
        // The starting platform and preset are set before there are any results, so the
        // preparation itself has nothing to clear. Moving these lines below the images would mix
        // its effects into the checks.
        model.assignPlatform(from);
        model.setShopPreset(preset ? QStringLiteral("lunebo") : QString());
        // Index 3 exists in all the shot sets and differs from the reset value 0, so a cleared
        // state and a kept one cannot look alike.
        model.product()->setGenerated({{0, image(QStringLiteral("a"))}, {3, image(QStringLiteral("b"))}});
        model.product()->setNewShots({3});
        model.product()->setActiveShot(3);
        model.product()->setCompareMode(QStringLiteral("after"));
        model.product()->setCanvasMode(QStringLiteral("compare"));
        model.mainImages()->setTkUGC(true);

        if (action == QLatin1String("toggle"))
            model.toggleDomesticPreset();
        else
            model.setPlatform(action);

        QCOMPARE(model.mainImages()->mainCount(), shots);
        // Asked before the two images go; the answer here is to go on.
        QCOMPARE(questions.asked.size(), cleared ? 1 : 0);
        QCOMPARE(model.product()->generated().isEmpty(), cleared);
        QCOMPARE(model.product()->newShots().isEmpty(), cleared);
        QCOMPARE(model.product()->activeShot(), cleared ? 0 : 3);
        QCOMPARE(model.product()->compareMode(), cleared ? QStringLiteral("before") : QStringLiteral("after"));
        // The canvas mode and the TikTok option are the user's choices and not results, so they
        // survive a clearing that resets the compare mode and the active shot.
        QCOMPARE(model.product()->canvasMode(), QStringLiteral("compare"));
        QVERIFY(model.mainImages()->tkUGC());
        if (action == QLatin1String("toggle"))
            QCOMPARE(model.luneboActive(), !preset);
        else
            QCOMPARE(model.platform(), action);
    }

    // A change that would clear generated main images asks first; a cancel
    // keeps everything as it was. With nothing generated it changes at once.
    void clearingMainImagesAsksFirst_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("generated");
        QTest::addColumn<QString>("question");
        // The count in the question is the number of generated images, 2 here, and not the number
        // of shots in the set.
        QTest::newRow("tab to TikTok") << "tiktok" << true << "切换到「TikTok」会清空已生成的 2 张主图，可先导出。";
        QTest::newRow("preset off") << "toggle" << true << "关闭 Lunebo 预设会清空已生成的 2 张主图，可先导出。";
        QTest::newRow("nothing generated") << "tiktok" << false << "";
    }
    void clearingMainImagesAsksFirst()
    {
        QFETCH(QString, action);
        QFETCH(bool, generated);
        QFETCH(QString, question);
        // Answers each question with a cancel, so whatever is different after the action was
        // changed without consent.
        AnsweringQuestions questions(false);
        WorkbenchModel model(Fixture::session());
        // Only the images depend on the row. The new marks and the active shot are set in either
        // case, which shows that the question hangs on images and not on this other state.
        if (generated)
            model.product()->setGenerated({{0, image(QStringLiteral("a"))}, {3, image(QStringLiteral("b"))}});
        model.product()->setNewShots({3});
        model.product()->setActiveShot(3);
        QSignalSpy platformSpy(&model, &WorkbenchModel::platformChanged);
        QSignalSpy presetSpy(&model, &WorkbenchModel::shopPresetChanged);

        // Both arms return nothing; the expression merely picks which of the two operations runs.
        action == QLatin1String("toggle") ? model.toggleDomesticPreset() : model.setPlatform(action);

        if (!generated) {
            QVERIFY(questions.asked.isEmpty());
            QCOMPARE(model.platform(), action);
            // The active shot goes back to 0 even though there were no images to lose, because the
            // shot set changed from five to nine.
            QCOMPARE(model.product()->activeShot(), 0);
            return;
        }
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(questions.asked.first().text, question);
        QCOMPARE(questions.asked.first().goOnLabel, QStringLiteral("继续切换"));
        QCOMPARE(questions.asked.first().cancelLabel, QStringLiteral("取消"));
        QCOMPARE(model.platform(), QStringLiteral("taobao"));
        QCOMPARE(model.shopPreset(), QStringLiteral("lunebo"));
        QCOMPARE(model.product()->generated().size(), 2);
        QCOMPARE(model.product()->newShots(), QSet<int>{3});
        QCOMPARE(model.product()->activeShot(), 3);
        // Counts cannot be negative, so a sum of 0 proves that neither signal was sent: a
        // cancelled change must not even flicker in the views.
        QCOMPARE(platformSpy.size() + presetSpy.size(), 0);
    }

    void points_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The text splits at middle dots, list commas, plain and wide commas, bars, slashes and
        // line ends. The blanks around H are trimmed and the empty last lines give no points.
        QTest::newRow("every separator") << QStringLiteral("A·B、C,D，E|F/G\n  H  \n\n")
                                         << QStringList{"A", "B", "C", "D", "E", "F", "G", "H"};
        // Several separators in a row make no empty points, and trimming covers the ideographic
        // space and the tab besides the plain blank.
        QTest::newRow("runs and wide spaces")
            << QStringLiteral("A ·B、、C / \u3000D\t") << QStringList{"A", "B", "C", "D"};
        // Splitting happens at the line feed, and the carriage return left at the end of the first
        // part goes with the trimming.
        QTest::newRow("crlf lines") << QStringLiteral("一\r\n二") << QStringList{"一", "二"};
        QTest::newRow("repeats stay") << QStringLiteral("x,x") << QStringList{"x", "x"};
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("separators only") << QStringLiteral(" / ,\n· ") << QStringList();
    }

    void points()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        WorkbenchModel model(Fixture::session());
        model.product()->setPointsText(text);
        QCOMPARE(model.product()->points(), expected);
    }

    // Pins the shape of the context handed to the prompt scripts: which keys exist, which types
    // they have, and whether a value comes from the request or from the page.
    void promptContextKeysAndTypes()
    {
        WorkbenchModel model(Fixture::session());
        model.mainImages()->setRefKeep(QStringLiteral("compose"));
        const QVariantMap ctx = model.prompts().buildCtxRaw({.shotKey = QStringLiteral("white"),
                                                             .shotSub = QStringLiteral("白底图"),
                                                             .withText = false,
                                                             .custom = QStringLiteral("c"),
                                                             .hasAnchor = true,
                                                             .ratio = QStringLiteral("3:4"),
                                                             .refName = QStringLiteral("参考图1")});
        // The number matches the keys checked below: twelve texts, four flags, refStrength, and
        // the four structures keep, breakdown, copy and copyPoints. A key added to the context has
        // to be added here too.
        QCOMPARE(ctx.size(), 21);
        QVERIFY(!ctx.contains(QStringLiteral("hierarchy")));
        const QJsonObject json = QJsonObject::fromVariantMap(ctx);
        const QStringList strings{"categoryKey",   "platformKey",  "compKey", "mainRatio",
                                  "copyTitle",     "copySubtitle", "custom",  "shotKey",
                                  "shopPresetKey", "linkGroupKey", "shotSub", "refName"};
        // A missing key reads as undefined in JSON, which is not a string, so this also proves
        // that each key is present when its text is empty.
        for (const QString &key : strings)
            QVERIFY2(json.value(key).isString(), qPrintable(key));
        for (const char *key : {"isSellingPointShot", "hasStyleAnchor", "withText", "tkUGC"})
            QVERIFY2(ctx.value(QLatin1String(key)).typeId() == QMetaType::Bool, key);
        // Checked on the variant because JSON has a single number type and would not tell an int
        // from a double.
        QCOMPARE(ctx.value(QStringLiteral("refStrength")).typeId(), int(QMetaType::Int));
        QCOMPARE(ctx.value(QStringLiteral("refStrength")).toInt(), 72);
        QCOMPARE(json.value(QStringLiteral("hasStyleAnchor")), QJsonValue(true));
        QCOMPARE(json.value(QStringLiteral("withText")), QJsonValue(false));
        QCOMPARE(json.value(QStringLiteral("isSellingPointShot")), QJsonValue(false));
        // The ratio of the request wins over the page's own, which is still 1:1 in this model.
        QCOMPARE(json.value(QStringLiteral("mainRatio")), QJsonValue(QStringLiteral("3:4")));
        QCOMPARE(json.value(QStringLiteral("linkGroupKey")), QJsonValue(QString()));
        // The keep option is passed on without its key and label. QJsonObject lists its keys in
        // sorted order, so the comparison does not depend on how the object was built.
        QCOMPARE(json.value(QStringLiteral("keep")).toObject().keys(), (QStringList{"en", "prompt"}));
        QCOMPARE(json.value(QStringLiteral("keep"))[QStringLiteral("prompt")].toString(),
                 QStringLiteral("以参考图的角度与构图为参考，重新精修产品的商业摄影表现，"));

        const QJsonObject breakdown = json.value(QStringLiteral("breakdown")).toObject();
        QCOMPARE(breakdown.size(), 8);
        // The page's proof is empty, so the selling points take its place, joined with a middle
        // dot.
        QCOMPARE(breakdown.value(QStringLiteral("proof")),
                 QJsonValue(QStringLiteral("透气网布 · 加固连接 · 可视陪伴")));
        // These stay in the context as empty texts: a missing key would read as undefined and not
        // equal an empty string.
        for (const char *key : {"productLook", "audience", "pain", "scene", "tone", "constraint"})
            QCOMPARE(breakdown.value(QLatin1String(key)), QJsonValue(QString()));
        const QJsonObject copy = json.value(QStringLiteral("copy")).toObject();
        QCOMPARE(copy.size(), 7);
        QCOMPARE(copy.value(QStringLiteral("productTitle")), QJsonValue(model.product()->productName()));
        // Inside copy each point is an object with a text field, whereas copyPoints carries the
        // same points as plain strings.
        QCOMPARE(copy.value(QStringLiteral("points")).toArray().first(),
                 QJsonValue(QJsonObject{{QStringLiteral("text"), QStringLiteral("透气网布")}}));
        QCOMPARE(json.value(QStringLiteral("copyPoints")).toArray().size(), 3);

        // A proof of its own stands alone; no points leave both lists empty.
        model.product()->setProof(QStringLiteral("证书"));
        model.product()->setPointsText(QString());
        // A default request is enough here, since the proof and the points come from the product
        // and not from the request.
        const QVariantMap bare = model.prompts().buildCtxRaw(PromptRequest{});
        QCOMPARE(bare.value(QStringLiteral("breakdown")).toMap().value(QStringLiteral("proof")),
                 QVariant(QStringLiteral("证书")));
        QVERIFY(bare.value(QStringLiteral("copyPoints")).toStringList().isEmpty());
        QVERIFY(bare.value(QStringLiteral("copy")).toMap().value(QStringLiteral("points")).toList().isEmpty());
    }

    void sellingShotsAreMarked()
    {
        WorkbenchModel model(Fixture::session());
        // Turning the preset off selects the table of six shots, which the six expected marks
        // follow in order: the first and the last are selling shots.
        model.setShopPreset(QString());
        QList<bool> marks;
        for (const Shot &shot : model.mainImages()->shots())
            marks << model.prompts()
                         .buildCtxRaw({.shotKey = shot.key, .shotSub = shot.sub})
                         .value(QStringLiteral("isSellingPointShot"))
                         .toBool();
        QCOMPARE(marks, (QList<bool>{true, false, false, false, false, true}));
    }

    void colorFromHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("rgb");
        QTest::newRow("red") << QStringLiteral("#FF0000") << QList<int>{255, 0, 0};
        QTest::newRow("bare") << QStringLiteral("ff0000") << QList<int>{255, 0, 0};
        // Hash signs and blanks are dropped wherever they stand, so what remains is FF0000.
        QTest::newRow("marks and blanks") << QStringLiteral(" ##FF0000# ") << QList<int>{255, 0, 0};
        QTest::newRow("margin") << QStringLiteral("#FFF8EF") << QList<int>{255, 248, 239};
        // The digits are read as one number and not doubled as in CSS. FFF is 0x000FFF, which
        // gives red 0, green 0x0F = 15 and blue 255.
        QTest::newRow("three digits") << QStringLiteral("#FFF") << QList<int>{0, 15, 255};
        // Reading stops at the first character that is no hex digit. Only 12 is left, a number
        // that fits into the lowest byte, which is blue.
        QTest::newRow("stops at G") << QStringLiteral("#12G456") << QList<int>{0, 0, 0x12};
        // The lowest 24 bits count: of AABBCCDD the leading AA falls away, leaving BB, CC and DD.
        QTest::newRow("eight digits") << QStringLiteral("#AABBCCDD") << QList<int>{0xBB, 0xCC, 0xDD};
        QTest::newRow("prefix") << QStringLiteral("#0x00FF00") << QList<int>{0, 255, 0};
        QTest::newRow("space before number") << QStringLiteral("#\t0000FF") << QList<int>{0, 0, 255};
        QTest::newRow("no digits") << QStringLiteral("zz0000") << QList<int>{0, 0, 0};
        QTest::newRow("empty") << QString() << QList<int>{0, 0, 0};
        QTest::newRow("lone mark") << QStringLiteral("#") << QList<int>{0, 0, 0};
        // Nineteen digits do not fit into 64 bits. The result is white, as if all bits were set,
        // and not the colour of the last six digits, EF0123.
        QTest::newRow("past 64 bits") << QStringLiteral("#123456789ABCDEF0123") << QList<int>{255, 255, 255};
    }

    void colorFromHex()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, rgb);
        // The leading colons are needed: inside the class the name means this test slot, which
        // hides the free function.
        const QColor color = ::colorFromHex(text);
        QCOMPARE((QList<int>{color.red(), color.green(), color.blue()}), rgb);
        QCOMPARE(color.alphaF(), 1.0f);
        QCOMPARE(color.spec(), QColor::Rgb);
        QCOMPARE(color.greenF(), rgb.at(1) / 255.0f);
    }

    void imageSourceFrom_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("source");
        QTest::newRow("text") << QJsonValue(QStringLiteral("https://a/b.jpg")) << QStringLiteral("https://a/b.jpg");
        // Tabs, blanks and the ideographic space are trimmed first, and only then does the leading
        // // show and receive https.
        QTest::newRow("scheme-relative, blanks")
            << QJsonValue(QStringLiteral(" \t//img.cn/x.png\u3000")) << QStringLiteral("https://img.cn/x.png");
        // Trimming does not reach line breaks, unlike the tab and the wide space in the row above.
        QTest::newRow("line breaks stay") << QJsonValue(QStringLiteral("\nx")) << QStringLiteral("\nx");
        // An empty text does not count as found: url is passed over, then src wins over thumb. The
        // number under image is no source at all.
        QTest::newRow("first non-empty key")
            << QJsonValue(QJsonObject{{"url", ""}, {"src", "http://s"}, {"thumb", "http://t"}, {"image", 5}})
            << QStringLiteral("http://s");
        // A JSON object keeps no insertion order, so writing thumbnail first has no influence;
        // dataUrl takes precedence by the function's own choice.
        QTest::newRow("key order") << QJsonValue(
            QJsonObject{{"thumbnail", "http://z"}, {"dataUrl", "data:image/png;base64,AA"}})
                                   << QStringLiteral("data:image/png;base64,AA");
        QTest::newRow("no key") << QJsonValue(QJsonObject{{"other", "http://x"}}) << QString();
        QTest::newRow("number") << QJsonValue(3) << QString();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString();
        QTest::newRow("array") << QJsonValue(QJsonArray{"http://x"}) << QString();
    }

    void imageSourceFrom()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, source);
        QCOMPARE(CollectedImages::sourceFrom(value), source);
    }

    // The name a left-out photo has in the collection's message comes from
    // the web page's link: it shows as one line, the right way round, and
    // leaves room for the others.
    void collectedPhotoName_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        // The name is the last part of the path, percent-decoded and without the query.
        QTest::newRow("file name") << "https://img.cn/a/%E5%9B%B4%E6%A0%8F.jpg?x=1" << QStringLiteral("围栏.jpg");
        // The encoded character would make the text after it display backwards, so that the name
        // seemed to end in .png. It is removed, and the real ending .exe shows.
        QTest::newRow("right-to-left override") << "https://img.cn/a/x%E2%80%AEgnp.exe"
                                                << "xgnp.exe";
        QTest::newRow("line break") << "https://img.cn/a/%0A%0D%E5%A5%BD.jpg%0A" << QStringLiteral("好.jpg");
        // A long name is cut in the middle and keeps its ending: 11 characters, the ellipsis and
        // the last 12 make 24 in all.
        QTest::newRow("long") << "https://img.alicdn.com/i4/O1CN01Xo8F7W1Y8Cj3xqgkS_!!2207558391745-0-cib.jpg"
                              << QStringLiteral("O1CN01Xo8F7…45-0-cib.jpg");
        // A zero-width space and a tab are all this name holds. Once they are removed nothing is
        // left, and the photo's number stands in for the name.
        QTest::newRow("nothing shown but controls") << "https://img.cn/a/%E2%80%8B%09" << QStringLiteral("第 3 张");
        QTest::newRow("no file name") << "https://img.cn/a/" << QStringLiteral("第 3 张");
        QTest::newRow("data URL") << "data:image/png;base64,AAAA" << QStringLiteral("第 3 张");
    }
    void collectedPhotoName()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        // The second argument counts from 0 while the name shown counts from 1, so index 2 gives
        // the third photo.
        QCOMPARE(CollectedImages::photoName(source, 2), name);
    }

    void collectedPhotosAndSkuPictures()
    {
        QJsonArray many;
        // Thirty pictures are more than either list takes, so both limits come into play.
        for (int i = 0; i < 30; ++i)
            many.append(QStringLiteral("http://p/%1").arg(i));
        const QJsonObject product{
            {"imageUrl", "//main"},
            {"images", QJsonArray{"http://a", "HTTP://caps", "rel/path", "", QJsonObject{{"img", "data:x"}}}},
            {"detailImages", QJsonArray{"http://a", "http://d"}},
            {"itemImages", many},
        };
        QCOMPARE(CollectedImages::photoSources(product),
                 (QStringList{"https://main", "http://a", "data:x", "http://d", "http://p/0", "http://p/1",
                              "http://p/2", "http://p/3", "http://p/4", "http://p/5", "http://p/6", "http://p/7"}));
        // Without "skuImages" the item pictures serve, the first 24.
        const QStringList sku = CollectedImages::skuSources(product);
        QCOMPARE(sku.size(), 24);
        QCOMPARE(sku.last(), QStringLiteral("http://p/23"));

        QJsonObject withSku = product;
        withSku.insert(QStringLiteral("skuImages"), QJsonArray());
        // An empty list that is present counts as an answer: the item pictures step in only when
        // the key is missing.
        QVERIFY(CollectedImages::skuSources(withSku).isEmpty());
        // The repeated entry appears once, after // has become https, and a scheme such as ftp is
        // left out.
        withSku.insert(QStringLiteral("skuImages"), QJsonArray{"//s", "//s", "ftp://x"});
        QCOMPARE(CollectedImages::skuSources(withSku), QStringList{"https://s"});

        // A usable data URL is the main photo; one that names nothing gives way to the link.
        QCOMPARE(CollectedImages::photoSources({{"imageDataUrl", "data:m"}, {"imageUrl", "http://u"}}),
                 QStringList{"data:m"});
        QCOMPARE(CollectedImages::photoSources({{"imageDataUrl", QJsonValue::Null}, {"imageUrl", "http://u"}}),
                 QStringList{"http://u"});
        // A text where a list is expected is ignored and not taken as a single picture.
        QVERIFY(CollectedImages::photoSources({{"images", "http://not-a-list"}}).isEmpty());
    }

    void cycleLinkGroup()
    {
        GroupScripts scripts(groupsAB, groupC);
        PromptEngine engine(scripts.path());
        WorkbenchModel model(Fixture::session());
        model.usePromptEngine(engine);
        QCOMPARE(model.visualGroups().size(), 3);

        // The example product matches nothing: the first press picks the second group.
        QCOMPARE(model.matchedGroupKey(), QString());
        QCOMPARE(model.visualGroupName(), QString());
        // The view gives an invalid variant when no group is matched, so QML can tell the lack of
        // a palette from an empty one.
        QVERIFY(!model.visualGroupPaletteView().isValid());
        QStringList picked;
        // Without a match the position counts as the first, a, so the presses go to b, then c,
        // then wrap round to a.
        for (int press = 0; press < 3; ++press) {
            model.cycleLinkGroup();
            picked << model.product()->linkGroup() + QLatin1Char('/') + model.toast();
        }
        QCOMPARE(picked,
                 (QStringList{QStringLiteral("b/本链接视觉组已切换：Bee"), QStringLiteral("c/本链接视觉组已切换：Sea"),
                              QStringLiteral("a/本链接视觉组已切换：Alpha")}));
        QCOMPARE(model.visualGroupPalette()->swatchHexes(), (QStringList{"#111111", "#222222", "#333333", "#444444"}));

        // A key the scripts no longer have counts as the first position.
        model.product()->setLinkGroup(QStringLiteral("gone"));
        model.cycleLinkGroup();
        QCOMPARE(model.product()->linkGroup(), QStringLiteral("b"));

        // With the preset off the card's values are empty, but cycling still works.
        model.toggleDomesticPreset();
        QCOMPARE(model.visualGroupName(), QString());
        QVERIFY(!model.visualGroupPalette());
        // The chosen key survived the switch: the step goes on from b to c.
        model.cycleLinkGroup();
        QCOMPARE(model.product()->linkGroup(), QStringLiteral("c"));

        // An engine that is not ready has no groups: nothing happens.
        PromptEngine broken(QString{});
        model.usePromptEngine(broken);
        // The toast is emptied first so that the last check can tell a silent press from a
        // leftover message.
        model.setToast(QString());
        model.cycleLinkGroup();
        QCOMPARE(model.product()->linkGroup(), QStringLiteral("c"));
        QCOMPARE(model.toast(), QString());
    }

    // An expected null extension marks a source that must be refused. An empty byte array alone
    // would not do, because an empty body is accepted.
    void rawImageBytes_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("extension");
        QTest::newRow("png") << "data:image/png;base64,aGk=" << QByteArray("hi") << "png";
        QTest::newRow("webp") << "data:image/webp;base64,aGk=" << QByteArray("hi") << "webp";
        QTest::newRow("jpeg") << "data:image/jpeg;base64,aGk=" << QByteArray("hi") << "jpg";
        // PNG and WebP keep their own extensions; GIF gets jpg just as JPEG does, although its
        // bytes are passed on unchanged.
        QTest::newRow("gif") << "data:image/gif;base64,aGk=" << QByteArray("hi") << "jpg";
        QTest::newRow("empty body") << "data:image/png;base64," << QByteArray("") << "png";
        QTest::newRow("link") << "https://x/y.png" << QByteArray() << QString();
        QTest::newRow("no comma") << "data:image/png;base64" << QByteArray() << QString();
        // Decoding is strict: a blank, a trailing line break or missing padding refuses the whole
        // source, where a lenient decoder would skip them and return bytes.
        QTest::newRow("blank in body") << "data:image/png;base64,aG k=" << QByteArray() << QString();
        QTest::newRow("line break") << "data:image/png;base64,aGk=\n" << QByteArray() << QString();
        QTest::newRow("unpadded") << "data:image/png;base64,aGk" << QByteArray() << QString();
        // The wide G resembles an ASCII letter but is not in the Base64 alphabet, so the text has
        // to be checked before or while it is narrowed to bytes.
        QTest::newRow("wide letter") << "data:image/png;base64,aＧk=" << QByteArray() << QString();
    }

    void rawImageBytes()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, extension);
        const std::optional<RawImage> raw = RawImage::fromSource(source);
        // This has to pass before the optional is opened. For refused rows the test ends here in
        // effect, and their byte column is not compared.
        QCOMPARE(raw.has_value(), !extension.isNull());
        if (raw) {
            QCOMPARE(raw->bytes, bytes);
            QCOMPARE(raw->extension, extension);
        }
    }

    void rawImagePicture()
    {
        const QString source = TestPictures::dataUrl(TestPictures::pngBytes(3, 2));
        QCOMPARE(sourcePicture(source).size(), QSize(3, 2));
        QVERIFY(sourcePicture(QStringLiteral("https://x/y.png")).isNull());
        // The Base64 is valid and decodes to "hi", which is no PNG, so the failure comes from
        // reading the picture and not from the data URL.
        QVERIFY(sourcePicture(QStringLiteral("data:image/png;base64,aGk=")).isNull());
    }

    // The page reads fields, lists, maps and records straight from the model.
    void qmlReadsTheModel()
    {
        GroupScripts scripts(groupsAB, groupC);
        PromptEngine prompts(scripts.path());
        WorkbenchModel model(Fixture::session());
        model.usePromptEngine(prompts);
        // The title makes the matcher choose group B, which supplies the last two parts of the
        // summary, Bee and its base colour.
        model.product()->setTitle(QStringLiteral("bee"));
        // The row is left without a link on purpose of the last check: opening it then ends with a
        // message instead of a collection.
        ProductRow row;
        row.offerId = QStringLiteral("o1");
        row.title = QStringLiteral("围栏");
        model.productList()->reset({row});
        model.mainImages()->setGenQueue(
            {GenQueueItem(0, QStringLiteral("主图①"), QStringLiteral("s"), QStringLiteral("done"))});
        model.product()->setGenerated({{3, image(QStringLiteral("data:three"))}});
        // Given as 3 and 1, the indexes reach QML as a sorted list, which the summary joins to
        // "1+3".
        model.product()->setNewShots({3, 1});
        model.mainImages()->setGenHistory(
            {GenBatch(QStringLiteral("10:00"), {QStringLiteral("i1"), QStringLiteral("i2")})});

        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The summary is a binding over many properties, so it also tests their signals: after a
        // change on the C++ side it must evaluate itself again. Importing Mavelo lets the property
        // have the model's real type.
        component.setData(R"QML(
import QtQml
import Mavelo
QtObject {
    required property WorkbenchModel m
    property string summary: [m.productList.count, m.productList.at(0).title, m.mainImages.genQueue[0].status,
        m.mainImages.shots.length, m.mainImages.shots[4].sub, (m.product.generated["3"] || {}).src, m.product.newShots.join("+"),
        m.mainImages.genHistory[0].images[1], m.platforms[3].cross, m.mainImages.keepOptions[2].key, m.poster.posterStyles.length,
        m.detail.detailModules[0].title, m.mainImages.curShot.label, m.toast === "", m.visualGroupName,
        m.visualGroupPalette.swatchHexes[0]].join("|")
    function open() { m.loadProduct(m.productList.at(0)) }
}
)QML",
                          QUrl(QStringLiteral("qrc:/test.qml")));
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"m", QVariant::fromValue(&model)}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("summary").toString(),
                 QStringLiteral(
                     "1|围栏|done|5|白底确认图|data:three|1+3|i2|true|compose|4|首屏海报|主图①|true|Bee|#AA0000"));
        model.setToast(QStringLiteral("hi"));
        AnsweringQuestions questions(true); // the switch clears the generated image
        model.setPlatform(QStringLiteral("tiktok"));
        // Only the start is compared, up to the fifth shot of the new set; the parts after it
        // changed with the cleared images and the toast.
        QVERIFY(object->property("summary").toString().startsWith(QStringLiteral("1|围栏|done|9|使用场景|")));

        // A row of the list goes back to the model as it is.
        QVERIFY(QMetaObject::invokeMethod(object.get(), "open"));
        // The row travelled through JavaScript and back into loadProduct with its fields intact.
        // The product becomes the current one even though it has no link to collect from.
        QCOMPARE(model.currentOfferId(), QStringLiteral("o1"));
        QCOMPARE(model.toast(), QStringLiteral("该商品没有链接，无法采集"));
    }
};

// The generated moc code included below defines the meta-object of a class that lives in this
// source file, so the include must stay after the class.
MAVELO_TEST_MAIN(TestWorkbenchModel)
#include "tst_workbenchmodel.moc"
