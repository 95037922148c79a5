#include "TestSupport.h"

#include "app/DeferredIconStyle.h"

#include <QCommonStyle>
#include <QIcon>
#include <QStyleOption>

class TestDeferredIconStyle : public QObject
{
    Q_OBJECT

private slots:
    // The deferred overflow arrows draw exactly what the base style draws,
    // in either layout direction; other icons come straight from the base.
    void iconsMatchTheBaseStyle_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("horizontal") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::LeftToRight;
        QTest::newRow("horizontal, right to left")
            << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::RightToLeft;
        QTest::newRow("vertical") << int(QStyle::SP_ToolBarVerticalExtensionButton) << Qt::LeftToRight;
        QTest::newRow("other icon") << int(QStyle::SP_DialogOkButton) << Qt::LeftToRight;
    }

    void iconsMatchTheBaseStyle()
    {
        QFETCH(int, which);
        QFETCH(Qt::LayoutDirection, direction);
        const auto standard = QStyle::StandardPixmap(which);
        QStyleOption option;
        option.direction = direction;

        DeferredIconStyle style;
        const QIcon deferred = style.standardIcon(standard, &option);
        const QIcon base = style.baseStyle()->standardIcon(standard, &option);
        QVERIFY(!deferred.isNull());
        for (const int edge : {8, 16, 32}) {
            const QImage expected = base.pixmap(edge).toImage();
            QVERIFY(!expected.isNull());
            QCOMPARE(deferred.pixmap(edge).toImage(), expected);
            // For a window on a screen of each density, whatever the densest
            // screen's (this test runs on a plain screen and on one of twice
            // the density).
            for (const qreal scale : {1.0, 2.0}) {
                const QPixmap drawn = deferred.pixmap(QSize(edge, edge), scale);
                const QPixmap fromBase = base.pixmap(QSize(edge, edge), scale);
                QCOMPARE(drawn.devicePixelRatio(), fromBase.devicePixelRatio());
                QCOMPARE(drawn.toImage(), fromBase.toImage());
            }
        }
        QCOMPARE(deferred.availableSizes(), base.availableSizes());
    }
};

MAVELO_TEST_MAIN(TestDeferredIconStyle)
#include "tst_deferrediconstyle.moc"
