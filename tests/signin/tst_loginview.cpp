#include "TestSupport.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>

class TestLoginView : public QObject
{
    Q_OBJECT

private:
    QQmlEngine engine;

private slots:
    void grabStates();
};

void TestLoginView::grabStates()
{
    {
    QQuickWidget view(qEnvironmentVariableIsSet("OWN_ENGINE") ? nullptr : &engine, nullptr);
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    view.setSource(qEnvironmentVariableIsSet("SCRATCH_QML") ? QUrl::fromLocalFile(qEnvironmentVariable("SCRATCH_QML")) : QUrl(QStringLiteral("qrc:/Mavelo/LoginView.qml")));
    QVERIFY2(view.status() == QQuickWidget::Ready, qPrintable(QDebug::toString(view.errors())));
    view.resize(960, 680);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(200);
    const QString dir = qEnvironmentVariable("MAVELO_GRAB_DIR");
    if (!dir.isEmpty())
        view.grabFramebuffer().save(dir + QStringLiteral("/login-code.png"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);
}

MAVELO_TEST_MAIN(TestLoginView)
#include "tst_loginview.moc"
