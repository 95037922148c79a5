#include "AnsweringDialogs.h"
#include "PageSession.h"
#include "PanelFixture.h"
#include "PromptScriptFolder.h"
#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "workbench/model/WorkbenchModel.h"

#include "prompt/PromptEngine.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWheelEvent>

// The page's own sections of the tools' columns offscreen over a model set
// directly (the shop's visual group, the ways a product comes in, the video
// column's product list), and what holds across the tools' panels: a field
// shown by several tools shows one value, outlines as drawn, the line under
// another product's pictures, generate buttons that cannot act. Each tool's
// own panels are tested beside it (tests/workbench/<tool>/tst_<tool>panels).
namespace {

QStringList colourNames(const QList<QQuickItem *> &swatches)
{
    QList<QQuickItem *> sorted = swatches;
    std::sort(sorted.begin(), sorted.end(), [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
    QStringList names;
    for (QQuickItem *swatch : sorted)
        names << swatch->property("color").value<QColor>().name(QColor::HexRgb).toUpper();
    return names;
}

// The scrolling area an item lies in: the nearest Flickable above it.
QQuickItem *scrollingArea(QQuickItem *item)
{
    QQuickItem *up = item ? item->parentItem() : nullptr;
    while (up && !up->inherits("QQuickFlickable"))
        up = up->parentItem();
    return up;
}

// One notch of a mouse wheel at `at` of the view, turned towards the user
// (down the page).
void wheelDown(QQuickWidget &view, QPointF at)
{
    QWheelEvent turn(at, view.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // Stamped as the window system stamps input: a flick reads the time
    // between turns.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    turn.setTimestamp(quint64(clock.elapsed()) + 1000);
    QCoreApplication::sendEvent(&view, &turn);
}

// Waits until neither area moves any more (a wheel notch glides).
bool cameToRest(const QList<QQuickItem *> &areas)
{
    return QTest::qWaitFor([&] {
        for (QQuickItem *area : areas)
            if (area->property("moving").toBool())
                return false;
        return true;
    });
}

} // namespace

class TestPagePanels : public PanelTest
{
    Q_OBJECT

public:
    TestPagePanels() : PanelTest([] { return std::make_unique<WorkbenchModel>(Fixture::session()); }) { }

private:
    WorkbenchModel &m() { return model<WorkbenchModel>(); }

private slots:
    void visualGroupCard()
    {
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
        QCOMPARE(first->mapToItem(host.item(QStringLiteral("mainSettingsStack")), QPointF()).y(), 0.0);
    }

    void paletteSwatchesAndLine_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("swatches");
        QTest::addColumn<QString>("line");
        QTest::newRow("four codes") << "base: '#F5EFE6', main: '#1F6FEB', accent: '#E85D2A', text: '#222222'"
                                    << QStringList{"#F5EFE6", "#1F6FEB", "#E85D2A", "#222222"}
                                    << "底色 #F5EFE6 · 主色 #1F6FEB · 辅助 #E85D2A · 文字 #222222";
        QTest::newRow("words around, two codes")
            << "base: '奶油白 #f5efe6 或 #ffffff', main: '', accent: '', text: ''" << QStringList{"#F5EFE6"}
            << "底色 奶油白 #f5efe6 或 #ffffff · 主色  · 辅助  · 文字 ";
        QTest::newRow("no code") << "base: '暖米色', main: '#123456', accent: '', text: ''"
                                 << QStringList{"#EDE6DB", "#123456"} << "底色 暖米色 · 主色 #123456 · 辅助  · 文字 ";
        QTest::newRow("all empty") << "base: '', main: '', accent: '', text: ''" << QStringList{}
                                   << "底色  · 主色  · 辅助  · 文字 ";
        QTest::newRow("same colour twice")
            << "base: '#ABCDEF', main: '#ABCDEF', accent: '', text: ''" << QStringList{"#ABCDEF", "#ABCDEF"}
            << "底色 #ABCDEF · 主色 #ABCDEF · 辅助  · 文字 ";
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
        QCOMPARE(colourNames(host.items(QStringLiteral("swatch"))), swatches);
        QCOMPARE(host.text(QStringLiteral("paletteLine")), line);
    }

    // Outlines as wide as drawn in the design (1.2 and 1.5, not rounded to 1)
    // and the rounded corners of the sheet-import row.
    void outlineWidthsAndCorners_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<qreal>("outline"); // 0: no outline, only the corner
        QTest::newRow("upload") << "PageMainRight"
                                << "uploadButton" << 1.2;
        QTest::newRow("generate all") << "PageMainRight"
                                      << "generateAllButton" << 1.2;
        QTest::newRow("detail plan") << "DetailRight"
                                     << "planButton" << 1.2;
        QTest::newRow("video batch") << "VideoRight"
                                     << "videoBatchButton" << 1.5;
        QTest::newRow("sheet import") << "PageMainRight"
                                      << "importSheetButton" << 0.0;
        QTest::newRow("product count") << "PageMainRight"
                                       << "productCountButton" << 0.0;
    }
    void outlineWidthsAndCorners()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(qreal, outline);
        m().productList()->reset({ProductRow(), ProductRow()});
        QVERIFY(host.show(panel, m(), {330, 1400}));
        const QRect area = host.sceneRect(button).toAlignedRect();
        const QImage picture = host.view()->grabFramebuffer();
        host.grab(QStringLiteral("outline-") + button);
        const QRgb outside = picture.pixel(area.left() - 2, area.center().y());
        if (outline > 0) {
            // Across the left edge at mid-height: how much of the brand colour
            // the pixels hold, summed, is the outline's width.
            const qreal white = qGreen(outside);
            qreal width = 0;
            for (int x = area.left() - 2; x < area.left() + 5; ++x)
                width += (white - qGreen(picture.pixel(x, area.center().y()))) / (white - 83.0);
            QVERIFY2(qAbs(width - outline) < 0.12, qPrintable(QString::number(width)));
        } else {
            // The corner pixel shows the column's background: the corner is rounded.
            QCOMPARE(QColor(picture.pixel(area.topLeft())).name(), QColor(outside).name());
            QVERIFY(QColor(picture.pixel(area.center())).name() != QColor(outside).name());
        }
    }

    void busyButtonsOfCollectAndRewrite()
    {
        QVERIFY(host.show(QStringLiteral("PageMainRight"), m(), {330, 900}));
        QCOMPARE(host.text(QStringLiteral("collectButton")), QStringLiteral("采集"));
        QVERIFY(host.enabled(QStringLiteral("collectButton")));
        QVERIFY(!hasVisibleSpinner(host.item(QStringLiteral("collectButton"))));
        m().setCollecting(true);
        m().copy()->setCopyBusy(true);
        host.settle();
        QCOMPARE(host.text(QStringLiteral("collectButton")), QStringLiteral("采集中"));
        QVERIFY(!host.enabled(QStringLiteral("collectButton")));
        QVERIFY(hasVisibleSpinner(host.item(QStringLiteral("collectButton"))));
        QCOMPARE(host.text(QStringLiteral("rewriteButton")), QStringLiteral("改写中…"));
        QVERIFY(!host.enabled(QStringLiteral("rewriteButton")));
        QVERIFY(host.item(QStringLiteral("searchTitleField"))->property("input").value<QQuickItem *>()->isEnabled());

        QVERIFY(!host.shown(QStringLiteral("productCountButton")));
        m().productList()->reset({ProductRow()});
        host.click(QStringLiteral("productCountButton"));
        QCOMPARE(host.text(QStringLiteral("productCountButton")), QStringLiteral("选品表 1 个"));
        QVERIFY(m().productListOpen());
    }

    void sharedTextsAreTwoWayInEveryTool_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("property");
        QTest::newRow("main, search title") << "PageMainRight"
                                            << "searchTitleField"
                                            << "productName";
        QTest::newRow("main, title") << "PageMainRight"
                                     << "mainTitleField"
                                     << "title";
        QTest::newRow("copy, search title") << "CopyRight"
                                            << "copySearchTitleField"
                                            << "productName";
        QTest::newRow("copy, subtitle") << "CopyRight"
                                        << "copySubtitleField"
                                        << "subtitle";
        QTest::newRow("poster, title") << "PosterRight"
                                       << "posterTitleField"
                                       << "title";
        QTest::newRow("poster, subtitle") << "PosterRight"
                                          << "posterSubtitleField"
                                          << "subtitle";
    }

    void sharedTextsAreTwoWayInEveryTool()
    {
        QFETCH(QString, panel);
        QFETCH(QString, field);
        QFETCH(QString, property);
        const QByteArray name = property.toLatin1();
        QVERIFY(host.show(panel, m(), {330, 900}));
        auto *input = host.item(field)->property("input").value<QQuickItem *>();
        QVERIFY(input);

        // Every key reaches the model at once.
        m().product()->setProperty(name, QStringLiteral("ab"));
        host.settle();
        QCOMPARE(input->property("text").toString(), QStringLiteral("ab"));
        host.type(input, QStringLiteral("c"));
        QCOMPARE(m().product()->property(name).toString(), QStringLiteral("abc"));
        host.type(input, QStringLiteral("d"));
        QCOMPARE(m().product()->property(name).toString(), QStringLiteral("abcd"));

        // A change made elsewhere (another tool, a reply) shows at once, even after typing.
        m().product()->setProperty(name, QStringLiteral("新"));
        QCOMPARE(input->property("text").toString(), QStringLiteral("新"));
    }

    // Pictures (and the latest video) that stay when another product is
    // opened say under them whose they are, in one line; back on their
    // product, the line goes.
    void picturesOfAnotherProductSayWhose_data()
    {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("right"); // the right column shown beside it, if any
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shows"); // what the line is under
        QTest::newRow("SKU pictures") << "SkuCenter"
                                      << ""
                                      << "skuFrom"
                                      << "skuCanvas";
        QTest::newRow("collected detail images") << "DetailCenter"
                                                 << ""
                                                 << "detailFrom"
                                                 << "detailCanvas";
        QTest::newRow("detail results") << "DetailCenter"
                                        << ""
                                        << "detailFrom"
                                        << "detailCanvas";
        QTest::newRow("detail plan") << "DetailCenter"
                                     << "DetailRight"
                                     << "detailPlanFrom"
                                     << "planLines";
        QTest::newRow("latest video") << "PageVideoCenter"
                                      << ""
                                      << "videoResultFrom"
                                      << "latestVideoFrame";
    }
    void picturesOfAnotherProductSayWhose()
    {
        QFETCH(QString, centre);
        QFETCH(QString, right);
        QFETCH(QString, line);
        QFETCH(QString, shows);
        const QString name = QStringLiteral("儿童宽檐遮阳帽 夏季防晒可折叠 户外出游亲子款");
        m().productList()->reset({ProductRow{QStringLiteral("A"), QStringLiteral("甲")},
                                  ProductRow{QStringLiteral("B"), QStringLiteral("乙")}});
        m().loadProduct(m().productList()->at(0));
        m().product()->setProductName(name);
        m().sku()->takeCollected({pictureSource(QColor(200, 60, 60)), pictureSource(QColor(60, 120, 200))}, {});
        m().detail()->takeCollected({pictureSource(QColor(120, 160, 200), {300, 400})});
        if (QTest::currentDataTag() == QLatin1String("detail results")) {
            m().detail()->setDetailViewMode(QStringLiteral("result"));
            m().detail()->setDetailGen({DetailTile(QStringLiteral("detailHero"), QStringLiteral("首屏海报"),
                                                   pictureSource(QColor(230, 140, 90), {300, 400}))});
        }
        if (QTest::currentDataTag() == QLatin1String("detail plan"))
            m().detail()->setDetailPlan({{QStringLiteral("detailHero"), QStringLiteral("首屏：宽檐遮阳一眼可见")}});
        if (QTest::currentDataTag() == QLatin1String("latest video"))
            m().video()->setVideoResultUrl(QStringLiteral("http://127.0.0.1:9/made.mp4"));
        QVERIFY(host.showTool(centre, right, m(), {800, 700}));
        QVERIFY(!host.shown(line));

        m().loadProduct(m().productList()->at(1));
        host.settle();
        QVERIFY(host.shown(line));
        QCOMPARE(host.text(line), QStringLiteral("来自「") + name + QStringLiteral("」"));
        // Under the pictures (the plan: its lines), whole or cut with an ellipsis within the column.
        const QRectF bar = host.sceneRect(line);
        QVERIFY(bar.top() >= host.sceneRect(shows).bottom());
        QVERIFY(bar.right() <= 800 && bar.left() >= 0);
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
        QTest::newRow("sku white image") << "SkuCenter"
                                         << "SkuRight"
                                         << "skuGenerateButton";
        QTest::newRow("product video") << "PageVideoCenter"
                                       << "VideoRight"
                                       << "videoGenerateButton";
    }
    void disabledGenerateButtonsLookDisabled()
    {
        QFETCH(QString, centre);
        QFETCH(QString, right);
        QFETCH(QString, button);
        const QString picture = pictureSource(Qt::darkRed);
        m().sku()->setSkuList({picture});
        m().sku()->selectSku(picture);
        m().product()->setUploaded({picture});
        QVERIFY(host.showTool(centre, right, m(), {1000, 760}));
        QVERIFY(host.enabled(button));
        const QRect area = host.sceneRect(button).toAlignedRect();
        const QImage enabledLook = host.view()->grabFramebuffer().copy(area);
        host.grab(button + QStringLiteral("-enabled"));

        m().sku()->setSkuSelected(QString());
        m().sku()->setSkuList({});
        m().product()->setUploaded({});
        host.settle();
        QVERIFY(!host.enabled(button));
        host.grab(button + QStringLiteral("-disabled"));
        const QImage disabledLook = host.view()->grabFramebuffer().copy(host.sceneRect(button).toAlignedRect());
        // The label's fill is no longer the brand colour at full strength.
        const QColor centreEnabled = enabledLook.pixelColor(6, area.height() / 2);
        const QColor centreDisabled = disabledLook.pixelColor(6, area.height() / 2);
        QCOMPARE(centreEnabled.name(), QColor(240, 83, 27).name());
        QVERIFY2(centreDisabled.name() != centreEnabled.name(), qPrintable(centreDisabled.name()));
        QVERIFY(centreDisabled.lightness() > centreEnabled.lightness());
    }

    // Every visible part of a control in a tool's right column takes its
    // click: a button that the column's foot cuts, only its top rows
    // showing, is pressed by a click on its lowest visible pixels.
    void buttonCutByTheColumnFootTakesItsClick_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::newRow("sku") << "SkuRight"
                             << "skuGenerateButton";
        QTest::newRow("detail") << "DetailRight"
                                << "planButton";
        QTest::newRow("poster") << "PosterRight"
                                << "posterGenerateButton";
        QTest::newRow("copy: English copy") << "CopyRight"
                                            << "copyEnCopyButton";
        QTest::newRow("copy: export") << "CopyRight"
                                      << "copyExportButton";
        QTest::newRow("video") << "VideoRight"
                               << "videoBatchButton";
        QTest::newRow("video, centre column") << "PageVideoCenter"
                                              << "ownVideoCopy";
    }
    void buttonCutByTheColumnFootTakesItsClick()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        Fixture::signOut();
        AnsweringDialogs dialogs;
        RecordingDesktop desktop;
        const QString picture = pictureSource(Qt::darkRed);
        m().sku()->setSkuList({picture});
        m().sku()->selectSku(picture);
        m().copy()->setCopyEnText(QStringLiteral("Hat"));
        m().productList()->reset({ProductRow()});
        m().product()->setProductVideoUrl(QStringLiteral("http://127.0.0.1:9/v.mp4"));
        QVERIFY(host.show(panel, m(), {330, 1600}));
        QQuickItem *pressed = host.item(button);
        QVERIFY(pressed && pressed->isVisible() && pressed->isEnabled());
        const QRectF whole = host.sceneRect(button);
        // The column ends 4 rows into the button.
        host.view()->resize(host.view()->width(), int(whole.top()) + 4);
        host.settle();
        const QRectF cut = host.sceneRect(button);
        const int foot = host.view()->height();
        QVERIFY(cut.top() <= foot - 3 && cut.bottom() > foot);
        host.grab(QStringLiteral("foot-") + button);
        QSignalSpy clicked(pressed, SIGNAL(clicked()));
        QTest::mouseClick(host.view(), Qt::LeftButton, {}, QPoint(int(cut.center().x()), foot - 1));
        QCOMPARE(clicked.count(), 1);
    }

    // The wheel scrolls a right column wherever the pointer is, over a text
    // box too, unless the box has text of its own to scroll that way: a box
    // whose points fit passes every turn to the column; one whose points do
    // not scrolls them to their end first, then the column moves on.
    void wheelOverTheCopyPoints_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("boxScrolls");
        QTest::newRow("points that fit") << 2 << false;
        QTest::newRow("more points than the box shows") << 14 << true;
    }
    void wheelOverTheCopyPoints()
    {
        QFETCH(int, points);
        QFETCH(bool, boxScrolls);
        QStringList lines;
        for (int i = 1; i <= points; ++i)
            lines << QStringLiteral("卖点 %1").arg(i);
        m().product()->setPointsText(lines.join(u'\n'));
        m().copy()->setCopyEnText(QStringLiteral("Hat"));
        QVERIFY(host.show(QStringLiteral("CopyRight"), m(), {330, 580}));
        QQuickItem *area = host.item(QStringLiteral("copyPointsEditorArea"));
        QQuickItem *box = scrollingArea(area);
        auto *column = host.item(QStringLiteral("panelCentre"))->property("item").value<QQuickItem *>();
        column = column ? column->property("contentItem").value<QQuickItem *>() : nullptr;
        QVERIFY(box && column && box != column);
        QVERIFY(column->property("contentHeight").toReal() > column->height());
        QCOMPARE(box->property("contentHeight").toReal() > box->height(), boxScrolls);
        // Over the box, and wholly inside the column's view.
        const QPointF over = host.sceneRect(QStringLiteral("copyPointsEditor")).center();
        QVERIFY(over.y() < host.view()->height() - 20);

        // Turn by turn: the box's text moves first, as far as it goes; the
        // column only once the box has nothing more to show.
        bool boxAtEndBeforeColumnMoved = true;
        int turns = 0;
        while (column->property("contentY").toReal() == 0 && turns < 40) {
            const bool boxAtEnd = box->property("atYEnd").toBool();
            wheelDown(*host.view(), over);
            ++turns;
            QVERIFY(cameToRest({box, column}));
            if (column->property("contentY").toReal() > 0)
                boxAtEndBeforeColumnMoved = boxAtEnd;
        }
        host.grab(QStringLiteral("wheel-points-") + QString::number(points));
        QVERIFY2(column->property("contentY").toReal() > 0, "the column did not move");
        QVERIFY(boxAtEndBeforeColumnMoved);
        QCOMPARE(box->property("contentY").toReal() > 0, boxScrolls);
        if (!boxScrolls)
            QCOMPARE(turns, 1);
    }

    // The video column asks the page for the product list's sheet.
    void videoColumnOpensTheProductList()
    {
        QVERIFY(host.show(QStringLiteral("PageVideoCenter"), m(), {700, 900}));
        QCOMPARE(host.text(QStringLiteral("videoListButton")), QStringLiteral("导入选品表"));
        m().productList()->reset({ProductRow()});
        host.settle();
        QCOMPARE(host.text(QStringLiteral("videoListButton")), QStringLiteral("切换商品"));
        QVERIFY(!m().productListOpen());
        host.click(QStringLiteral("videoListButton"));
        QVERIFY(m().productListOpen());
    }
};

MAVELO_TEST_MAIN(TestPagePanels)
#include "tst_pagepanels.moc"
