#include "PageSession.h"
#include "PanelFixture.h"
#include "TestSupport.h"
#include "ToolFixture.h"

// The poster's panels offscreen over a model set directly: the frame in its
// area, empty and with a poster.
class TestPosterPanels : public PanelTest
{
    Q_OBJECT

public:
    TestPosterPanels() : PanelTest([] { return std::make_unique<ToolFixture>(Fixture::session()); }) { }

private:
    ToolFixture &m() { return model<ToolFixture>(); }

private slots:
    void posterFrameFitsTheArea()
    {
        QVERIFY(host.showTool(QStringLiteral("PosterCenter"), QString(), m(), {500, 748}));
        const QRectF placeholder = host.sceneRect(QStringLiteral("posterPlaceholder"));
        QCOMPARE(placeholder.size(), QSizeF(345, 460));
        QCOMPARE(placeholder.center(), QPointF(250, 48 + 350));
        m().poster()->setPosterImage(pictureSource(Qt::darkMagenta, {300, 400}));
        host.settle();
        QVERIFY(!host.shown(QStringLiteral("posterPlaceholder")));
        QCOMPARE(host.sceneRect(QStringLiteral("posterFramed")).size(), QSizeF(345, 460));
    }
};

MAVELO_TEST_MAIN(TestPosterPanels)
#include "tst_posterpanels.moc"
