/*
 * Shows the detail page's panels offscreen and compares the items they build with the state put
 * into the model. Each test fills the detail tool first, then shows the panel through the host,
 * then looks items up by name and reads their size, text or enabled state. Input goes the other
 * way: a typed line or a clicked mode is checked in the model. No generating run is started, so
 * tiles, plan and queue are exactly what the test set.
 */
#include "PageSession.h"
#include "PanelFixture.h"
#include "TestSupport.h"
#include "ToolFixture.h"
#include <functional>

// The detail page's panels offscreen over a model set directly: the product's
// own detail images, the tiles and the plan's lines, the queue's statuses.
class TestDetailPanels : public PanelTest
{
    Q_OBJECT

public:
    // The base class gets a factory instead of a model and m() casts what it holds back to
    // ToolFixture, so the type made here and the type named there must stay the same.
    TestDetailPanels() : PanelTest([] { return std::make_unique<ToolFixture>(Fixture::session()); }) { }

private:
    ToolFixture &m() { return model<ToolFixture>(); }

private slots:
    // The product's own detail images: each drawn once, at the width it is
    // shown and the height its aspect gives, and nothing larger is painted
    // for them (no hidden item that measures them at 30,000 high).
    void detailSourceImagesCostWhatTheyShow()
    {
        QStringList sources;
        // Eleven squares in hues 30 degrees apart, so no two sources are equal, and one picture
        // three times as wide as high to tell a height taken from the aspect from a fixed one.
        for (int i = 0; i < 11; ++i)
            sources << pictureSource(QColor::fromHsv(i * 30, 160, 200), {64, 64});
        sources << pictureSource(Qt::darkGreen, {600, 200});
        m().detail()->setSourceDetailImages(sources);
        m().detail()->setDetailViewMode(QStringLiteral("material"));
        QVERIFY(host.showTool(QStringLiteral("DetailCenter"), QString(), m(), {800, 700}));
        const QList<QQuickItem *> images = host.items(QStringLiteral("detailSourceImage"));
        QCOMPARE(images.size(), 12);
        // At a width of 300 a 64 × 64 picture is 300 high and the 600 × 200 one is 100 high. The
        // size may settle only after the picture has loaded, hence the wait.
        for (QQuickItem *image : images)
            QTRY_COMPARE(image->size(), image == images.last() ? QSizeF(300, 100) : QSizeF(300, 300));
        // Collects the pictures at every depth below an item, visible or not. It is a
        // std::function because the lambda calls itself by name.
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
            QCOMPARE(drawn.size(), 1);
            QCOMPARE(drawn.first()->size(), image->size());
        }
        // Searches the whole canvas, not just the twelve images, to find an oversized picture kept
        // elsewhere. The tallest shown is 300, so 400 leaves some room.
        for (QQuickItem *picture : picturesUnder(host.item(QStringLiteral("detailCanvas"))))
            QVERIFY2(picture->height() <= 400, qPrintable(QDebug::toString(picture->size())));
    }

    void detailTilesAndPlanLines()
    {
        m().detail()->setDetailGen({DetailTile(QStringLiteral("detailHero"), QStringLiteral("首屏海报"),
                                               pictureSource(Qt::darkGreen, {300, 400})),
                                    DetailTile(QStringLiteral("detailSelling"), QStringLiteral("卖点图"),
                                               pictureSource(Qt::darkYellow, {300, 400}))});
        // The plan and the tiles overlap only in detailHero: a planned module need not have a
        // tile, and detailSelling has a tile but an empty plan line.
        m().detail()->setDetailPlan({{QStringLiteral("detailHero"), QStringLiteral("主视觉")},
                                     {QStringLiteral("detailScene"), QStringLiteral("客厅")}});
        QVERIFY(host.showTool(QStringLiteral("DetailCenter"), QStringLiteral("DetailRight"), m(), {1000, 900}));
        QCOMPARE(host.text(QStringLiteral("detailCount")), QStringLiteral("2/5 段"));
        QCOMPARE(host.items(QStringLiteral("detailTile")).size(), 2);
        QVERIFY(host.shown(QStringLiteral("detailMode")));
        // Tiles alone do not enable the export; no long image has been set here.
        QVERIFY(!host.enabled(QStringLiteral("detailExportButton")));

        auto *selling = host.item(QStringLiteral("planLine:detailSelling"));
        QCOMPARE(selling->property("text").toString(), QString());
        host.type(selling, QStringLiteral("A"));
        // Typing adds the missing key and leaves the two lines that were there untouched.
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
        // "odd" is no status the panel knows; it has to appear as it is instead of leaving the row
        // blank.
        const QStringList statuses{"pending", "running", "done", "failed", "stopped", "odd"};
        QList<DetailQueueItem> queue;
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
};

MAVELO_TEST_MAIN(TestDetailPanels)
#include "tst_detailpanels.moc"
