/*
 * Shows single QML panels over a light tool model and compares what they display with the state
 * set on that model. Each test sets the model, shows a panel by name through the host, and finds
 * its items by object name. After a later change to the model it lets the host settle before
 * reading again. The button test goes the other way: it clicks and then looks at the toast, the
 * clipboard and the dialogs asked for.
 */
#include "AnsweringDialogs.h"
#include "PageSession.h"
#include "PanelFixture.h"
#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "ToolFixture.h"

// The listing copy's panels offscreen over a model set directly: the preview,
// the English copy's box and what each copy button calls.
class TestCopyPanels : public PanelTest
{
    Q_OBJECT

public:
    // The base class gets a factory instead of a finished model, so it decides when one is
    // created. m() then reaches that model by its concrete type.
    TestCopyPanels() : PanelTest([] { return std::make_unique<ToolFixture>(Fixture::session()); }) { }

private:
    ToolFixture &m() { return model<ToolFixture>(); }

private slots:
    void copyPreviewValue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // Only a truly empty name shows the dash. Spaces are not trimmed and appear as they are.
        QTest::newRow("empty") << ""
                               << "—";
        QTest::newRow("spaces") << "   "
                                << "   ";
        QTest::newRow("markup stays text") << "<b>x</b>"
                                           << "<b>x</b>";
    }
    void copyPreviewValue()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        m().product()->setProductName(name);
        QVERIFY(host.show(QStringLiteral("CopyCenter"), m(), {700, 700}));
        QCOMPARE(host.text(QStringLiteral("previewSearchTitle:value")), shown);
        // Comparing the text alone would not prove this, because a QML text item returns its
        // source string even when it renders the markup.
        QCOMPARE(host.item(QStringLiteral("previewSearchTitle:value"))->property("textFormat").toInt(),
                 int(Qt::PlainText));
    }

    // Begins without an English copy, so box and clipboard button are hidden. Setting the text on
    // the shown panel must reveal both.
    void englishCopyBox()
    {
        QVERIFY(host.show(QStringLiteral("CopyRight"), m(), {330, 900}));
        QVERIFY(!host.shown(QStringLiteral("copyEnBox")));
        QVERIFY(!host.shown(QStringLiteral("copyEnCopyButton")));
        m().copy()->setCopyEnText(QStringLiteral("Title\n• <b>bold</b>"));
        // Lets the panel take up the change before its items are read.
        host.settle();
        QVERIFY(host.shown(QStringLiteral("copyEnBox")));
        QVERIFY(host.shown(QStringLiteral("copyEnCopyButton")));
        QQuickItem *box = host.item(QStringLiteral("copyEnBox"));
        QCOMPARE(box->property("text").toString(), QStringLiteral("Title\n• <b>bold</b>"));
        // The copy cannot be edited in the box, but can still be selected with the mouse.
        QVERIFY(box->property("readOnly").toBool());
        QVERIFY(box->property("selectByMouse").toBool());
        QCOMPARE(box->property("textFormat").toInt(), int(Qt::PlainText));

        // Each generate button follows its own flag only.
        m().copy()->setCopyBusy(true);
        host.settle();
        QVERIFY(!host.enabled(QStringLiteral("copyGenerateButton")));
        QVERIFY(hasVisibleSpinner(host.item(QStringLiteral("copyGenerateButton"))));
        // The English button stays usable and keeps its label while the Chinese copy is being
        // written.
        QVERIFY(host.enabled(QStringLiteral("copyEnGenerateButton")));
        QCOMPARE(host.text(QStringLiteral("copyEnGenerateButton")), QStringLiteral("AI 生成英文"));
    }

    // An English copy written for another product than the open one says
    // whose it is, in one line under the copy; on its own product, no line.
    void englishCopyOfAnotherProductSaysWhose()
    {
        // Longer than a 330 wide column can show on one line, so the cut is really put to the
        // test.
        const QString name = QStringLiteral("儿童宽檐遮阳帽 夏季防晒可折叠 户外出游亲子款 加大加厚 透气速干");
        // Id and name are set before the copy, so that the copy belongs to product 2.
        m().setCurrentOfferId(QStringLiteral("2"));
        m().product()->setProductName(name);
        m().copy()->setCopyEnText(QStringLiteral("Kids Wide Brim Sun Hat\n• Foldable"));
        QVERIFY(host.show(QStringLiteral("CopyRight"), m(), {330, 900}));
        QVERIFY(!host.shown(QStringLiteral("copyEnFrom")));

        m().setCurrentOfferId(QStringLiteral("3"));
        // The open product's name changes along with its id. The line must still show the earlier
        // name, so it cannot simply read the current one.
        m().product()->setProductName(QStringLiteral("丙"));
        host.settle();
        QVERIFY(host.shown(QStringLiteral("copyEnFrom")));
        QCOMPARE(host.text(QStringLiteral("copyEnFrom")), QStringLiteral("来自「") + name + QStringLiteral("」"));
        QCOMPARE(host.item(QStringLiteral("copyEnFrom"))->property("textFormat").toInt(), int(Qt::PlainText));
        // Between the copy and its clipboard button, cut with an ellipsis within the column.
        const QRectF line = host.sceneRect(QStringLiteral("copyEnFrom"));
        // Scene coordinates grow downwards: the line starts at or below the box's bottom edge and
        // ends at or above the button's top edge. The text compared above is the full name even
        // when its display is cut, so the width needs its own check.
        QVERIFY(line.top() >= host.sceneRect(QStringLiteral("copyEnBox")).bottom());
        QVERIFY(line.bottom() <= host.sceneRect(QStringLiteral("copyEnCopyButton")).top());
        QVERIFY(line.left() >= 0 && line.right() <= 330);
        host.grab(QStringLiteral("copy-en-from"));

        // Going back to product 2 makes the copy its own again, and the line disappears.
        m().setCurrentOfferId(QStringLiteral("2"));
        m().product()->setProductName(name);
        host.settle();
        QVERIFY(!host.shown(QStringLiteral("copyEnFrom")));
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
        const QString signIn = QStringLiteral("请先登录卖家账号");
        // The three generate rows expect the same sign-in message, with nothing copied and no
        // dialog asked for.
        QTest::newRow("Chinese copy") << "CopyRight"
                                      << "copyGenerateButton" << signIn << QStringList() << 0;
        QTest::newRow("English copy") << "CopyRight"
                                      << "copyEnGenerateButton" << signIn << QStringList() << 0;
        QTest::newRow("main-image rewrite") << "MainCopyGroup"
                                            << "rewriteButton" << signIn << QStringList() << 0;
        // Works without a session, as does the export: the text set on the model, "Hat", must be
        // the one entry copied.
        QTest::newRow("clipboard") << "CopyRight"
                                   << "copyEnCopyButton"
                                   << "英文文案已复制" << QStringList{"Hat"} << 0;
        // The export is recognised by its one dialog, as it leaves neither a toast nor a clipboard
        // entry.
        QTest::newRow("export") << "CopyRight"
                                << "copyExportButton"
                                << "" << QStringList() << 1;
    }
    void copyButtonsCallTheTool()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(QString, toast);
        QFETCH(QStringList, copied);
        QFETCH(int, dialogs);
        // Applies to every row, so a generate button stops at the sign-in message instead of
        // starting a run.
        Fixture::signOut();
        AnsweringDialogs counting;
        RecordingDesktop desktop;
        m().copy()->setCopyEnText(QStringLiteral("Hat"));
        QVERIFY(host.show(panel, m(), {330, 900}));
        host.click(button);
        QCOMPARE(m().toast(), toast);
        QCOMPARE(desktop.copied, copied);
        QCOMPARE(counting.asked(), dialogs);
        // A generate action refused for want of a session must not leave its button busy.
        QVERIFY(!m().copy()->copyBusy() && !m().copy()->copyEnBusy());
    }
};

// The moc output included below belongs to the Q_OBJECT class defined in this source file.
MAVELO_TEST_MAIN(TestCopyPanels)
#include "tst_copypanels.moc"
