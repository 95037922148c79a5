#include "TestSupport.h"
#include "ViewTesting.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>

#include <memory>

// The pages' one-line text fields (the labelled fields of the panels, the
// panels' own fields, the sign-in fields) show the start of a long text while
// they do not have the focus, and scroll with the caret while they do. With
// MAVELO_GRAB_DIR set, each state is saved as a PNG to look at.
class TestOneLineField : public QObject
{
    Q_OBJECT

    QQmlEngine engine;
    std::unique_ptr<QQuickWidget> view;

    // A page holding the field `declaration` (given the id `f`) beside a button
    // that takes the focus; `field` names the text field inside it.
    QQuickItem *show(const QByteArray &declaration, const QByteArray &field)
    {
        view = std::make_unique<QQuickWidget>(&engine, nullptr);
        view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        auto *component = new QQmlComponent(&engine, view.get());
        component->setData("import QtQuick\nimport QtQuick.Controls.Basic\nimport Mavelo\n"
                           "Rectangle { color: 'white'\n"
                           "  property string longText\n"
                           "  readonly property Item field: "
                               + field
                               + "\n"
                                 "  Column { x: 20; y: 20; spacing: 12\n"
                                 "    Item { width: 220; height: 60\n"
                               + declaration
                               + "\n }\n"
                                 "    Button { objectName: 'elsewhere'; text: 'x' } } }",
                           QUrl(QStringLiteral("qrc:/Mavelo/OneLineFieldSnippet.qml")));
        if (!component->isReady()) {
            qWarning().noquote() << component->errorString();
            return nullptr;
        }
        view->setContent(QUrl(), component, component->create());
        view->resize(300, 160);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        ViewTesting::settle(*view);
        return view->rootObject()->property("field").value<QQuickItem *>();
    }

    // Where the text's first character stands, from the start of the field's
    // text area (0 when the text shows from its start).
    static qreal startX(QQuickItem *field)
    {
        QRectF rect;
        QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, rect), Q_ARG(int, 0));
        return rect.x();
    }

private slots:
    void showsTheStartWithoutTheFocus_data()
    {
        QTest::addColumn<QByteArray>("declaration");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("labelled field") << QByteArray(
            "LabeledField { id: f; width: 220; label: '商品标题'; text: longText }")
                                        << QByteArray("f.input");
        QTest::newRow("panel field") << QByteArray("PanelTextField { id: f; width: 220; text: longText }")
                                     << QByteArray("f");
        QTest::newRow("sign-in field") << QByteArray("LoginTextField { id: f; width: 220; height: 40; text: longText }")
                                       << QByteArray("f");
    }
    void showsTheStartWithoutTheFocus()
    {
        QFETCH(QByteArray, declaration);
        QFETCH(QByteArray, field);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString title = QStringLiteral("【2026新款】儿童遮阳帽 宽檐防晒 夏季户外 男女童通用 可折叠 透气 渔夫帽");
        QQuickItem *input = show(declaration, field);
        QVERIFY(input);
        const auto showsStart = [&] { return qAbs(startX(input)) < 1; };

        // Set from outside (a product opened, a collection applied).
        view->rootObject()->setProperty("longText", title);
        ViewTesting::grab(*view, QStringLiteral("onelinefield-") + tag + QStringLiteral("-set"));
        QVERIFY2(showsStart(), qPrintable(QString::number(startX(input))));

        // With the focus the caret leads: at the end the end shows.
        input->forceActiveFocus(Qt::MouseFocusReason);
        QTest::keyClick(view.get(), Qt::Key_End);
        ViewTesting::grab(*view, QStringLiteral("onelinefield-") + tag + QStringLiteral("-focused"));
        QVERIFY(startX(input) < -1);

        // Focus elsewhere: the start again.
        QQuickItem *elsewhere = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("elsewhere"));
        elsewhere->forceActiveFocus(Qt::TabFocusReason);
        ViewTesting::grab(*view, QStringLiteral("onelinefield-") + tag + QStringLiteral("-left"));
        QVERIFY2(showsStart(), qPrintable(QString::number(startX(input))));

        // A text set while the field has no focus, again.
        view->rootObject()->setProperty("longText", title + QStringLiteral(" 加长"));
        ViewTesting::settle(*view);
        QVERIFY(showsStart());

        // Another window taking the focus while the seller edits (a dialog,
        // another program) leaves the caret where it was.
        input->forceActiveFocus(Qt::MouseFocusReason);
        QTest::keyClick(view.get(), Qt::Key_End);
        const int caret = input->property("cursorPosition").toInt();
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!input->hasActiveFocus());
        QCOMPARE(input->property("cursorPosition").toInt(), caret);
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QTRY_VERIFY(input->hasActiveFocus());
        QCOMPARE(input->property("cursorPosition").toInt(), caret);
    }
};

MAVELO_TEST_MAIN(TestOneLineField)
#include "tst_onelinefield.moc"
