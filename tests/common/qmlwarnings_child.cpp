// Test functions that print QML warnings, or expect them, for tst_qmlwarnings.
#include "TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

// Functions that load snippets into one shared engine. The four named after a warning print it
// unasked and so fail under failOnQmlWarnings(); the others should pass.
class QmlWarningChild : public QObject
{
    Q_OBJECT

    QQmlEngine engine;

    // Checks only that the snippet could be created; warnings reach the message handler during
    // create().
    void load(const QByteArray &body)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nItem {\n" + body + "\n}", QUrl(QStringLiteral("qrc:/child/Snippet.qml")));
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
    }

private slots:
    void quiet() { load("width: 10; height: width"); }
    void bindingLoop() { load("width: height + 1; height: width + 1"); }
    void typeError() { load("property var none: null\nComponent.onCompleted: none.call()"); }
    void referenceError() { load("Component.onCompleted: nowhere.call()"); }
    void unableToAssign() { load("property var words: ['a']\nproperty int count: words"); }
    void expected()
    {
        // Must come before load(), since the warning is printed while the item is being created.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Binding loop detected")));
        load("width: height + 1; height: width + 1");
    }
    // Shows that an earlier function's failure does not carry over.
    void quietAfterAWarning() { load("width: 10"); }
};

MAVELO_TEST_MAIN(QmlWarningChild)
#include "qmlwarnings_child.moc"
