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

    // A poster made for another product than the open one says whose it is,
    // in one line under the poster; on its own product, no line.
    void posterOfAnotherProductSaysWhose()
    {
        const QString name = QStringLiteral("儿童宽檐遮阳帽 夏季防晒可折叠 户外出游亲子款 加大加厚 透气速干");
        m().setCurrentOfferId(QStringLiteral("2"));
        m().product()->setProductName(name);
        m().poster()->setPosterImage(pictureSource(Qt::darkMagenta, {300, 400}));
        QVERIFY(host.showTool(QStringLiteral("PosterCenter"), QString(), m(), {500, 748}));
        QVERIFY(!host.shown(QStringLiteral("posterFrom")));

        m().setCurrentOfferId(QStringLiteral("3"));
        m().product()->setProductName(QStringLiteral("丙"));
        host.settle();
        QVERIFY(host.shown(QStringLiteral("posterFrom")));
        QCOMPARE(host.text(QStringLiteral("posterFrom")), QStringLiteral("来自「") + name + QStringLiteral("」"));
        // Under the poster, cut with an ellipsis within the column.
        const QRectF line = host.sceneRect(QStringLiteral("posterFrom"));
        QVERIFY(line.top() >= host.sceneRect(QStringLiteral("posterCanvas")).bottom());
        QVERIFY(line.left() >= 0 && line.right() <= 500);
        QVERIFY(line.bottom() <= 748);
        host.grab(QStringLiteral("poster-from"));

        m().setCurrentOfferId(QStringLiteral("2"));
        m().product()->setProductName(name);
        host.settle();
        QVERIFY(!host.shown(QStringLiteral("posterFrom")));
    }
};

MAVELO_TEST_MAIN(TestPosterPanels)
#include "tst_posterpanels.moc"
