#include "TestSupport.h"
#include "ViewTesting.h"
#include "ui/CaretRest.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QStyleHints>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

// What the page draws while nothing changes: each change redraws the whole
// scene, so the spinner steps a few times a second, and only while shown, and
// the text caret rests, steady, once the keyboard and mouse are left alone.
class TestIdleDrawing : public QObject
{
    Q_OBJECT

    QQmlEngine engine;
    std::unique_ptr<QQuickWidget> view;

    QQuickItem *show(const QByteArray &body)
    {
        view = std::make_unique<QQuickWidget>(&engine, nullptr);
        view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        auto *component = new QQmlComponent(&engine, view.get());
        component->setData("import QtQuick\nimport QtQuick.Controls.Basic\nimport Mavelo\n"
                           "Rectangle { color: 'white'\n"
                               + body + "\n}",
                           QUrl(QStringLiteral("qrc:/Mavelo/IdleDrawingSnippet.qml")));
        if (!component->isReady()) {
            qWarning().noquote() << component->errorString();
            return nullptr;
        }
        view->setContent(QUrl(), component, component->create());
        view->resize(240, 120);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        ViewTesting::settle(*view);
        return view->rootObject();
    }

private slots:
    void cleanup() { view.reset(); }

    // The spinner steps while it runs and shows; hidden (itself or a holder)
    // or stopped, it stands still, its timer off.
    void spinnerStepsOnlyWhileShown_data()
    {
        QTest::addColumn<QByteArray>("stop");
        QTest::newRow("hidden") << QByteArray("spinner.visible = false");
        QTest::newRow("holder hidden") << QByteArray("holder.visible = false");
        QTest::newRow("stopped") << QByteArray("spinner.running = false");
    }
    void spinnerStepsOnlyWhileShown()
    {
        QFETCH(QByteArray, stop);
        QQuickItem *root = show("Item { id: holder; objectName: 'holder'; width: 40; height: 40\n"
                                "  Spinner { id: spinner; objectName: 'spinner' } }\n"
                                "function stop() { "
                                + stop + " }");
        QVERIFY(root);
        QQuickItem *spinner = ViewTesting::child(root, QStringLiteral("spinner"));
        QVERIFY(spinner);
        QVERIFY(spinner->property("stepping").toBool());
        const int first = spinner->property("step").toInt();
        QTRY_VERIFY(spinner->property("step").toInt() != first);
        QVERIFY(spinner->property("stepsPerSecond").toInt() <= 10);

        QMetaObject::invokeMethod(root, "stop");
        QTRY_VERIFY(!spinner->property("stepping").toBool());
    }

    // With no key or click for a while the caret rests: the platform's blink
    // is set to 0, which Qt's fields draw as a steady caret; a key wakes it.
    void caretRestsAndWakes()
    {
        QStyleHints *hints = QGuiApplication::styleHints();
        const int platform = hints->cursorFlashTime();
        QVERIFY(platform > 0);
        QQuickItem *root = show("TextField { objectName: 'field'; x: 10; y: 10; width: 200; text: '商品标题' }");
        QVERIFY(root);
        QQuickItem *field = ViewTesting::child(root, QStringLiteral("field"));
        QVERIFY(field);
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        {
            CaretRest rest(100ms);
            QVERIFY(!rest.resting());
            QCOMPARE(hints->cursorFlashTime(), platform);
            QTRY_VERIFY(rest.resting());
            QCOMPARE(hints->cursorFlashTime(), 0);
            QVERIFY(field->property("cursorVisible").toBool());

            QTest::keyClick(view.get(), Qt::Key_End);
            QVERIFY(!rest.resting());
            QCOMPARE(hints->cursorFlashTime(), platform);
            QTRY_VERIFY(rest.resting());

            QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(60, 24));
            QVERIFY(!rest.resting());
            QTRY_VERIFY(rest.resting());
        }
        // Gone, it leaves the platform's blink.
        QCOMPARE(hints->cursorFlashTime(), platform);
    }
};

QTEST_MAIN(TestIdleDrawing)
#include "tst_idledrawing.moc"
