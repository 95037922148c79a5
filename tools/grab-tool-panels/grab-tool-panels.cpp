// Saves every tool of the workbench filled, as the page lays it out, to PNGs
// to look at: <MAVELO_GRAB_DIR>/panels-<tool>.png. Not a test (CTest does not
// run it); it stands on the tests' panel host and is built with them:
//
//   cmake --build build/test --target grab-tool-panels
//   MAVELO_GRAB_DIR=/tmp/grabs QT_QPA_PLATFORM=offscreen build/test/tools/grab-tool-panels/grab-tool-panels
#include "PageSession.h"
#include "PanelFixture.h"
#include "TestSupport.h"
#include "workbench/model/WorkbenchModel.h"

// One model is filled step by step and grabbed after each step, so state set for one tool is still
// there for the next. The order of the blocks therefore matters: a flag that should not show in
// later pictures has to be cleared after its grab.
class GrabToolPanels : public PanelTest
{
    Q_OBJECT

public:
    GrabToolPanels() : PanelTest([] { return std::make_unique<WorkbenchModel>(Fixture::session()); }) { }

private:
    WorkbenchModel &m() { return model<WorkbenchModel>(); }

private slots:
    void initTestCase()
    {
        // Qt Test runs this slot first and skips the others when it fails, so nothing is laid out
        // without a folder to save to.
        if (qEnvironmentVariableIsEmpty("MAVELO_GRAB_DIR"))
            QFAIL("set MAVELO_GRAB_DIR to the folder for the pictures");
    }

    // A failed QVERIFY returns from the slot at once: pictures grabbed before it remain, those
    // after it are not made.
    void grabFilledTools()
    {
        const QStringList photos{pictureSource(QColor(214, 120, 74)), pictureSource(QColor(90, 140, 190))};
        m().product()->setUploaded(photos);
        m().productList()->reset({ProductRow(), ProductRow(), ProductRow()});
        // Three shots in different states: 0 is generated but not new, 1 is new and active, 2 is
        // new and not active. Shots 0 and 1 reuse the uploaded photos as their results.
        m().product()->setGenerated(
            {{0, GenImage(photos.at(0))}, {1, GenImage(photos.at(1))}, {2, GenImage(pictureSource(Qt::white))}});
        m().product()->setNewShots({1, 2});
        m().product()->setActiveShot(1);
        m().runs()->setGenerating(true);
        // A fraction, so the picture shows what the page makes of a progress that is not a whole
        // number.
        m().runs()->setGenProgress(42.7);
        QVERIFY(host.showTool(QStringLiteral("MainCenter"), QStringLiteral("PageMainRight"), m(), {1100, 860}));
        host.grab(QStringLiteral("main"));
        // The runs state is shared by the tools; left on, it would carry over into the SKU
        // picture.
        m().runs()->setGenerating(false);

        m().sku()->setSkuList({pictureSource(QColor(200, 60, 60)), pictureSource(QColor(60, 120, 200)),
                               pictureSource(QColor(60, 160, 90))});
        // Details and results are keyed by the picture's source string, so the key is read back
        // from the list instead of being made again. Only the first of the three SKUs gets
        // details, a selection and a result; the other two show the plain state.
        m().sku()->setSkuMeta(
            {{m().sku()->skuList().first(), SkuMeta(QStringLiteral("红色 · 大号"), QStringLiteral("39.90"))}});
        m().sku()->selectSku(m().sku()->skuList().first());
        m().sku()->setSkuGenerated({{m().sku()->skuList().first(), GenImage(pictureSource(QColor(245, 245, 245)))}});
        m().sku()->setSkuViewMode(QStringLiteral("compare"));
        QVERIFY(host.showTool(QStringLiteral("SkuCenter"), QStringLiteral("SkuRight"), m(), {1100, 860}));
        host.grab(QStringLiteral("sku"));

        // Tiles, plan and queue are tied together by the same keys. The third queue entry,
        // detailMaterial, has neither tile nor plan, while detailSelling has a tile and is running
        // again.
        m().detail()->setDetailGen({DetailTile(QStringLiteral("detailHero"), QStringLiteral("首屏海报"),
                                               pictureSource(QColor(230, 140, 90), {300, 400})),
                                    DetailTile(QStringLiteral("detailSelling"), QStringLiteral("卖点图"),
                                               pictureSource(QColor(120, 160, 200), {300, 400}))});
        m().detail()->setDetailPlan({{QStringLiteral("detailHero"), QStringLiteral("暖光客厅中的宝宝围栏，突出安全感")},
                                     {QStringLiteral("detailSelling"), QStringLiteral("三大卖点图标化排布")}});
        // One entry for each of three states: done, running and pending.
        m().detail()->setDetailQueue(
            {DetailQueueItem(QStringLiteral("detailHero"), QStringLiteral("首屏海报"), QStringLiteral("done")),
             DetailQueueItem(QStringLiteral("detailSelling"), QStringLiteral("卖点图"), QStringLiteral("running")),
             DetailQueueItem(QStringLiteral("detailMaterial"), QStringLiteral("材质图"), QStringLiteral("pending"))});
        // Switched on again after the SKU picture, and off once this one is grabbed, so that the
        // poster and the copy are shown at rest.
        m().runs()->setGenerating(true);
        m().runs()->setGenProgress(40.7);
        QVERIFY(host.showTool(QStringLiteral("DetailCenter"), QStringLiteral("DetailRight"), m(), {1100, 860}));
        host.grab(QStringLiteral("detail"));
        m().runs()->setGenerating(false);

        m().poster()->setPosterImage(pictureSource(QColor(240, 110, 60), {300, 400}));
        QVERIFY(host.showTool(QStringLiteral("PosterCenter"), QStringLiteral("PosterRight"), m(), {1100, 860}));
        host.grab(QStringLiteral("poster"));

        // The first line holds two points joined by a list comma and the second line one, so both
        // ways of separating points occur.
        m().product()->setPointsText(QStringLiteral("透气网布、加固连接\n可视陪伴"));
        m().copy()->setCopyEnText(
            QStringLiteral("Baby Playpen\nSafe space to play\n• Breathable mesh\n• Reinforced joints"));
        QVERIFY(host.showTool(QStringLiteral("CopyCenter"), QStringLiteral("CopyRight"), m(), {1100, 860}));
        host.grab(QStringLiteral("copy"));

        // Another product opened: the poster and the English copy stay, and
        // say whose they are.
        m().setCurrentOfferId(QStringLiteral("another"));
        m().product()->setProductName(QStringLiteral("儿童宽檐遮阳帽 夏季防晒"));
        QVERIFY(host.showTool(QStringLiteral("PosterCenter"), QStringLiteral("PosterRight"), m(), {1100, 860}));
        host.grab(QStringLiteral("poster-of-another-product"));
        QVERIFY(host.showTool(QStringLiteral("CopyCenter"), QStringLiteral("CopyRight"), m(), {1100, 860}));
        host.grab(QStringLiteral("copy-of-another-product"));
        // Puts back the empty id only; the product name set for the second product is not restored
        // here.
        m().setCurrentOfferId(QString());

        m().product()->setProductVideoUrl(QStringLiteral("http://127.0.0.1:9/own.mp4"));
        // The first entry passes a final true that the second leaves at its default, so the
        // history holds one of each kind.
        m().video()->setVideoHistory(
            {ProductVideo(QStringLiteral("https://cdn.example.com/a.mp4"), QString(),
                          QStringLiteral("宝宝游戏围栏 婴儿爬行护栏"), QStringLiteral("https://cdn.example.com/a.mp4"),
                          QStringLiteral("自带"), QStringLiteral("14:05"), true),
             ProductVideo(QStringLiteral("https://cdn.example.com/b.mp4"), QString(),
                          QStringLiteral("宝宝游戏围栏 生活种草"), QStringLiteral("https://cdn.example.com/b.mp4"),
                          QStringLiteral("16:9"), QStringLiteral("14:07"))});
        // Not cleared afterwards, as this is the last picture; a tool grabbed after it would have
        // to reset it first.
        m().video()->setVideoGenBusy(true);
        m().video()->setVideoStage(QStringLiteral("生成中（已等待 25 秒）"));
        // Taller than the other pictures, 1300 instead of 860, at the same width.
        QVERIFY(host.showTool(QStringLiteral("PageVideoCenter"), QStringLiteral("VideoRight"), m(), {1100, 1300}));
        host.grab(QStringLiteral("video"));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here, after the
// class, for its slots to be found.
MAVELO_TEST_MAIN(GrabToolPanels)
#include "grab-tool-panels.moc"
