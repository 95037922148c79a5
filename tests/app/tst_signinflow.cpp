#include "TestSupport.h"

#include "FakeService.h"
#include "ShellFixture.h"
#include "StandInService.h"
#include "ViewTesting.h"
#include "app/AlertPresenter.h"
#include "app/AppDelegate.h"
#include "service/AuthStore.h"
#include "signin/LoginModel.h"

#include <QQuickItem>
#include <QQuickWidget>

// The whole way in: the client starts on the sign-in page, the user signs in
// with a password, and the window turns to the workbench.
class TestSignInFlow : public QObject
{
    Q_OBJECT

private:
    StandInService service;

private slots:
    void initTestCase() { QVERIFY(service.startAsServiceRoot()); }

    void passwordSignInOpensTheWorkbench()
    {
        AppDelegate delegate;
        delegate.setAlertPresenter(std::make_unique<ScriptedAlerts>(std::make_shared<AlertScript>()));
        delegate.setVisibleFrameProvider([] { return QRect(0, 0, 1920, 1080); });
        delegate.applicationDidFinishLaunching();
        QTRY_COMPARE(delegate.currentPageName(), QStringLiteral("login"));
        QQuickWidget *page = delegate.currentPage();
        QVERIFY(page && page->rootObject());
        QTRY_VERIFY(page->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(page->window()));

        auto *model = page->rootObject()->property("m").value<LoginModel *>();
        QVERIFY(model);
        model->setTab(LoginModel::Tab::Pwd);
        model->setPhone(QString::fromLatin1(FakeService::demoPhone));
        model->setPassword(QString::fromLatin1(FakeService::demoPassword));
        model->setRememberPwd(true);
        // The password tab laid out before the button's place is read.
        ViewTesting::settle(*page);
        auto *button = page->rootObject()->findChild<QQuickItem *>(QStringLiteral("primaryButton"));
        QVERIFY(button);
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(page, Qt::LeftButton, {}, centre.toPoint());

        QTRY_COMPARE_WITH_TIMEOUT(delegate.currentPageName(), QStringLiteral("native-workbench"), 10000);
        const QStringList events = TestSupport::logEvents();
        const qsizetype ok = events.indexOf(QStringLiteral("native_login_ok mode=login tab=pwd"));
        QVERIFY2(ok >= 0, qPrintable(events.join('\n')));
        QVERIFY(events.indexOf(QStringLiteral("native_workbench_show"), ok) > ok);
        // The shell's session took the sign-in, and the session file holds it.
        QVERIFY(delegate.session()->signedIn());
        QVERIFY(!AuthStore().token().isEmpty());
        QCoro::waitFor(AuthStore().clearRemembered());
    }
};

MAVELO_TEST_MAIN(TestSignInFlow)
#include "tst_signinflow.moc"
