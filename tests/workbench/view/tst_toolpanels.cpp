/*
 * Checks the seller workbench's side columns, centre areas and filmstrip as a user would meet
 * them. A test sets state on the model through m(), has the host load a panel by name at a fixed
 * window size, then looks items up by object name and compares text, visibility, enabled state,
 * geometry or pixels. Clicks and keys go the other way, from the host's window through the
 * controls back into the model, where the result is read again. Model and host live in one bench
 * that is set up and torn down around each test, so nothing carries over between them. After a
 * model change most tests call settle() before reading the view; where they don't, the immediate
 * update is the thing being tested.
 */
#include "AnsweringDialogs.h"
#include "PageSession.h"
#include "PanelFixture.h"
#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "workbench/model/WorkbenchModel.h"

#include "prompt/PromptEngine.h"

#include <QFile>
#include <functional>
#include <QTemporaryDir>

// The workbench's tool panels offscreen over a model set directly: what each
// shows in the states that matter, what its controls write or call, and that
// a field shown by several tools shows one value. With MAVELO_GRAB_DIR set,
// every tool is also saved filled as a PNG to look at.
namespace {

// Prompt scripts whose shop preset has the given visual groups.
class GroupScripts
{
public:
    // Writes both scripts as soon as the object exists, so path() can be handed straight to a
    // PromptEngine. The tests declare this object before the engine, and locals are destroyed in
    // reverse order, so the folder outlives the engine that was given it.
    explicit GroupScripts(const QString &groups)
    {
        // The argument is spliced in as raw JavaScript: one or more object literals separated by
        // commas, with strings in single quotes. The default group has a name of its own, so a
        // card that fell back to it would read "Zed" and not match a group under test.
        write(QStringLiteral("prompt-templates.js"),
              QStringLiteral("var MaveloPromptTemplates = { shopPresets: [ { key: 'lunebo', visualGroups: [ %1 ],"
                             " defaultGroup: { key: 'z', name: 'Zed', base: '#000000' } } ] };")
                  .arg(groups));
        write(QStringLiteral("prompt-engine.js"), QStringLiteral(R"JS(
var MaveloPromptEngine = { version: '1',
  resolveHierarchy: function() { return { productSubject: 'x' }; },
  buildPrompt: function() { return 'p'; },
  matchShopGroup: function(preset, text) { return text.indexOf('bee') >= 0 ? preset.visualGroups[0] : null; } };
)JS"));
    }
    // Valid as long as this object lives, because QTemporaryDir deletes the folder when it is
    // destroyed.
    QString path() const { return m_dir.path(); }

private:
    // A failed open is recorded as a failure of the running test, because QVERIFY reports to
    // QtTest from helpers as well as from test slots.
    void write(const QString &name, const QString &content)
    {
        // The file object is local, so its destructor flushes and closes it. The script is
        // complete on disk when this method returns.
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    // Members are constructed before the constructor body runs, so the folder already exists at
    // the first write().
    QTemporaryDir m_dir;
};

// Gives the swatch colours from left to right as upper-case #RRGGBB. The list of found items
// promises no screen order, so a copy is sorted by x first. QColor::name() returns lower case,
// hence the conversion: a swatch of #f5efe6 comes out as "#F5EFE6", the form the expected lists
// use.
QStringList colourNames(const QList<QQuickItem *> &swatches)
{
    QList<QQuickItem *> sorted = swatches;
    // Comparing x directly is enough as long as the swatches share one parent, because x is
    // relative to the parent item.
    std::sort(sorted.begin(), sorted.end(), [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
    QStringList names;
    for (QQuickItem *swatch : sorted)
        names << swatch->property("color").value<QColor>().name(QColor::HexRgb).toUpper();
    return names;
}

// Searches the button's visual children depth first and stops at the first busy indicator that is
// visible. The type is matched by its C++ class name, so no private Qt Quick header is needed.
// isVisible() also takes hidden ancestors into account, so an indicator inside a hidden container
// does not count.
bool hasVisibleSpinner(QQuickItem *button)
{
    for (QQuickItem *child : button->childItems())
        if ((child->inherits("QQuickBusyIndicator") && child->isVisible()) || hasVisibleSpinner(child))
            return true;
    return false;
}

// The first item of that name inside `from`.
QQuickItem *child(QQuickItem *from, const QString &name)
{
    // Needed where repeated rows or cells hold items with the same object name: the caller finds
    // its row first and searches inside it. Gives null when the row has no such item.
    const QList<QQuickItem *> found = PanelHost::itemsUnder(from, name);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// Slots come in pairs where a test has a table: name_data() fills the rows, and QtTest runs name()
// once per row with init() and cleanup() around it. The rows can thus change the model freely
// without affecting one another.
class TestToolPanels : public QObject
{
    Q_OBJECT

private:
    PanelBench<WorkbenchModel> bench;
    // An alias into the bench. It must stay declared after bench, since members are initialised in
    // the order they are declared.
    PanelHost &host = bench.host;

    // Looks the model up on each call, because init() puts a new one in the bench for each test
    // and table row. A reference kept from an earlier test would point at a model that is gone.
    WorkbenchModel &m() { return *bench.model; }

private slots:
    // QtTest calls this before each test slot and again before each table row, so a row starts
    // from a fresh model on the fixture's session.
    void init() { bench.init(std::make_unique<WorkbenchModel>(Fixture::session())); }
    void cleanup() { bench.cleanup(); }

    // ---- Main-image settings ----

    void visualGroupCard()
    {
        // Two groups are the least that lets the cycle button move on to something: the card
        // starts at "b", found by the match, and one click takes it to "c".
        GroupScripts scripts(QStringLiteral("{ key: 'b', name: 'Bee', base: '#AA0000' },"
                                            "{ key: 'c', name: 'Sea', base: '#0000CC' }"));
        PromptEngine prompts(scripts.path());
        m().usePromptEngine(prompts);
        m().product()->setProductName(QStringLiteral("bee box"));
        QVERIFY(host.show(QStringLiteral("PageMainRight"), m(), {330, 900}));

        // Preset on, group found from the texts: its name and the automatic badge.
        QVERIFY(host.shown(QStringLiteral("visualGroupCard")));
        QCOMPARE(host.text(QStringLiteral("visualGroupName")), QStringLiteral("Bee"));
        QVERIFY(host.shown(QStringLiteral("visualGroupAutoBadge")));

        // "换一组" makes the choice manual: the badge goes and the toast says so.
        host.click(QStringLiteral("cycleGroupButton"));
        QCOMPARE(m().product()->linkGroup(), QStringLiteral("c"));
        QCOMPARE(host.text(QStringLiteral("visualGroupName")), QStringLiteral("Sea"));
        QVERIFY(!host.shown(QStringLiteral("visualGroupAutoBadge")));
        QVERIFY(m().toast().startsWith(QStringLiteral("本链接视觉组已切换：")));

        // Preset off: the stack begins with "商品素材".
        m().setShopPreset(QString());
        host.settle();
        QVERIFY(!host.shown(QStringLiteral("visualGroupCard")));
        QQuickItem *first = host.item(QStringLiteral("materialTitle"));
        QVERIFY(first->isVisible());
        QCOMPARE(first->property("text").toString(), QStringLiteral("商品素材"));
        // The title's own origin, mapped into the stack, must be at y 0. This shows that the
        // hidden group card takes no height and leaves no spacing above the materials section.
        QCOMPARE(first->mapToItem(host.item(QStringLiteral("mainSettingsStack")), QPointF()).y(), 0.0);
    }

    // The group column is the part of a JavaScript object that follows its key and name. Swatches
    // lists the colours expected from left to right, and line is the text under them, which
    // repeats the four values as they were written.
    void paletteSwatchesAndLine_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("swatches");
        QTest::addColumn<QString>("line");
        QTest::newRow("four codes") << "base: '#F5EFE6', main: '#1F6FEB', accent: '#E85D2A', text: '#222222'"
                                    << QStringList{"#F5EFE6", "#1F6FEB", "#E85D2A", "#222222"}
                                    << "底色 #F5EFE6 · 主色 #1F6FEB · 辅助 #E85D2A · 文字 #222222";
        // Of two codes in one value the first is used, so "#f5efe6 或 #ffffff" gives a single
        // swatch, #F5EFE6. Empty roles give no swatch, but their labels stay in the line with
        // nothing after them.
        QTest::newRow("words around, two codes") << "base: '奶油白 #f5efe6 或 #ffffff', main: '', accent: '', text: ''"
                                                 << QStringList{"#F5EFE6"}
                                                 << "底色 奶油白 #f5efe6 或 #ffffff · 主色  · 辅助  · 文字 ";
        // A base that is described in words without a code still gets a swatch, in the stock
        // colour #EDE6DB. The next row shows the limit of this: an empty base gets none.
        QTest::newRow("no code") << "base: '暖米色', main: '#123456', accent: '', text: ''"
                                 << QStringList{"#EDE6DB", "#123456"} << "底色 暖米色 · 主色 #123456 · 辅助  · 文字 ";
        QTest::newRow("all empty") << "base: '', main: '', accent: '', text: ''" << QStringList{}
                                   << "底色  · 主色  · 辅助  · 文字 ";
        // Swatches stand for roles, not for distinct colours, so equal values are not merged.
        QTest::newRow("same colour twice") << "base: '#ABCDEF', main: '#ABCDEF', accent: '', text: ''"
                                           << QStringList{"#ABCDEF", "#ABCDEF"} << "底色 #ABCDEF · 主色 #ABCDEF · 辅助  · 文字 ";
    }

    void paletteSwatchesAndLine()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, swatches);
        QFETCH(QString, line);
        GroupScripts scripts(QStringLiteral("{ key: 'g', name: 'G', %1 }").arg(group));
        PromptEngine prompts(scripts.path());
        m().usePromptEngine(prompts);
        m().product()->setLinkGroup(QStringLiteral("g"));
        QVERIFY(host.show(QStringLiteral("PageMainRight"), m(), {330, 900}));
        QVERIFY(host.shown(QStringLiteral("swatchRow")));
        // The order matters in this comparison: colourNames() returns the swatches as they lie on
        // screen, and the table lists them as base, main, accent, text.
        QCOMPARE(colourNames(host.items(QStringLiteral("swatch"))), swatches);
        QCOMPARE(host.text(QStringLiteral("paletteLine")), line);
    }

    // The slider moves in fractions while the model stores whole percent. The rows sit on both
    // sides of each limit to pin two rules: the fraction is cut off, not rounded, and the word
    // follows the stored number.
    void strengthSlider_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("word");
        QTest::newRow("72.9") << 72.9 << 72 << "稳健还原";
        QTest::newRow("left end") << 0.0 << 0 << "大幅再创作";
        QTest::newRow("right end") << 100.0 << 100 << "高度还原";
        // Just under a limit: 79.99 is stored as 79 and keeps the word of the 55 to 79 range.
        // Rounding would store 80 and move it to the next word.
        QTest::newRow("79.99") << 79.99 << 79 << "稳健还原";
        QTest::newRow("80") << 80.0 << 80 << "高度还原";
        QTest::newRow("55") << 55.0 << 55 << "稳健还原";
        // The same at the limit of 55: 54.99 becomes 54 and reads "中等自由", the word for 35 to 54.
        QTest::newRow("54.99") << 54.99 << 54 << "中等自由";
        QTest::newRow("35") << 35.0 << 35 << "中等自由";
        QTest::newRow("34.99") << 34.99 << 34 << "大幅再创作";
    }

    void strengthSlider()
    {
        QFETCH(double, position);
        QFETCH(int, stored);
        QFETCH(QString, word);
        QVERIFY(host.show(QStringLiteral("PageMainRight"), m(), {330, 900}));
        QQuickItem *slider = host.item(QStringLiteral("strengthSlider"));
        // Setting the value from code does not count as a user's move, and Qt Quick's Slider emits
        // moved() just for those. The signal is therefore raised by hand on the next line, after
        // the value, so that its handler reads the new position.
        QVERIFY(slider->setProperty("value", position));
        QVERIFY(QMetaObject::invokeMethod(slider, "moved"));
        // Read without settling first: the handler writes to the model while the signal is being
        // emitted. The labels further down are read after settle().
        QCOMPARE(m().mainImages()->refStrength(), stored);
        host.settle();
        QCOMPARE(host.text(QStringLiteral("strengthValue")), QString::number(stored) + QLatin1Char('%'));
        QCOMPARE(host.text(QStringLiteral("strengthWord")), word);
    }

    // The number on the button depends on both platform and preset: TikTok makes 9 shots, the
    // other rows make 6 with the preset off, and pdd with "lunebo" makes 5.
    void shotCountAndTikTokSwitch_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("tikTokSwitch");
        QTest::newRow("tiktok") << "tiktok" << "lunebo" << "一键生成 9 张" << true;
        QTest::newRow("pdd, preset on") << "pdd" << "lunebo" << "一键生成 5 张" << false;
        QTest::newRow("pdd, preset off") << "pdd" << "" << "一键生成 6 张" << false;
        QTest::newRow("taobao, preset off") << "taobao" << "" << "一键生成 6 张" << false;
    }

    void shotCountAndTikTokSwitch()
    {
        QFETCH(QString, platform);
        QFETCH(QString, preset);
        QFETCH(QString, label);
        QFETCH(bool, tikTokSwitch);
        // Turned on for all rows, including those that hide the switch. The last check then shows
        // that hiding the switch on another platform does not clear the stored choice.
        m().mainImages()->setTkUGC(true);
        QVERIFY(host.show(QStringLiteral("PageMainRight"), m(), {330, 900}));
        // Platform and preset change after the panel is on screen, so the label and the switch
        // have to follow a live change and not just start out right.
        m().setPlatform(platform);
        m().setShopPreset(preset);
        host.settle();
        QCOMPARE(host.text(QStringLiteral("generateAllButton")), label);
        QCOMPARE(host.shown(QStringLiteral("tkUGCSwitch")), tikTokSwitch);
        QVERIFY(m().mainImages()->tkUGC());
    }

    // Outlines as wide as drawn in the design (1.2 and 1.5, not rounded to 1)
    // and the rounded corners of the sheet-import row.
    void outlineWidthsAndCorners_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<qreal>("outline"); // 0: no outline, only the corner
        QTest::newRow("upload") << "PageMainRight" << "uploadButton" << 1.2;
        QTest::newRow("generate all") << "PageMainRight" << "generateAllButton" << 1.2;
        QTest::newRow("detail plan") << "DetailRight" << "planButton" << 1.2;
        QTest::newRow("video batch") << "VideoRight" << "videoBatchButton" << 1.5;
        // Zero sends this row and the next to the second branch of the test, which looks at the
        // corner and measures no outline.
        QTest::newRow("sheet import") << "PageMainRight" << "importSheetButton" << 0.0;
        QTest::newRow("product count") << "PageMainRight" << "productCountButton" << 0.0;
    }
    void outlineWidthsAndCorners()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(qreal, outline);
        // The product count button is hidden while the list is empty, so its row needs products in
        // the list to have something to measure.
        m().productList()->reset({ProductRow(), ProductRow()});
        QVERIFY(host.show(panel, m(), {330, 1400}));
        // Scene coordinates are used below as pixel positions in the grabbed picture. That holds
        // at a device pixel ratio of 1; with another scale the samples would land elsewhere.
        const QRect area = host.sceneRect(button).toAlignedRect();
        const QImage picture = host.view()->grabFramebuffer();
        host.grab(QStringLiteral("outline-") + button);
        // Two pixels left of the button, at mid-height: the colour of the column behind it, used
        // as the reference in both branches.
        const QRgb outside = picture.pixel(area.left() - 2, area.center().y());
        if (outline > 0) {
            // Across the left edge at mid-height: how much of the brand colour
            // the pixels hold, summed, is the outline's width.
            const qreal white = qGreen(outside);
            // Adds up coverage over seven pixel columns, from two outside the edge to four inside
            // it. 83 is the green value of the brand colour. On a white column a full brand pixel
            // counts (255 - 83) / 172 = 1, and one covered to a fifth has green 221 and counts
            // about 0.2, so a 1.2 outline sums to about 1.2. This needs the button's fill to match
            // the column, or the fill would be counted as outline.
            qreal width = 0;
            for (int x = area.left() - 2; x < area.left() + 5; ++x)
                width += (white - qGreen(picture.pixel(x, area.center().y()))) / (white - 83.0);
            // The tolerance has to stay under 0.2. Otherwise a 1.2 outline that was rounded to 1
            // would pass.
            QVERIFY2(qAbs(width - outline) < 0.12, qPrintable(QString::number(width)));
        } else {
            // The corner pixel shows the column's background: the corner is rounded.
            QCOMPARE(QColor(picture.pixel(area.topLeft())).name(), QColor(outside).name());
            // The corner check alone would also pass if nothing were drawn, so the middle of the
            // button must differ from the column.
            QVERIFY(QColor(picture.pixel(area.center())).name() != QColor(outside).name());
        }
    }

    // A run in progress locks the two generate buttons while export and the link field stay
    // usable. The export button is then clicked during the run, because being enabled does not
    // prove that it acts.
    void generatingLocksGenerateButtonsOnly()
    {
        // Must exist before the click. It counts the dialogs that are asked for, and the count is
        // read at the end.
        AnsweringDialogs dialogs;
        QVERIFY(host.show(QStringLiteral("PageMainRight"), m(), {330, 900}));
        QCOMPARE(host.text(QStringLiteral("generateOneButton")), QStringLiteral("生成当前主图"));
        m().runs()->setGenerating(true);
        host.settle();
        QCOMPARE(host.text(QStringLiteral("generateOneButton")), QStringLiteral("生成中…"));
        QVERIFY(!host.enabled(QStringLiteral("generateOneButton")));
        QVERIFY(!host.enabled(QStringLiteral("generateAllButton")));
        QVERIFY(host.enabled(QStringLiteral("exportPackageButton")));
        QVERIFY(host.enabled(QStringLiteral("linkField")));

        host.click(QStringLiteral("exportPackageButton"));
        // With no generated picture the export stops at a message, before any question of where to
        // save. That is why the dialog count stays 0.
        QCOMPARE(m().toast(), QStringLiteral("还没有已生成的主图，先生成再导出"));
        QCOMPARE(dialogs.asked(), 0);
    }

    // Two busy flags are set together, one for collecting and one for the copy rewrite, and each
    // must show on its own button. The title field has to stay editable meanwhile.
    void busyButtonsOfCollectAndRewrite()
    {
        QVERIFY(host.show(QStringLiteral("PageMainRight"), m(), {330, 900}));
        QCOMPARE(host.text(QStringLiteral("collectButton")), QStringLiteral("采集"));
        QVERIFY(host.enabled(QStringLiteral("collectButton")));
        // Checked while idle as well, so that the later positive check shows the spinner appearing
        // with the flag and not merely being there.
        QVERIFY(!hasVisibleSpinner(host.item(QStringLiteral("collectButton"))));
        m().setCollecting(true);
        m().copy()->setCopyBusy(true);
        host.settle();
        QCOMPARE(host.text(QStringLiteral("collectButton")), QStringLiteral("采集中"));
        QVERIFY(!host.enabled(QStringLiteral("collectButton")));
        QVERIFY(hasVisibleSpinner(host.item(QStringLiteral("collectButton"))));
        QCOMPARE(host.text(QStringLiteral("rewriteButton")), QStringLiteral("改写中…"));
        QVERIFY(!host.enabled(QStringLiteral("rewriteButton")));
        // The named item is a wrapper; its "input" property holds the text control that takes
        // focus and keys. The control's own enabled state is what decides whether one can type.
        QVERIFY(host.item(QStringLiteral("searchTitleField"))->property("input").value<QQuickItem *>()->isEnabled());

        QVERIFY(!host.shown(QStringLiteral("productCountButton")));
        // One row is enough to bring up the count button, whose label gives the number of
        // products. Clicking it sets the flag that opens the list.
        m().productList()->reset({ProductRow()});
        host.click(QStringLiteral("productCountButton"));
        QCOMPARE(host.text(QStringLiteral("productCountButton")), QStringLiteral("选品表 1 个"));
        QVERIFY(m().productListOpen());
    }

    // The property column names a property of the product object. Several rows name the same one
    // from different tools, which is how one value behind several fields is covered.
    void sharedTextsAreTwoWayInEveryTool_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("property");
        QTest::newRow("main, search title") << "PageMainRight" << "searchTitleField" << "productName";
        QTest::newRow("main, title") << "PageMainRight" << "mainTitleField" << "title";
        QTest::newRow("copy, search title") << "CopyRight" << "copySearchTitleField" << "productName";
        QTest::newRow("copy, subtitle") << "CopyRight" << "copySubtitleField" << "subtitle";
        QTest::newRow("poster, title") << "PosterRight" << "posterTitleField" << "title";
        QTest::newRow("poster, subtitle") << "PosterRight" << "posterSubtitleField" << "subtitle";
    }

    void sharedTextsAreTwoWayInEveryTool()
    {
        QFETCH(QString, panel);
        QFETCH(QString, field);
        QFETCH(QString, property);
        // setProperty() and property() take the name as a C string, so the table's QString is
        // converted once here.
        const QByteArray name = property.toLatin1();
        QVERIFY(host.show(panel, m(), {330, 900}));
        auto *input = host.item(field)->property("input").value<QQuickItem *>();
        // Ends the test here if the wrapper has no input control, before the pointer is used
        // below.
        QVERIFY(input);

        // Every key reaches the model at once.
        m().product()->setProperty(name, QStringLiteral("ab"));
        host.settle();
        QCOMPARE(input->property("text").toString(), QStringLiteral("ab"));
        // Typing adds to the end of what is there: "ab" and "c" give "abc". Two keys are sent one
        // by one, with the model read after each, so a field that waited for Enter or for losing
        // focus would fail.
        host.type(input, QStringLiteral("c"));
        QCOMPARE(m().product()->property(name).toString(), QStringLiteral("abc"));
        host.type(input, QStringLiteral("d"));
        QCOMPARE(m().product()->property(name).toString(), QStringLiteral("abcd"));

        // A change made elsewhere (another tool, a reply) shows at once, even after typing.
        m().product()->setProperty(name, QStringLiteral("新"));
        // There is no settle() before this line, so the field has to take the new value while the
        // setter runs.
        QCOMPARE(input->property("text").toString(), QStringLiteral("新"));
    }

    // The multi-line counterpart of the shared text test. Return must become a line break in the
    // stored text and not finish the editing.
    void pointsEditorWritesEveryKey()
    {
        QVERIFY(host.show(QStringLiteral("PageMainRight"), m(), {330, 900}));
        auto *area = host.item(QStringLiteral("pointsEditorArea"));
        m().product()->setPointsText(QStringLiteral("一"));
        host.settle();
        // An empty string adds no characters. The keys after it are sent to the window, which
        // passes them to the item that has focus.
        host.type(area, QString());
        QTest::keyClick(host.view(), Qt::Key_Return);
        QTest::keyClicks(host.view(), QStringLiteral("2"));
        // The starting "一", the line break from Return, then "2".
        QCOMPARE(m().product()->pointsText(), QStringLiteral("一\n2"));
        m().product()->setPointsText(QStringLiteral("三"));
        QCOMPARE(area->property("text").toString(), QStringLiteral("三"));
    }

    // ---- Filmstrip ----

    void filmstripStripOnTikTok()
    {
        // The platform is set before the strip is shown. Tiles count from 0, so nine shots mean
        // that filmTile8 exists and filmTile9 does not.
        m().setPlatform(QStringLiteral("tiktok"));
        // The key is the shot's index. Shot 1 alone has a result, which is what makes the clicks
        // on tiles 1 and 4 below end in different canvas modes.
        m().product()->setGenerated({{1, GenImage(pictureSource(Qt::darkCyan))}});
        // Shot 20 has no tile, so of the two entries just one badge may appear.
        m().product()->setNewShots({1, 20});
        QVERIFY(host.show(QStringLiteral("Filmstrip"), m(), {900, 160}));
        QCOMPARE(host.items(QStringLiteral("filmTile8")).size(), 1);
        QVERIFY(PanelHost::itemsUnder(host.root(), QStringLiteral("filmTile9")).isEmpty());
        QCOMPARE(host.text(QStringLiteral("filmHint")), QStringLiteral("9 张 · TikTok 跨境套图 · 首图白底"));
        QCOMPARE(host.items(QStringLiteral("newBadge")).size(), 1);

        // A tile with a result shows it; one without shows the material.
        host.click(QStringLiteral("filmTile1"));
        QCOMPARE(m().product()->activeShot(), 1);
        QCOMPARE(m().product()->canvasMode(), QStringLiteral("result"));
        host.click(QStringLiteral("filmTile4"));
        QCOMPARE(m().product()->activeShot(), 4);
        QCOMPARE(m().product()->canvasMode(), QStringLiteral("material"));

        // The hint belongs to the strip tab; progress shows on every tab.
        m().runs()->setGenerating(true);
        // 91.7 is shown as 91%: the fraction is cut off.
        m().runs()->setGenProgress(91.7);
        host.click(QStringLiteral("filmTabQueue"));
        QCOMPARE(m().mainImages()->filmTab(), QStringLiteral("queue"));
        QVERIFY(!host.shown(QStringLiteral("filmHint")));
        QCOMPARE(host.text(QStringLiteral("filmProgress")), QStringLiteral("生成中 91%"));
        QVERIFY(host.shown(QStringLiteral("queueHint")));
    }

    // The percentage is cut off, not rounded, so 99.9 reads 99% and "100%" stands for a run that
    // has really reached 100. The last row has a progress value but no run, and there the line
    // must be hidden.
    void filmstripProgress_data()
    {
        QTest::addColumn<bool>("generating");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("91.7") << true << 91.7 << "生成中 91%";
        QTest::newRow("99.9") << true << 99.9 << "生成中 99%";
        QTest::newRow("0") << true << 0.0 << "生成中 0%";
        QTest::newRow("100") << true << 100.0 << "生成中 100%";
        QTest::newRow("not generating") << false << 50.0 << "";
    }

    void filmstripProgress()
    {
        QFETCH(bool, generating);
        QFETCH(double, progress);
        QFETCH(QString, text);
        m().runs()->setGenerating(generating);
        m().runs()->setGenProgress(progress);
        QVERIFY(host.show(QStringLiteral("Filmstrip"), m(), {900, 160}));
        QCOMPARE(host.shown(QStringLiteral("filmProgress")), generating);
        // In the row without a run the progress line is hidden and its text is not compared, so
        // that row's empty string is just a filler.
        if (generating)
            QCOMPARE(host.text(QStringLiteral("filmProgress")), text);
        QVERIFY(host.shown(QStringLiteral("filmHint")));
    }

    // Queue and history are filled first and the strip opens on the queue tab; the history tab is
    // then reached by a click.
    void filmstripQueueAndHistory()
    {
        // The last status is one the strip has no word for. It must come through unchanged and not
        // turn into a blank or a wrong label.
        const QStringList statuses{"pending", "running", "done", "failed", "stopped", "weird"};
        QList<GenQueueItem> queue;
        for (int i = 0; i < statuses.size(); ++i)
            queue << GenQueueItem(i, QStringLiteral("主图%1").arg(i + 1), QString(), statuses.at(i));
        m().mainImages()->setGenQueue(queue);
        // Nine separate pictures, with hues from 0 to 320 in steps of 40, which stays inside the 0
        // to 359 that QColor accepts.
        QStringList nine;
        for (int i = 0; i < 9; ++i)
            nine << pictureSource(QColor::fromHsv(i * 40, 160, 200), {60, 60});
        m().mainImages()->setGenHistory({GenBatch(QStringLiteral("14:05"), nine),
                           GenBatch(QStringLiteral("14:07 主图①"), nine.mid(0, 2))});
        m().mainImages()->setFilmTab(QStringLiteral("queue"));
        QVERIFY(host.show(QStringLiteral("Filmstrip"), m(), {900, 160}));

        // Each cell contains an item named queueStatus, so the cell is found by its position first
        // and the label is looked up inside it.
        QStringList shownStatuses;
        for (int i = 0; i < statuses.size(); ++i)
            shownStatuses << child(host.item(QStringLiteral("queueCell%1").arg(i)), QStringLiteral("queueStatus"))
                                 ->property("text")
                                 .toString();
        QCOMPARE(shownStatuses, (QStringList{"待生成", "生成中", "完成", "失败", "已停止", "weird"}));
        host.grab(QStringLiteral("filmstrip-queue"));

        host.click(QStringLiteral("filmTabHistory"));
        const QList<QQuickItem *> first = PanelHost::itemsUnder(host.item(QStringLiteral("historyBatch0")), QStringLiteral("historyThumb"));
        // A batch shows five thumbnails at most here, while its caption still gives the full
        // number, 9. The second batch has two pictures and shows both.
        QCOMPARE(first.size(), 5);
        QCOMPARE(child(host.item(QStringLiteral("historyBatch0")), QStringLiteral("historyCaption"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("14:05 · 9 张"));
        QCOMPARE(PanelHost::itemsUnder(host.item(QStringLiteral("historyBatch1")), QStringLiteral("historyThumb")).size(),
                 2);
        QCOMPARE(child(host.item(QStringLiteral("historyBatch1")), QStringLiteral("historyCaption"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("14:07 主图① · 2 张"));
        host.grab(QStringLiteral("filmstrip-history"));
    }

    // ---- SKU, detail page, poster ----

    // The product's own detail images: each drawn once, at the width it is
    // shown and the height its aspect gives, and nothing larger is painted
    // for them (no hidden item that measures them at 30,000 high).
    void detailSourceImagesCostWhatTheyShow()
    {
        QStringList sources;
        for (int i = 0; i < 11; ++i)
            sources << pictureSource(QColor::fromHsv(i * 30, 160, 200), {64, 64});
        // One wide picture among eleven squares, so that a height taken from the width alone would
        // be noticed.
        sources << pictureSource(Qt::darkGreen, {600, 200});
        m().detail()->setSourceDetailImages(sources);
        m().detail()->setDetailViewMode(QStringLiteral("material"));
        QVERIFY(host.showTool(QStringLiteral("DetailCenter"), QString(), m(), {800, 700}));
        const QList<QQuickItem *> images = host.items(QStringLiteral("detailSourceImage"));
        QCOMPARE(images.size(), 12);
        // At a shown width of 300 a square picture is 300 high, and the 600 by 200 one is 300 *
        // 200 / 600 = 100. The wide source was added last, so this relies on the items coming back
        // in source order. QTRY_COMPARE waits, because the sizes may not be final straight after
        // the panel is shown.
        for (QQuickItem *image : images)
            QTRY_COMPARE(image->size(), image == images.last() ? QSizeF(300, 100) : QSizeF(300, 300));
        // A std::function and not auto, because the lambda calls itself by name. It walks the
        // visual children at all depths and does not skip hidden ones, so a picture kept invisible
        // just for measuring would be found too.
        const std::function<QList<QQuickItem *>(QQuickItem *)> picturesUnder = [&](QQuickItem *item) {
            QList<QQuickItem *> found;
            for (QQuickItem *child : item->childItems()) {
                if (child->inherits("ShotPicture"))
                    found << child;
                found << picturesUnder(child);
            }
            return found;
        };
        for (QQuickItem *image : images) {
            const QList<QQuickItem *> drawn = picturesUnder(image);
            // Exactly one picture item per source image, as large as the image's place in the
            // column.
            QCOMPARE(drawn.size(), 1);
            QCOMPARE(drawn.first()->size(), image->size());
        }
        // Looks through the whole canvas, not just inside the known images. The tallest picture
        // expected is 300, so the limit of 400 leaves some room and still catches an oversized
        // helper item.
        for (QQuickItem *picture : picturesUnder(host.item(QStringLiteral("detailCanvas"))))
            QVERIFY2(picture->height() <= 400, qPrintable(QDebug::toString(picture->size())));
    }

    // Follows the export button from no white image to one. The selection is made at the start, so
    // that the generate button is enabled and its later locks can be tested.
    void skuExportButton()
    {
        m().sku()->setSkuList({pictureSource(Qt::darkRed), pictureSource(Qt::darkBlue)});
        m().sku()->selectSku(m().sku()->skuList().first());
        QVERIFY(host.showTool(QStringLiteral("SkuCenter"), QStringLiteral("SkuRight"), m(), {1000, 760}));
        QCOMPARE(host.text(QStringLiteral("skuExportButton")), QStringLiteral("导出白底图"));
        QVERIFY(!host.enabled(QStringLiteral("skuExportButton")));
        // Being disabled has to be visible as well, so the opacity is compared along with the
        // enabled state, here and again once a result exists.
        QCOMPARE(host.item(QStringLiteral("skuExportButton"))->opacity(), 0.5);
        QVERIFY(host.enabled(QStringLiteral("skuGenerateButton")));

        // Results are keyed by the SKU's own picture source, so the key must be taken from the
        // list for the mark and the count to find it.
        m().sku()->setSkuGenerated({{m().sku()->skuList().first(), GenImage(pictureSource(Qt::white))}});
        host.settle();
        QCOMPARE(host.text(QStringLiteral("skuExportButton")), QStringLiteral("导出白底图（1 张）"));
        QVERIFY(host.enabled(QStringLiteral("skuExportButton")));
        QCOMPARE(host.item(QStringLiteral("skuExportButton"))->opacity(), 1.0);
        QCOMPARE(host.items(QStringLiteral("skuDoneMark")).size(), 1);

        // Generating anywhere locks the generate button; nothing selected does too.
        m().runs()->setGenerating(true);
        host.settle();
        QCOMPARE(host.text(QStringLiteral("skuGenerateButton")), QStringLiteral("生成中…"));
        QVERIFY(!host.enabled(QStringLiteral("skuGenerateButton")));
        // The run is ended before the selection is cleared. Otherwise the button would still be
        // locked by the run, and the check below would say nothing about the missing selection.
        m().runs()->setGenerating(false);
        m().sku()->setSkuSelected(QString());
        host.settle();
        QVERIFY(!host.enabled(QStringLiteral("skuGenerateButton")));
        QVERIFY(!host.shown(QStringLiteral("skuPreview")));
    }

    // Pictures that stay when another product is opened say under them whose
    // they are, in one line; back on their product, the line goes.
    void picturesOfAnotherProductSayWhose_data()
    {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shows"); // what the centre shows
        QTest::newRow("SKU pictures") << "SkuCenter" << "skuFrom" << "skuCanvas";
        QTest::newRow("collected detail images") << "DetailCenter" << "detailFrom" << "detailCanvas";
        // Has the same columns as the row above. The test tells the two apart by the row's name,
        // so renaming this row here means changing the comparison there too.
        QTest::newRow("detail results") << "DetailCenter" << "detailFrom" << "detailCanvas";
    }
    // Pictures are taken in while product A is open, then B is opened and A again. The line must
    // be absent, present with A's name, and absent again.
    void picturesOfAnotherProductSayWhose()
    {
        QFETCH(QString, centre);
        QFETCH(QString, line);
        QFETCH(QString, shows);
        // A long name on purpose, to put the limits on the line's width to the test.
        const QString name = QStringLiteral("儿童宽檐遮阳帽 夏季防晒可折叠 户外出游亲子款");
        m().productList()->reset({ProductRow{QStringLiteral("A"), QStringLiteral("甲")},
                                  ProductRow{QStringLiteral("B"), QStringLiteral("乙")}});
        // A has to be open and named before the pictures are taken in, because the line must later
        // give A's name while B is open.
        m().loadProduct(m().productList()->at(0));
        m().product()->setProductName(name);
        m().sku()->takeCollected({pictureSource(QColor(200, 60, 60)), pictureSource(QColor(60, 120, 200))}, {});
        m().detail()->takeCollected({pictureSource(QColor(120, 160, 200), {300, 400})});
        // Matches the table's row name. In this row the detail centre shows generated tiles in
        // result mode and not the collected images.
        if (QTest::currentDataTag() == QLatin1String("detail results")) {
            m().detail()->setDetailViewMode(QStringLiteral("result"));
            m().detail()->setDetailGen({DetailTile(QStringLiteral("detailHero"), QStringLiteral("首屏海报"),
                                                   pictureSource(QColor(230, 140, 90), {300, 400}))});
        }
        QVERIFY(host.showTool(centre, QString(), m(), {800, 700}));
        QVERIFY(!host.shown(line));

        m().loadProduct(m().productList()->at(1));
        host.settle();
        QVERIFY(host.shown(line));
        QCOMPARE(host.text(line), QStringLiteral("来自「") + name + QStringLiteral("」"));
        // Under the pictures, whole or cut with an ellipsis within the column.
        const QRectF bar = host.sceneRect(line);
        // The line starts at or below the bottom of the picture area, so it covers no picture.
        QVERIFY(bar.top() >= host.sceneRect(shows).bottom());
        // 800 is the window width given to showTool() above.
        QVERIFY(bar.right() <= 800 && bar.left() >= 0);
        // The row name becomes part of a picture name, with its spaces turned into hyphens.
        host.grab(QStringLiteral("from-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));

        m().loadProduct(m().productList()->at(0));
        host.settle();
        QVERIFY(!host.shown(line));
    }

    // A generate button that cannot act looks it: "生成白底图" with no SKU
    // selected and "一键生成本商品视频" without a first frame are drawn dimmed,
    // not as when they can be pressed.
    void disabledGenerateButtonsLookDisabled_data()
    {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("button");
        QTest::newRow("sku white image") << "SkuCenter" << "SkuRight" << "skuGenerateButton";
        QTest::newRow("product video") << "PageVideoCenter" << "VideoRight" << "videoGenerateButton";
    }
    // Grabs the same button while it can act and after its input is taken away, and compares one
    // pixel of its fill.
    void disabledGenerateButtonsLookDisabled()
    {
        QFETCH(QString, centre);
        QFETCH(QString, right);
        QFETCH(QString, button);
        // One picture serves as the selected SKU and as the uploaded main image, so the same setup
        // enables the button of either row.
        const QString picture = pictureSource(Qt::darkRed);
        m().sku()->setSkuList({picture});
        m().sku()->selectSku(picture);
        m().product()->setUploaded({picture});
        QVERIFY(host.showTool(centre, right, m(), {1000, 760}));
        QVERIFY(host.enabled(button));
        const QRect area = host.sceneRect(button).toAlignedRect();
        const QImage enabledLook = host.view()->grabFramebuffer().copy(area);
        host.grab(button + QStringLiteral("-enabled"));

        // Removes what both buttons depend on, again without asking which row is running. The
        // selection is cleared along with the list, so no SKU stays chosen.
        m().sku()->setSkuSelected(QString());
        m().sku()->setSkuList({});
        m().product()->setUploaded({});
        host.settle();
        QVERIFY(!host.enabled(button));
        host.grab(button + QStringLiteral("-disabled"));
        // The position is measured again and not reused, since other items in the column may
        // appear or go when the input disappears, such as the hint shown when there is no first
        // frame.
        const QImage disabledLook = host.view()->grabFramebuffer().copy(host.sceneRect(button).toAlignedRect());
        // The label's fill is no longer the brand colour at full strength.
        const QColor centreEnabled = enabledLook.pixelColor(6, area.height() / 2);
        // Both samples are taken 6 pixels in from the left edge at mid-height: inside the fill,
        // away from the corners. The height measured in the enabled state serves for both.
        const QColor centreDisabled = disabledLook.pixelColor(6, area.height() / 2);
        // Fixes the enabled look to the exact brand colour. Without it the next check could pass
        // although both states were drawn wrongly.
        QCOMPARE(centreEnabled.name(), QColor(240, 83, 27).name());
        QVERIFY2(centreDisabled.name() != centreEnabled.name(), qPrintable(centreDisabled.name()));
        // Dimming lets the light column show through, so the fill has to become lighter, not just
        // different.
        QVERIFY(centreDisabled.lightness() > centreEnabled.lightness());
    }

    void posterFrameFitsTheArea()
    {
        QVERIFY(host.showTool(QStringLiteral("PosterCenter"), QString(), m(), {500, 748}));
        const QRectF placeholder = host.sceneRect(QStringLiteral("posterPlaceholder"));
        // A 3:4 frame, 345 / 460 = 0.75.
        QCOMPARE(placeholder.size(), QSizeF(345, 460));
        // Centred in the part below the top 48 pixels: the window is 748 high, which leaves 700,
        // and half of that is 350. The centre is thus at x 250 and y 398.
        QCOMPARE(placeholder.center(), QPointF(250, 48 + 350));
        // 300 by 400 is 3:4 as well, so the picture fills a frame of the same size as the
        // placeholder and nothing jumps when it arrives.
        m().poster()->setPosterImage(pictureSource(Qt::darkMagenta, {300, 400}));
        host.settle();
        QVERIFY(!host.shown(QStringLiteral("posterPlaceholder")));
        QCOMPARE(host.sceneRect(QStringLiteral("posterFramed")).size(), QSizeF(345, 460));
    }

    // Tiles and plan lines overlap only in part: detailSelling has a tile but no plan line, and
    // detailScene has a plan line but no tile. Neither list may be taken as complete because of
    // the other.
    void detailTilesAndPlanLines()
    {
        m().detail()->setDetailGen({DetailTile(QStringLiteral("detailHero"), QStringLiteral("首屏海报"), pictureSource(Qt::darkGreen, {300, 400})),
                          DetailTile(QStringLiteral("detailSelling"), QStringLiteral("卖点图"), pictureSource(Qt::darkYellow, {300, 400}))});
        m().detail()->setDetailPlan({{QStringLiteral("detailHero"), QStringLiteral("主视觉")},
                           {QStringLiteral("detailScene"), QStringLiteral("客厅")}});
        QVERIFY(host.showTool(QStringLiteral("DetailCenter"), QStringLiteral("DetailRight"), m(), {1000, 900}));
        // Two tiles out of the five sections of a full detail page.
        QCOMPARE(host.text(QStringLiteral("detailCount")), QStringLiteral("2/5 段"));
        QCOMPARE(host.items(QStringLiteral("detailTile")).size(), 2);
        QVERIFY(host.shown(QStringLiteral("detailMode")));
        QVERIFY(!host.enabled(QStringLiteral("detailExportButton")));

        // The section has no entry in the plan yet, so its field starts empty.
        auto *selling = host.item(QStringLiteral("planLine:detailSelling"));
        QCOMPARE(selling->property("text").toString(), QString());
        host.type(selling, QStringLiteral("A"));
        // Typing must add the missing entry and leave the other two as they were. QMap compares by
        // key, so it does not matter that this one was added last.
        const QMap<QString, QString> expected{{QStringLiteral("detailHero"), QStringLiteral("主视觉")},
                                              {QStringLiteral("detailSelling"), QStringLiteral("A")},
                                              {QStringLiteral("detailScene"), QStringLiteral("客厅")}};
        QCOMPARE(m().detail()->detailPlan(), expected);

        // Compare mode with tiles: one curtain card per tile.
        host.click(QStringLiteral("detailMode:compare"));
        QCOMPARE(m().detail()->detailViewMode(), QStringLiteral("compare"));
        QCOMPARE(host.items(QStringLiteral("detailCompareCard")).size(), 2);
    }

    void detailQueueStatuses()
    {
        // The same status codes as the filmstrip's queue, but with wording of its own: "done"
        // reads "已完成" here and "完成" there. An unknown code is again shown as it is.
        const QStringList statuses{"pending", "running", "done", "failed", "stopped", "odd"};
        QList<DetailQueueItem> queue;
        // All rows share one key and one name on purpose or not alike: they are told apart below
        // by position alone.
        for (const QString &status : statuses)
            queue << DetailQueueItem(QStringLiteral("k"), QStringLiteral("模块"), status);
        m().detail()->setDetailQueue(queue);
        QVERIFY(host.show(QStringLiteral("DetailRight"), m(), {330, 900}));
        QStringList shown;
        for (int i = 0; i < statuses.size(); ++i)
            shown << child(host.item(QStringLiteral("detailQueueRow%1").arg(i)), QStringLiteral("detailQueueStatus"))
                         ->property("text")
                         .toString();
        QCOMPARE(shown, (QStringList{"待生成", "生成中", "已完成", "失败", "已停止", "odd"}));
    }

    // ---- Copy ----

    void copyPreviewValue_data()
    {
        // The dash replaces a name that is really empty. Spaces are kept as typed, and markup is
        // shown as characters and not rendered.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "—";
        QTest::newRow("spaces") << "   " << "   ";
        QTest::newRow("markup stays text") << "<b>x</b>" << "<b>x</b>";
    }

    void copyPreviewValue()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        m().product()->setProductName(name);
        QVERIFY(host.show(QStringLiteral("CopyCenter"), m(), {700, 700}));
        QCOMPARE(host.text(QStringLiteral("previewSearchTitle:value")), shown);
        // The format is checked besides the text, because the text property would hold the same
        // string even if the item rendered it as rich text.
        QCOMPARE(host.item(QStringLiteral("previewSearchTitle:value"))->property("textFormat").toInt(), int(Qt::PlainText));
    }

    // The box and its clipboard button appear together once there is English copy. The text has a
    // line break, a bullet and a tag, all of which must come through unchanged.
    void englishCopyBox()
    {
        QVERIFY(host.show(QStringLiteral("CopyRight"), m(), {330, 900}));
        QVERIFY(!host.shown(QStringLiteral("copyEnBox")));
        QVERIFY(!host.shown(QStringLiteral("copyEnCopyButton")));
        m().copy()->setCopyEnText(QStringLiteral("Title\n• <b>bold</b>"));
        host.settle();
        QVERIFY(host.shown(QStringLiteral("copyEnBox")));
        QVERIFY(host.shown(QStringLiteral("copyEnCopyButton")));
        QQuickItem *box = host.item(QStringLiteral("copyEnBox"));
        QCOMPARE(box->property("text").toString(), QStringLiteral("Title\n• <b>bold</b>"));
        // Read-only but selectable with the mouse, so a part of the copy can be marked without
        // being edited.
        QVERIFY(box->property("readOnly").toBool());
        QVERIFY(box->property("selectByMouse").toBool());
        QCOMPARE(box->property("textFormat").toInt(), int(Qt::PlainText));

        // Each generate button follows its own flag only.
        m().copy()->setCopyBusy(true);
        host.settle();
        QVERIFY(!host.enabled(QStringLiteral("copyGenerateButton")));
        QVERIFY(hasVisibleSpinner(host.item(QStringLiteral("copyGenerateButton"))));
        // copyBusy belongs to the Chinese copy, so the English button stays enabled and keeps its
        // idle label.
        QVERIFY(host.enabled(QStringLiteral("copyEnGenerateButton")));
        QCOMPARE(host.text(QStringLiteral("copyEnGenerateButton")), QStringLiteral("AI 生成英文"));
    }

    // Each copy button calls its own action of the copy tool: signed out, a
    // generate button asks to sign in; the clipboard button copies the
    // English copy; the export asks where to save.
    void copyButtonsCallTheTool_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<int>("dialogs");
        // The three generate rows share one message. An empty toast, an empty copied list and 0
        // dialogs mean that the action must have no such effect.
        const QString signIn = QStringLiteral("请先登录卖家账号");
        QTest::newRow("Chinese copy") << "CopyRight" << "copyGenerateButton" << signIn << QStringList() << 0;
        QTest::newRow("English copy") << "CopyRight" << "copyEnGenerateButton" << signIn << QStringList() << 0;
        QTest::newRow("main-image rewrite") << "PageMainRight" << "rewriteButton" << signIn << QStringList() << 0;
        QTest::newRow("clipboard") << "CopyRight" << "copyEnCopyButton" << "英文文案已复制" << QStringList{"Hat"} << 0;
        // The export gets as far as asking where to save, so one dialog is counted, and it leaves
        // no message.
        QTest::newRow("export") << "CopyRight" << "copyExportButton" << "" << QStringList() << 1;
    }
    void copyButtonsCallTheTool()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(QString, toast);
        QFETCH(QStringList, copied);
        QFETCH(int, dialogs);
        // Applies to all rows, so the clipboard and export rows also show that these two work
        // without an account.
        Fixture::signOut();
        AnsweringDialogs counting;
        RecordingDesktop desktop;
        // The clipboard button is hidden while there is no English copy, and this is also the text
        // its row expects to find copied.
        m().copy()->setCopyEnText(QStringLiteral("Hat"));
        QVERIFY(host.show(panel, m(), {330, 900}));
        host.click(button);
        QCOMPARE(m().toast(), toast);
        QCOMPARE(desktop.copied, copied);
        QCOMPARE(counting.asked(), dialogs);
        // A refused request must not leave a busy flag on, as that would keep the button locked.
        QVERIFY(!m().copy()->copyBusy() && !m().copy()->copyEnBusy());
    }

    // ---- Video ----

    void ownVideoSectionAndHistory()
    {
        m().product()->setProductVideoUrl(QStringLiteral("http://127.0.0.1:9/own.mp4"));
        QVERIFY(host.showTool(QStringLiteral("PageVideoCenter"), QStringLiteral("VideoRight"), m(), {1000, 900}));
        QCOMPARE(host.text(QStringLiteral("videoProductStatus")), QStringLiteral("✓ 商品自带视频，可直接用"));
        // The name is passed as the failure message, so a failed check says which of the three
        // buttons is missing.
        for (const char *name : {"ownVideoOpen", "ownVideoAdd", "ownVideoCopy"})
            QVERIFY2(host.shown(QLatin1String(name)), name);
        QVERIFY(!host.shown(QStringLiteral("videoHistoryTitle")));

        // Clicked twice on purpose: adding the same video again must leave one entry in the
        // history, and the title must count 1.
        host.click(QStringLiteral("ownVideoAdd"));
        host.click(QStringLiteral("ownVideoAdd"));
        QCOMPARE(m().video()->videoHistory().size(), 1);
        QCOMPARE(host.text(QStringLiteral("videoHistoryTitle")), QStringLiteral("已出成片（1）"));
        QVERIFY(host.shown(QStringLiteral("videoHistoryRow0")));
        QVERIFY(child(host.item(QStringLiteral("videoHistoryRow0")), QStringLiteral("videoRowSourceBadge"))
                    ->isVisible());
    }

    // Crosses the state of the video job with what both buttons and the status texts show. A job
    // of either kind disables both buttons, but the "生成中…" label and the spinner belong to the
    // single job.
    void videoButtonsFollowTheJob_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("batchLabel");
        QTest::addColumn<QString>("batchLine");
        QTest::addColumn<QString>("busyText");
        const QString idleLine = QStringLiteral("有商家自带视频的直接拉取，没有的用主图 AI 生成，串行排队。");
        const QString count = QStringLiteral("为选品表 3 个商品拉取/生成视频");
        QTest::newRow("idle") << false << false << true << "一键生成本商品视频" << false << true << count << idleLine << "";
        // Without a first frame just the single generate button is locked. The batch button stays
        // enabled, as it works on the product list and not on the open product.
        QTest::newRow("idle, no frame") << false << false << false << "一键生成本商品视频" << false << false << count
                                        << idleLine << "";
        QTest::newRow("single") << true << false << true << "生成中…" << true << false << count << idleLine << "生成中…";
        // During a batch the single button keeps its idle label without a spinner and is disabled
        // all the same. The line under the batch button reads "准备中…" here, where no progress text
        // has been set.
        QTest::newRow("batch") << false << true << true << "一键生成本商品视频" << false << false << "排队处理中…"
                               << "准备中…" << "批量出片中…";
    }

    void videoButtonsFollowTheJob()
    {
        QFETCH(bool, single);
        QFETCH(bool, batch);
        QFETCH(bool, frame);
        QFETCH(QString, label);
        QFETCH(bool, spinner);
        QFETCH(bool, enabled);
        QFETCH(QString, batchLabel);
        QFETCH(QString, batchLine);
        QFETCH(QString, busyText);
        // Three rows, because the batch label in the table says 3.
        m().productList()->reset({ProductRow(), ProductRow(), ProductRow()});
        if (frame)
            m().product()->setUploaded({pictureSource(Qt::darkCyan)});
        m().video()->setVideoGenBusy(single);
        m().video()->setBatchBusy(batch);
        QVERIFY(host.showTool(QStringLiteral("PageVideoCenter"), QStringLiteral("VideoRight"), m(), {1000, 900}));

        QQuickItem *generate = host.item(QStringLiteral("videoGenerateButton"));
        QCOMPARE(host.text(QStringLiteral("videoGenerateButton")), label);
        QCOMPARE(hasVisibleSpinner(generate), spinner);
        QCOMPARE(generate->isEnabled(), enabled);
        QCOMPARE(host.shown(QStringLiteral("videoNoFrameHint")), !frame);
        QCOMPARE(host.text(QStringLiteral("videoBatchButton")), batchLabel);
        // Worked out from the flags and not read from a column: either job locks the batch button,
        // and the missing frame does not.
        QCOMPARE(host.enabled(QStringLiteral("videoBatchButton")), !single && !batch);
        QCOMPARE(host.text(QStringLiteral("videoBatchLine")), batchLine);
        QCOMPARE(host.shown(QStringLiteral("videoStopButton")), single || batch);
        QCOMPARE(host.shown(QStringLiteral("videoBusyBar")), single || batch);
        // The busy bar is hidden when idle, so its text is compared just while a job runs.
        if (single || batch)
            QCOMPARE(host.text(QStringLiteral("videoBusyText")), busyText);
        // The hint box and the busy bar take turns: one is shown exactly when the other is not.
        QCOMPARE(host.shown(QStringLiteral("videoHintBox")), !single && !batch);
    }

    // Two entries that differ in their link: the first is a local file, the second a web address.
    // Pressing open on the first must hand nothing to the desktop.
    void historyRowOpensOnlyWebLinks()
    {
        // Records what would be opened, so the test can compare the links.
        RecordingDesktop desktop;
        m().video()->setVideoHistory({ProductVideo(QStringLiteral("file:///etc/passwd"), QString(), QStringLiteral("本地"),
                                                   QStringLiteral("file:///etc/passwd"), QStringLiteral("9:16"), QStringLiteral("14:05")),
                                      ProductVideo(QStringLiteral("https://cdn.example.com/v.mp4"), QString(), QStringLiteral("成片"),
                                                   QStringLiteral("https://cdn.example.com/v.mp4"), QStringLiteral("16:9"),
                                                   QStringLiteral("14:05"))});
        QVERIFY(host.show(QStringLiteral("PageVideoCenter"), m(), {700, 1200}));
        QCOMPARE(child(host.item(QStringLiteral("videoHistoryRow1")), QStringLiteral("videoRowDetail"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("16:9 · 14:05"));
        // Every history row has an open button of the same name, so the button is looked up inside
        // its row and clicked by position. Settling comes before the mapping, because the centre
        // must be taken from the final layout.
        auto press = [&](int row) {
            QQuickItem *button = child(host.item(QStringLiteral("videoHistoryRow%1").arg(row)), QStringLiteral("videoRowOpen"));
            host.settle();
            const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            QTest::mouseClick(host.view(), Qt::LeftButton, {}, centre.toPoint());
        };
        // The local file goes first: the record is still empty then, so an empty list afterwards
        // belongs to this press.
        press(0);
        QVERIFY(desktop.opened.isEmpty());
        press(1);
        // Comparing the whole list shows that the web link was opened once and that nothing else
        // was.
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl(QStringLiteral("https://cdn.example.com/v.mp4"))});
    }

    // The video column asks the page for the product list's sheet.
    void videoColumnOpensTheProductList()
    {
        // The list is empty at first, so the button offers an import. With one product in it, the
        // same button offers to switch.
        QVERIFY(host.show(QStringLiteral("PageVideoCenter"), m(), {700, 900}));
        QCOMPARE(host.text(QStringLiteral("videoListButton")), QStringLiteral("导入选品表"));
        m().productList()->reset({ProductRow()});
        host.settle();
        QCOMPARE(host.text(QStringLiteral("videoListButton")), QStringLiteral("切换商品"));
        // Makes sure the flag is off before the click, so that the last check shows the click
        // turning it on.
        QVERIFY(!m().productListOpen());
        host.click(QStringLiteral("videoListButton"));
        QVERIFY(m().productListOpen());
    }

    // ---- Pictures of every tool, filled ----

    void grabFilledTools()
    {
        // The pictures are the purpose here, so the test is skipped unless a folder to save them
        // in has been named.
        if (qEnvironmentVariableIsEmpty("MAVELO_GRAB_DIR"))
            QSKIP("set MAVELO_GRAB_DIR to save the pictures");
        const QStringList photos{pictureSource(QColor(214, 120, 74)), pictureSource(QColor(90, 140, 190))};
        m().product()->setUploaded(photos);
        m().productList()->reset({ProductRow(), ProductRow(), ProductRow()});
        // The first three shots have results, keyed by index; the shots marked new and the active
        // one below are among them.
        m().product()->setGenerated({{0, GenImage(photos.at(0))}, {1, GenImage(photos.at(1))}, {2, GenImage(pictureSource(Qt::white))}});
        m().product()->setNewShots({1, 2});
        m().product()->setActiveShot(1);
        m().runs()->setGenerating(true);
        m().runs()->setGenProgress(42.7);
        QVERIFY(host.showTool(QStringLiteral("MainCenter"), QStringLiteral("PageMainRight"), m(), {1100, 860}));
        host.grab(QStringLiteral("main"));
        // Turned off again because the run state is shared by the tools: the SKU picture that
        // follows would otherwise show a locked generate button.
        m().runs()->setGenerating(false);

        m().sku()->setSkuList({pictureSource(QColor(200, 60, 60)), pictureSource(QColor(60, 120, 200)), pictureSource(QColor(60, 160, 90))});
        // Data, selection and result are all keyed by the first SKU's picture source, so the same
        // card shows its name, price and finished mark.
        m().sku()->setSkuMeta({{m().sku()->skuList().first(), SkuMeta(QStringLiteral("红色 · 大号"), QStringLiteral("39.90"))}});
        m().sku()->selectSku(m().sku()->skuList().first());
        m().sku()->setSkuGenerated({{m().sku()->skuList().first(), GenImage(pictureSource(QColor(245, 245, 245)))}});
        m().sku()->setSkuViewMode(QStringLiteral("compare"));
        QVERIFY(host.showTool(QStringLiteral("SkuCenter"), QStringLiteral("SkuRight"), m(), {1100, 860}));
        host.grab(QStringLiteral("sku"));

        m().detail()->setDetailGen({DetailTile(QStringLiteral("detailHero"), QStringLiteral("首屏海报"), pictureSource(QColor(230, 140, 90), {300, 400})),
                          DetailTile(QStringLiteral("detailSelling"), QStringLiteral("卖点图"), pictureSource(QColor(120, 160, 200), {300, 400}))});
        m().detail()->setDetailPlan({{QStringLiteral("detailHero"), QStringLiteral("暖光客厅中的宝宝围栏，突出安全感")},
                           {QStringLiteral("detailSelling"), QStringLiteral("三大卖点图标化排布")}});
        // Three different statuses, so that one picture shows their different looks.
        m().detail()->setDetailQueue({DetailQueueItem(QStringLiteral("detailHero"), QStringLiteral("首屏海报"), QStringLiteral("done")),
                            DetailQueueItem(QStringLiteral("detailSelling"), QStringLiteral("卖点图"), QStringLiteral("running")),
                            DetailQueueItem(QStringLiteral("detailMaterial"), QStringLiteral("材质图"), QStringLiteral("pending"))});
        m().runs()->setGenerating(true);
        m().runs()->setGenProgress(40.7);
        QVERIFY(host.showTool(QStringLiteral("DetailCenter"), QStringLiteral("DetailRight"), m(), {1100, 860}));
        host.grab(QStringLiteral("detail"));
        m().runs()->setGenerating(false);

        m().poster()->setPosterImage(pictureSource(QColor(240, 110, 60), {300, 400}));
        QVERIFY(host.showTool(QStringLiteral("PosterCenter"), QStringLiteral("PosterRight"), m(), {1100, 860}));
        host.grab(QStringLiteral("poster"));

        m().product()->setPointsText(QStringLiteral("透气网布、加固连接\n可视陪伴"));
        m().copy()->setCopyEnText(QStringLiteral("Baby Playpen\nSafe space to play\n• Breathable mesh\n• Reinforced joints"));
        QVERIFY(host.showTool(QStringLiteral("CopyCenter"), QStringLiteral("CopyRight"), m(), {1100, 860}));
        host.grab(QStringLiteral("copy"));

        m().product()->setProductVideoUrl(QStringLiteral("http://127.0.0.1:9/own.mp4"));
        m().video()->setVideoHistory({ProductVideo(QStringLiteral("https://cdn.example.com/a.mp4"), QString(), QStringLiteral("宝宝游戏围栏 婴儿爬行护栏"),
                                                   QStringLiteral("https://cdn.example.com/a.mp4"), QStringLiteral("自带"), QStringLiteral("14:05"), true),
                                      ProductVideo(QStringLiteral("https://cdn.example.com/b.mp4"), QString(), QStringLiteral("宝宝游戏围栏 生活种草"),
                                                   QStringLiteral("https://cdn.example.com/b.mp4"), QStringLiteral("16:9"), QStringLiteral("14:07"))});
        m().video()->setVideoGenBusy(true);
        m().video()->setVideoStage(QStringLiteral("生成中（已等待 25 秒）"));
        // Taller than the other windows, to leave room for the product's own video, the running
        // job and two history rows in one picture.
        QVERIFY(host.showTool(QStringLiteral("PageVideoCenter"), QStringLiteral("VideoRight"), m(), {1100, 1300}));
        host.grab(QStringLiteral("video"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
MAVELO_TEST_MAIN(TestToolPanels)
#include "tst_toolpanels.moc"
