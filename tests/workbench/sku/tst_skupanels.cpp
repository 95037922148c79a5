/*
 * Checks how the SKU tool's right panel shows its export and generate buttons as the model
 * changes. The test writes pictures, white images and the generating flag straight into a
 * ToolFixture and shows the panel once. After a later change it calls host.settle() before it
 * reads texts, enabled states and opacity. No image run is started.
 */
#include "PageSession.h"
#include "PanelFixture.h"
#include "TestSupport.h"
#include "ToolFixture.h"

// The SKU tool's panels offscreen over a model set directly: its buttons as
// the white images and the runs make them.
class TestSkuPanels : public PanelTest
{
    Q_OBJECT

public:
    TestSkuPanels() : PanelTest([] { return std::make_unique<ToolFixture>(Fixture::session()); }) { }

private:
    ToolFixture &m() { return model<ToolFixture>(); }

private slots:
    void skuExportButton()
    {
        // Two pictures, of which one later gets a white image: the button's number and the done
        // marks must count results, not pictures.
        m().sku()->setSkuList({pictureSource(Qt::darkRed), pictureSource(Qt::darkBlue)});
        m().sku()->selectSku(m().sku()->skuList().first());
        QVERIFY(host.showTool(QStringLiteral("SkuCenter"), QStringLiteral("SkuRight"), m(), {1000, 760}));
        QCOMPARE(host.text(QStringLiteral("skuExportButton")), QStringLiteral("导出白底图"));
        QVERIFY(!host.enabled(QStringLiteral("skuExportButton")));
        QCOMPARE(host.item(QStringLiteral("skuExportButton"))->opacity(), 0.5);
        // A picture is selected and nothing is generating, so this button is open while export
        // still waits for a result.
        QVERIFY(host.enabled(QStringLiteral("skuGenerateButton")));

        // Results are keyed by the picture's own source, so the key has to be the listed text
        // itself.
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
        m().runs()->setGenerating(false);
        m().sku()->setSkuSelected(QString());
        host.settle();
        QVERIFY(!host.enabled(QStringLiteral("skuGenerateButton")));
        // The preview has nothing to show without a selection and goes too.
        QVERIFY(!host.shown(QStringLiteral("skuPreview")));
    }
};

MAVELO_TEST_MAIN(TestSkuPanels)
#include "tst_skupanels.moc"
