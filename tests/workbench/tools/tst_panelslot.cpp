#include "PageSession.h"
#include "TestSupport.h"
#include "ToolFixture.h"
#include "workbench/tools/PanelSlot.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>

#include <memory>

namespace {

// Parts that publish the runs and the table of tools and name no tool: a
// tool the page publishes under no name of its own is found in its table.
class TableOnly : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ImageRuns *runs READ runs CONSTANT)
    Q_PROPERTY(QList<ToolRow> tools READ tools CONSTANT)

public:
    explicit TableOnly(const ToolFixture &fixture) : m_fixture(fixture) { }
    ImageRuns *runs() const { return m_fixture.runs(); }
    const QList<ToolRow> &tools() const { return m_fixture.tools(); }

private:
    const ToolFixture &m_fixture;
};

}

// Where a panel stands: the panel named is built and handed, of what its file
// declares, the one object of each type among the parts and the tools.
class TestPanelSlot : public QObject
{
    Q_OBJECT

    QQmlEngine engine;
    std::unique_ptr<ToolFixture> fixture;
    std::unique_ptr<PanelSlot> slot;

    // A slot of 600 × 400 over `parts`, as a view makes one.
    bool makeSlot(QObject &parts)
    {
        QQmlComponent component(&engine);
        component.setData("import Mavelo\nPanelSlot { width: 600; height: 400 }", QUrl());
        slot.reset(qobject_cast<PanelSlot *>(component.create()));
        if (slot)
            slot->setParts(&parts);
        return slot != nullptr;
    }

private slots:
    void init()
    {
        TestSupport::wipeClientState();
        fixture = std::make_unique<ToolFixture>(Fixture::session());
    }
    // The panel goes before the parts it was handed.
    void cleanup()
    {
        slot.reset();
        fixture.reset();
    }

    void handsThePanelWhatItDeclares_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("declared");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("a tool and the runs")
            << "SkuCenter" << QStringList{"tool", "runs"} << QStringList{"sku", "runs"};
        QTest::newRow("the product too") << "DetailCenter" << QStringList{"tool", "runs", "product"}
                                         << QStringList{"detail", "runs", "product"};
        QTest::newRow("the product list")
            << "VideoRight" << QStringList{"tool", "productList"} << QStringList{"video", "productList"};
        QTest::newRow("no tool") << "CopyCenter" << QStringList{"product"} << QStringList{"product"};
    }
    void handsThePanelWhatItDeclares()
    {
        QFETCH(QString, panel);
        QFETCH(QStringList, declared);
        QFETCH(QStringList, parts);
        QVERIFY(makeSlot(*fixture));
        slot->setPanel(panel);
        QVERIFY(slot->item());
        for (qsizetype i = 0; i < declared.size(); ++i) {
            QObject *handed = slot->item()->property(declared.at(i).toLatin1()).value<QObject *>();
            QVERIFY2(handed, qPrintable(declared.at(i)));
            QCOMPARE(handed, fixture->property(parts.at(i).toLatin1()).value<QObject *>());
        }
    }

    void findsAToolInTheTable()
    {
        TableOnly parts(*fixture);
        QVERIFY(makeSlot(parts));
        slot->setPanel(QStringLiteral("SkuCenter"));
        QVERIFY(slot->item());
        QCOMPARE(slot->item()->property("tool").value<QObject *>(), fixture->sku());
        QCOMPARE(slot->item()->property("runs").value<QObject *>(), fixture->runs());
    }

    // The panel fills the slot; one replaced is put out of sight at once and
    // deleted once the event loop runs, and none stands while no panel is named.
    void fillsItsPlaceAndReplacesItsPanel()
    {
        QVERIFY(makeSlot(*fixture));
        slot->setPanel(QStringLiteral("SkuCenter"));
        QPointer<QQuickItem> first = slot->item();
        QVERIFY(first);
        QCOMPARE(first->size(), QSizeF(600, 400));
        slot->setSize({500, 300});
        QCOMPARE(first->size(), QSizeF(500, 300));

        slot->setPanel(QStringLiteral("DetailCenter"));
        QVERIFY(slot->item() && slot->item() != first);
        QCOMPARE(slot->item()->size(), QSizeF(500, 300));
        QVERIFY(first && !first->isVisible() && !first->parentItem());
        QTRY_VERIFY(!first);

        QPointer<QQuickItem> second = slot->item();
        slot->setPanel(QString());
        QVERIFY(!slot->item());
        QTRY_VERIFY(!second);
    }

    // A panel that cannot be built says why, as a Loader would, and none stands.
    void saysWhyItShowsNoPanel()
    {
        QVERIFY(makeSlot(*fixture));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("qrc:/Mavelo/NoSuchPanel.qml.*No such file"));
        slot->setPanel(QStringLiteral("NoSuchPanel"));
        QVERIFY(!slot->item());
    }
};

MAVELO_TEST_MAIN(TestPanelSlot)
#include "tst_panelslot.moc"
