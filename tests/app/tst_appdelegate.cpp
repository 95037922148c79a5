#include "AnsweringDialogs.h"
#include "DraftFixture.h"
#include "HeldWorkers.h"
#include "SellerFolder.h"
#include "ShellFixture.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "ViewTesting.h"

#include "app/MaveloAIApplication.h"
#include "core/ClientLog.h"
#include "core/FileDialogs.h"
#include "app/WindowFitting.h"
#include "billing/BillingModel.h"
#include "signin/LoginModel.h"
#include "ui/PageTypeface.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/pictures/ExportFiles.h"
#include "BuildInfo.h"

#include <QAction>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QGlyphRun>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenuBar>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRawFont>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTreeView>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <atomic>

using OptionalRect = std::optional<QRect>;
Q_DECLARE_METATYPE(OptionalRect)

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

using DraftFixture::draftPath;
using DraftFixture::setAsideDrafts;

// A draft of one product "A", open, named "草稿里的商品".
void writeOneProductDraft()
{
    WorkbenchSnapshot open;
    open.productName = QStringLiteral("草稿里的商品");
    open.title = QStringLiteral("t");
    open.subtitle = QStringLiteral("s");
    open.pointsText = QStringLiteral("p");
    open.category = QStringLiteral("toys");
    const QJsonObject draft =
        DraftFixture::draft({DraftFixture::row(ProductRow{QStringLiteral("A"), QStringLiteral("甲")})},
                            QStringLiteral("A"), {{"A", DraftFixture::snapshot(open)}});
    QVERIFY(DraftFixture::writeDraft(draft));
}

// The state of the open product in the draft file.
QJsonObject savedProduct(const QString &offerId)
{
    return DraftFixture::savedDraft().value("snapshots").toObject().value(offerId).toObject();
}

// What a page asks of the shell.
enum class PageRequest { SignedIn, Billing, UpdateCheck, Close };

// Sends a request from the page shown now, through its model as the page
// does; false when the page has no such model.
bool sendPageRequest(AppDelegate &delegate, PageRequest request)
{
    QQuickWidget *page = delegate.currentPage();
    if (!page || !page->rootObject())
        return false;
    QObject *root = page->rootObject();
    switch (request) {
    case PageRequest::SignedIn:
        if (auto *model = root->findChild<LoginModel *>(QString(), Qt::FindDirectChildrenOnly)) {
            emit model->signedIn();
            return true;
        }
        return false;
    case PageRequest::Billing:
    case PageRequest::UpdateCheck:
        if (auto *model = qobject_cast<WorkbenchModel *>(root->property("m").value<QObject *>())) {
            request == PageRequest::Billing ? model->openBilling() : model->checkForUpdates();
            return true;
        }
        return false;
    case PageRequest::Close:
        if (auto *model = root->findChild<BillingModel *>(QString(), Qt::FindDirectChildrenOnly)) {
            model->close();
            return true;
        }
        return false;
    }
    return false;
}

void emitPageSignal(AppDelegate &delegate, PageRequest request)
{
    QVERIFY(sendPageRequest(delegate, request));
}

// Starts the launch with the first-run notice already seen: the sign-in page
// is built, the rest of the launch follows its first frame.
void startLaunch(ShellFixture &shell)
{
    QSettings().setValue(QStringLiteral("mavelo.didShowFirstRunNotice.v1"), true);
    shell.delegate->applicationDidFinishLaunching();
}

// Launches and waits for the whole launch (the workbench model, the prompt
// engine, the menus' items).
void launch(ShellFixture &shell)
{
    startLaunch(shell);
    QVERIFY(QTest::qWaitFor([&] { return shell.delegate->launchFinished(); }, 30000));
}

// How many log events start with `prefix`.
qsizetype eventCount(const QString &prefix)
{
    const QStringList events = TestSupport::logEvents();
    return std::count_if(events.begin(), events.end(), [&](const QString &event) { return event.startsWith(prefix); });
}

// Sends a page request and waits until the window shows `pageName`.
bool switchPage(AppDelegate &delegate, PageRequest request, const QString &pageName)
{
    if (!sendPageRequest(delegate, request))
        return false;
    return QTest::qWaitFor([&] { return delegate.currentPageName() == pageName; });
}

// Waits until the page shown now has drawn a frame, then lets what that frame
// set going (queued work) run.
bool pageDrawn(AppDelegate &delegate)
{
    QQuickWindow *window = delegate.currentPage()->quickWindow();
    QSignalSpy frames(window, &QQuickWindow::afterRendering);
    window->update();
    if (!QTest::qWaitFor([&] { return frames.count() > 0; }, 30000))
        return false;
    QCoreApplication::processEvents();
    return true;
}

}

class TestAppDelegate : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(keychainJobsFinished()); }

    void init() { launchAfresh(); }

    void launchOrderFirstRunNoticeAndSecondLaunch()
    {
        writeFile(TestSupport::sessionFilePath(), R"({"token":"stored-token","expiresAt":"","user":null})");
        QElapsedTimer clock;
        qint64 noticeAt = -1;
        {
            ShellFixture shell;
            shell.alerts->onPresent = [&](const AlertRequest &) { noticeAt = clock.elapsed(); };
            clock.start();
            shell.delegate->applicationDidFinishLaunching();

            // The stored session is read at launch, and does not skip the sign-in page.
            QVERIFY(shell.delegate->session()->signedIn());
            QCOMPARE(shell.delegate->currentPageName(), QStringLiteral("login"));
            QVERIFY(shell.delegate->currentPage()->rootObject());
            QTRY_VERIFY_WITH_TIMEOUT(shell.delegate->window()->isVisible(), 2000);

            QTRY_COMPARE_WITH_TIMEOUT(shell.alerts->shown.size(), 1, 3000);
            QVERIFY2(noticeAt >= 750, qPrintable(QString::number(noticeAt)));
            const AlertRequest notice = shell.alerts->shown.first();
            QCOMPARE(notice.title, QStringLiteral("欢迎使用映岚AI矩阵 · 映岚 AI"));
            QCOMPARE(notice.buttons, QStringList{QStringLiteral("开始使用")});
            QVERIFY(notice.text.contains(QStringLiteral("导出的上新包会保存到“下载/映岚AI”")));
            QVERIFY(notice.text.endsWith(QLatin1String(BuildInfo::serviceHost)
                                         + QStringLiteral(" 及后台配置的 AI 服务。")));
            QTRY_VERIFY_WITH_TIMEOUT(shell.delegate->launchFinished(), 30000);
        }

        const QStringList lines = TestSupport::logLines();
        static const QRegularExpression launchLine(
            QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] app_launch version=\S+ build=\S+ system=.+$)"));
        QVERIFY2(launchLine.match(lines.first()).hasMatch(), qPrintable(lines.first()));

        const QStringList events = TestSupport::logEvents();
        const auto indexOf = [&](const QString &prefix) {
            for (qsizetype i = 0; i < events.size(); ++i) {
                if (events[i].startsWith(prefix))
                    return i;
            }
            return qsizetype(-1);
        };
        // "app_launch" first, then what the sign-in page's first frame needs;
        // the prompt engine's lines follow that frame. Each step runs once.
        QCOMPARE(indexOf(QStringLiteral("app_launch ")), 0);
        const QList<qsizetype> order{indexOf(QStringLiteral("updater_disabled reason=missing_public_key")),
                                     indexOf(QStringLiteral("native_show_login")),
                                     indexOf(QStringLiteral("jsengine_ready")),
                                     indexOf(QStringLiteral("jsengine_smoke"))};
        QVERIFY2(!order.contains(-1), qPrintable(events.join(QLatin1Char('\n'))));
        QVERIFY2(std::is_sorted(order.begin(), order.end()), qPrintable(events.join(QLatin1Char('\n'))));
        QVERIFY2(indexOf(QStringLiteral("first_run_notice_shown")) > indexOf(QStringLiteral("native_show_login")),
                 qPrintable(events.join(QLatin1Char('\n'))));
        for (const QString &step :
             {QStringLiteral("app_launch "), QStringLiteral("updater_"), QStringLiteral("jsengine_ready"),
              QStringLiteral("jsengine_smoke"), QStringLiteral("native_show_login")})
            QCOMPARE(eventCount(step), 1);
        QVERIFY(QSettings().value(QStringLiteral("mavelo.didShowFirstRunNotice.v1")).toBool());

        // The second launch shows no notice: a timer started after it and due
        // later than the notice's (0.8 s) has fired, so the notice's has too.
        ShellFixture second;
        second.delegate->applicationDidFinishLaunching();
        bool pastTheNotice = false;
        QTimer::singleShot(1000, Qt::PreciseTimer, second.delegate.get(), [&] { pastTheNotice = true; });
        QTRY_VERIFY_WITH_TIMEOUT(pastTheNotice, 30000);
        QVERIFY(second.alerts->shown.isEmpty());
        QCOMPARE(TestSupport::logEvents().count(QStringLiteral("first_run_notice_shown")), 1);
    }

    // The whole window (the window manager's decorations, the menu bar and
    // the page) fits the screen's available area and stands centred in it by
    // its frame; on a small screen the page goes below its minimum rather
    // than the window off the screen.
    void windowFitsTheScreen_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<OptionalRect>("available");
        QTest::addColumn<QMargins>("decorations");
        QTest::addColumn<QSize>("fitted");
        const QString login = QStringLiteral("login");
        const QString workbench = QStringLiteral("native-workbench");
        const QMargins openbox(1, 20, 1, 5);
        const QMargins none;
        const auto screen = [](int x, int y, int w, int h) { return OptionalRect(QRect(x, y, w, h)); };
        QTest::newRow("1366x768, sign-in") << login << screen(0, 0, 1366, 768) << openbox << QSize(960, 680);
        QTest::newRow("1366x768, workbench") << workbench << screen(0, 0, 1366, 768) << openbox << QSize(1360, 718);
        QTest::newRow("1366x768 without decorations, workbench")
            << workbench << screen(0, 0, 1366, 768) << none << QSize(1360, 743);
        QTest::newRow("1366x768 with a task bar, workbench")
            << workbench << screen(0, 0, 1366, 728) << openbox << QSize(1360, 678);
        QTest::newRow("1280x720, sign-in") << login << screen(0, 0, 1280, 720) << openbox << QSize(960, 670);
        QTest::newRow("1280x720, billing")
            << QStringLiteral("billing") << screen(0, 0, 1280, 720) << openbox << QSize(1278, 670);
        QTest::newRow("1280x800, workbench") << workbench << screen(0, 0, 1280, 800) << openbox << QSize(1278, 750);
        QTest::newRow("1920x1080, sign-in") << login << screen(0, 0, 1920, 1080) << openbox << QSize(960, 680);
        QTest::newRow("1920x1080, workbench") << workbench << screen(0, 0, 1920, 1080) << openbox << QSize(1360, 860);
        QTest::newRow("2560x1440, workbench") << workbench << screen(0, 0, 2560, 1440) << openbox << QSize(1360, 860);
        QTest::newRow("2560x1440 with a task bar on the left, workbench")
            << workbench << screen(64, 0, 2496, 1440) << openbox << QSize(1360, 860);
        QTest::newRow("2560x1440 with a task bar at the top, second screen")
            << workbench << screen(1920, 40, 2560, 1400) << openbox << QSize(1360, 860);
        QTest::newRow("800x500, sign-in below its minimum")
            << login << screen(0, 0, 800, 500) << openbox << QSize(798, 450);
    }

    void windowFitsTheScreen()
    {
        QFETCH(QString, page);
        QFETCH(OptionalRect, available);
        QFETCH(QMargins, decorations);
        QFETCH(QSize, fitted);
        const int menuBar = 25;
        const WindowFitting::WindowFit fit =
            WindowFitting::fitWindow(WindowFitting::preferredContentSize(page), WindowFitting::minimumContentSize(page),
                                     available, {menuBar, decorations});
        QCOMPARE(fit.page, fitted);
        QCOMPARE(fit.minimumPage, WindowFitting::minimumContentSize(page).boundedTo(fitted));
        QCOMPARE(fit.geometry, fit.frame.marginsRemoved(decorations));
        QCOMPARE(fit.geometry.size(), fitted + QSize(0, menuBar));
        QVERIFY2(available->contains(fit.frame),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(fit.frame.x())
                                .arg(fit.frame.y())
                                .arg(fit.frame.width())
                                .arg(fit.frame.height())));
        const QPoint offCentre = fit.frame.center() - available->center();
        QVERIFY(std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1);
    }

    void windowWithoutScreenKeepsPreferredSize()
    {
        const WindowFitting::WindowFit fit =
            WindowFitting::fitWindow(QSize(1360, 860), QSize(1180, 720), std::nullopt, {25, QMargins(1, 20, 1, 5)});
        QCOMPARE(fit.page, QSize(1360, 860));
        QCOMPARE(fit.frame.center(), QRect(80, 80, 1280, 800).center());
    }

    // The real window: the page sizes are those of the page area, the window
    // adds the menu bar above it and its frame around it, and stands centred
    // on the screen, whole.
    void windowFollowsPageAndScreen_data()
    {
        QTest::addColumn<OptionalRect>("screen");
        QTest::addColumn<QSize>("loginPage");
        QTest::addColumn<QSize>("widePage");
        QTest::addColumn<QSize>("wideMinimum");
        QTest::newRow("1920x1080") << OptionalRect(QRect(0, 0, 1920, 1080)) << QSize(960, 680) << QSize(1360, 860)
                                   << QSize(1180, 720);
        QTest::newRow("1366x768") << OptionalRect(QRect(0, 0, 1366, 768)) << QSize(960, 680) << QSize(1360, 768)
                                  << QSize(1180, 720);
        QTest::newRow("800x500") << OptionalRect(QRect(100, 50, 800, 500)) << QSize(800, 500) << QSize(800, 500)
                                 << QSize(800, 500);
        QTest::newRow("no screen") << OptionalRect() << QSize(960, 680) << QSize(1360, 860) << QSize(1180, 720);
    }

    void windowFollowsPageAndScreen()
    {
        QFETCH(OptionalRect, screen);
        QFETCH(QSize, loginPage);
        QFETCH(QSize, widePage);
        QFETCH(QSize, wideMinimum);
        ShellFixture shell(screen);
        launch(shell);
        AppDelegate &app = *shell.delegate;
        QMainWindow *window = app.window();
        QTRY_VERIFY(window->isVisible());
        const int bar = window->menuBar()->height();
        QVERIFY(bar > 0);
        const QSize withBar(0, bar);
        // The page area left on this screen by the menu bar and the frame
        // (the offscreen platform draws a thin one).
        const auto underBar = [&](QSize page) {
            const QMargins frame = window->windowHandle()->frameMargins();
            const QSize decorations(frame.left() + frame.right(), frame.top() + frame.bottom());
            return screen ? page.boundedTo(screen->size() - withBar - decorations) : page;
        };

        const auto checkPage = [&](QSize page, QSize minimum) {
            page = underBar(page);
            QTRY_COMPARE(window->size(), page + withBar);
            QTRY_COMPARE(app.currentPage()->size(), page);
            QCOMPARE(window->minimumSize(), minimum.boundedTo(page) + withBar);
            // Centred on the screen; without one, where the first frame put it.
            const QRect around = screen.value_or(QRect(80, 80, 1280, 800));
            const QPoint offCentre = window->frameGeometry().center() - around.center();
            QVERIFY2(offCentre.manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
            if (screen)
                QVERIFY(screen->contains(window->frameGeometry()));
        };
        checkPage(loginPage, QSize(860, 600));
        QVERIFY(switchPage(app, PageRequest::SignedIn, QStringLiteral("native-workbench")));
        checkPage(widePage, wideMinimum);
        QVERIFY(switchPage(app, PageRequest::Billing, QStringLiteral("billing")));
        checkPage(widePage, wideMinimum);
    }

    // Where the platform knows the window's decorations before the window is
    // shown (the offscreen one draws a thin frame), the first fit counts them:
    // on a screen the sign-in page has to shrink to, its first frame is drawn
    // at the page's final size, not once more after a second fit.
    void firstFitCountsKnownDecorations()
    {
        ShellFixture shell(QRect(0, 0, 800, 600));
        startLaunch(shell);
        AppDelegate &app = *shell.delegate;
        QQuickWindow *page = app.currentPage()->quickWindow();
        QList<QSize> drawnAt;
        connect(
            page, &QQuickWindow::afterRendering, page, [&] { drawnAt << page->size(); }, Qt::DirectConnection);
        QTRY_VERIFY_WITH_TIMEOUT(app.launchFinished(), 30000);
        QVERIFY(!drawnAt.isEmpty());
        QVERIFY(app.window()->windowHandle()->frameMargins() != QMargins());
        QCOMPARE(drawnAt.first(), app.currentPage()->size());
        QVERIFY(app.window()->frameGeometry().width() <= 800);
    }

    // The first-run notice stands above the main window with the focus, also
    // when the window is brought forward while it is open.
    void firstRunNoticeKeepsTheFocus()
    {
        ShellFixture shell;
        shell.delegate->setAlertPresenter(std::make_unique<MessageBoxAlertPresenter>());
        shell.delegate->applicationDidFinishLaunching();
        QMainWindow *window = shell.delegate->window();
        // The notice runs its own event loop: look at it from a timer.
        int ticks = 0;
        bool parentIsWindow = false;
        bool focusStayed = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto *notice = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!notice || !notice->isVisible())
                return;
            if (ticks == 0) {
                if (QGuiApplication::focusWindow() != notice->windowHandle())
                    return;
                parentIsWindow = notice->parentWidget() == window;
                shell.delegate->showMainWindow();
            }
            if (++ticks < 4)
                return;
            focusStayed = QGuiApplication::focusWindow() == notice->windowHandle() && window->isVisible();
            poll.stop();
            notice->buttons().first()->click();
        });
        poll.start(50);
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::logEvents().contains(QStringLiteral("first_run_notice_shown")), 10000);
        QVERIFY(parentIsWindow);
        QVERIFY(focusStayed);
    }

    // The launch builds what the sign-in page's first frame shows (the window,
    // the menu bar, the sign-in card) and nothing more: the prompt engine, the
    // workbench model, the menus' items and the page's showcase follow that
    // frame, each once.
    void launchBuildsOnlyWhatTheFirstFrameShows()
    {
        ShellFixture shell;
        startLaunch(shell);
        AppDelegate &app = *shell.delegate;
        QQuickItem *root = app.currentPage()->rootObject();
        QVERIFY(root->findChild<QQuickItem *>(QStringLiteral("card")));
        QVERIFY(!root->findChild<QQuickItem *>(QStringLiteral("showcase")));
        QVERIFY(!app.workbenchModel());
        QVERIFY(!app.promptEngine());
        QCOMPARE(eventCount(QStringLiteral("jsengine_")), 0);
        QCOMPARE(app.window()->menuBar()->actions().size(), 3);
        QVERIFY(!app.menuAction(QStringLiteral("退出映岚 AI")));

        QTRY_VERIFY_WITH_TIMEOUT(app.launchFinished(), 30000);
        QTRY_VERIFY(root->findChild<QQuickItem *>(QStringLiteral("showcase")));
        QVERIFY(app.workbenchModel());
        QVERIFY(app.promptEngine());
        QVERIFY(app.menuAction(QStringLiteral("退出映岚 AI")));
        // (The shared engine is loaded once per process; its smoke check runs at every launch.)
        QCOMPARE(eventCount(QStringLiteral("jsengine_smoke")), 1);
        QVERIFY(TestSupport::logEvents().first().startsWith(QStringLiteral("app_launch ")));
    }

    // A seller in before the rest of the launch has run gets the workbench
    // over the one workbench model, made then.
    void signInBeforeTheLaunchFinished()
    {
        ShellFixture shell;
        startLaunch(shell);
        AppDelegate &app = *shell.delegate;
        emitPageSignal(app, PageRequest::SignedIn);
        QTRY_COMPARE(app.currentPageName(), QStringLiteral("native-workbench"));
        QVERIFY(app.launchFinished());
        QVERIFY(app.workbenchModel());
        QCOMPARE(app.currentPage()->rootObject()->property("m").value<QObject *>(), app.workbenchModel());
        QCOMPARE(eventCount(QStringLiteral("jsengine_smoke")), 1);
    }

    void pagesSwitchWithFreshViewsOverOneEngine()
    {
        ShellFixture shell;
        launch(shell);
        AppDelegate &app = *shell.delegate;
        QPointer<QQuickWidget> login = app.currentPage();

        // Sign-in success switches on a later turn of the event loop.
        emitPageSignal(app, PageRequest::SignedIn);
        QCOMPARE(app.currentPageName(), QStringLiteral("login"));
        QTRY_COMPARE(app.currentPageName(), QStringLiteral("native-workbench"));
        QPointer<QQuickWidget> workbench = app.currentPage();
        QVERIFY(workbench != login);
        QCOMPARE(workbench->engine(), app.qmlEngine());
        QCOMPARE(workbench->rootObject()->property("m").value<QObject *>(), app.workbenchModel());
        QTRY_VERIFY(!login); // the old page is gone

        // Every switch builds its page anew, also to the page shown before.
        QVERIFY(switchPage(app, PageRequest::Billing, QStringLiteral("billing")));
        app.currentPage()->rootObject()->setProperty("seenBefore", true);
        QVERIFY(switchPage(app, PageRequest::Close, QStringLiteral("native-workbench")));
        QCOMPARE(app.currentPage()->rootObject()->property("m").value<QObject *>(), app.workbenchModel());
        QVERIFY(app.currentPage() != workbench.data());
        QVERIFY(switchPage(app, PageRequest::Billing, QStringLiteral("billing")));
        QVERIFY(!app.currentPage()->rootObject()->property("seenBefore").isValid());
        QCOMPARE(app.currentPage()->engine(), app.qmlEngine());

        // The workbench's update request runs at once, without a page switch.
        QVERIFY(switchPage(app, PageRequest::Close, QStringLiteral("native-workbench")));
        emitPageSignal(app, PageRequest::UpdateCheck);
        QVERIFY(TestSupport::logEvents().last().startsWith(QStringLiteral("update_check_start silent=false")));

        const QStringList events = TestSupport::logEvents();
        QCOMPARE(events.count(QStringLiteral("native_billing_show")), 2);
        QCOMPARE(events.count(QStringLiteral("native_workbench_show")), 3);
    }

    // The draft is read on a thread of its own, begun once the sign-in page
    // has drawn its first frame; a workbench shown before it is in says so,
    // takes no input, and shows the draft's state once it is.
    void workbenchWaitsForTheDraftRead()
    {
        writeOneProductDraft();
        QSemaphore entered;
        QSemaphore proceed;
        DraftStore::setBeforeWorkForTests([&](bool writing) {
            if (writing)
                return;
            entered.release();
            (void)proceed.tryAcquire(1, 60000);
        });
        const auto restore = qScopeGuard([] { DraftStore::setBeforeWorkForTests({}); });
        ShellFixture shell;
        startLaunch(shell);
        AppDelegate &app = *shell.delegate;
        QSignalSpy signInFrames(app.currentPage()->quickWindow(), &QQuickWindow::afterRendering);
        QTRY_VERIFY_WITH_TIMEOUT(entered.available() > 0, 30000);
        QVERIFY(signInFrames.count() > 0);
        WorkbenchModel *model = app.workbenchModel();
        QVERIFY(model->draftLoading());
        QVERIFY(switchPage(app, PageRequest::SignedIn, QStringLiteral("native-workbench")));
        QQuickItem *root = app.currentPage()->rootObject();
        QQuickItem *cover = root->findChild<QQuickItem *>(QStringLiteral("draftLoadingCover"));
        QVERIFY(cover && cover->isVisible());
        QVERIFY(!root->findChild<QQuickItem *>(QStringLiteral("topBar"))->isEnabled());
        QVERIFY(root->findChild<QQuickItem *>(QStringLiteral("draftLoadingText"))->isVisible());

        proceed.release();
        QTRY_VERIFY_WITH_TIMEOUT(!cover->isVisible(), 30000);
        QVERIFY(root->findChild<QQuickItem *>(QStringLiteral("topBar"))->isEnabled());
        QCOMPARE(model->currentOfferId(), QStringLiteral("A"));
        QCOMPARE(model->product()->productName(), QStringLiteral("草稿里的商品"));
    }

    // The draft is read once: pages shown after it is in (and the launch's
    // later prompts to read it) leave the seller's work as it is.
    void draftIsReadOnlyOnce()
    {
        writeOneProductDraft();
        std::atomic<int> reads = 0;
        DraftStore::setBeforeWorkForTests([&](bool writing) {
            if (!writing)
                ++reads;
        });
        const auto restore = qScopeGuard([] { DraftStore::setBeforeWorkForTests({}); });
        ShellFixture shell;
        launch(shell);
        AppDelegate &app = *shell.delegate;
        WorkbenchModel *model = app.workbenchModel();
        QTRY_VERIFY_WITH_TIMEOUT(!model->draftLoading(), 30000);
        QCOMPARE(model->product()->productName(), QStringLiteral("草稿里的商品"));
        model->product()->setProductName(QStringLiteral("改过的名字"));
        QVERIFY(switchPage(app, PageRequest::SignedIn, QStringLiteral("native-workbench")));
        model->beginPromisedDraftLoad();
        QVERIFY(!model->draftLoading());
        QCOMPARE(reads.load(), 1);
        QCOMPARE(model->product()->productName(), QStringLiteral("改过的名字"));
    }

    // A draft that cannot be read is set aside, and the seller is told in a
    // box over the workbench, never before it is on the screen, whichever
    // ends first: the read or the sign-in; a launch that ends before the
    // workbench is shown leaves it to the next. The box names the copy kept,
    // selectable; it is shown once per file, across launches too.
    void unreadableDraftIsToldOverTheWorkbench_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("read ends first") << "read";
        QTest::newRow("workbench first") << "workbench";
        QTest::newRow("workbench in the next launch") << "next launch";
    }
    void unreadableDraftIsToldOverTheWorkbench()
    {
        QFETCH(QString, order);
        const QByteArray truncated = R"({"productList":[{"offerId":"A","title":"甲","link":"",)";
        QVERIFY(DraftFixture::writeDraft(truncated));
        QSemaphore entered;
        QSemaphore proceed;
        const bool workbenchFirst = order == QLatin1String("workbench");
        std::atomic<bool> holdTheRead = workbenchFirst;
        DraftStore::setBeforeWorkForTests([&](bool writing) {
            if (writing || !holdTheRead.exchange(false))
                return;
            entered.release();
            (void)proceed.tryAcquire(1, 60000);
        });
        const auto restore = qScopeGuard([] { DraftStore::setBeforeWorkForTests({}); });
        if (order == QLatin1String("next launch")) {
            ShellFixture first;
            launch(first);
            QTRY_VERIFY_WITH_TIMEOUT(!first.delegate->workbenchModel()->draftLoading(), 30000);
            QVERIFY(pageDrawn(*first.delegate));
            first.delegate->applicationWillTerminate();
            QVERIFY(first.alerts->shown.isEmpty());
        }

        ShellFixture shell;
        QString shownOver;
        shell.alerts->onPresent = [&](const AlertRequest &) {
            AppDelegate &app = *shell.delegate;
            shownOver = app.currentPageName() + (app.workbenchModel()->draftLoading() ? " loading" : "")
                + (app.window()->isVisible() ? "" : " hidden");
        };
        launch(shell);
        AppDelegate &app = *shell.delegate;
        if (workbenchFirst) {
            QTRY_VERIFY_WITH_TIMEOUT(entered.available() > 0, 30000);
            QVERIFY(switchPage(app, PageRequest::SignedIn, QStringLiteral("native-workbench")));
            QVERIFY(pageDrawn(app));
            QVERIFY(shell.alerts->shown.isEmpty());
            proceed.release();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!app.workbenchModel()->draftLoading(), 30000);
            QVERIFY(pageDrawn(app));
            QVERIFY(shell.alerts->shown.isEmpty());
            QVERIFY(switchPage(app, PageRequest::SignedIn, QStringLiteral("native-workbench")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(shell.alerts->shown.size(), 1, 30000);
        QCOMPARE(shownOver, QStringLiteral("native-workbench"));
        const QStringList aside = setAsideDrafts();
        QCOMPARE(aside.size(), 1);
        const QString asidePath = TestSupport::clientFolderPath() + QLatin1Char('/') + aside.first();
        const AlertRequest alert = shell.alerts->shown.first();
        QCOMPARE(alert.title, QStringLiteral("上次的草稿无法读取"));
        QCOMPARE(alert.text,
                 QStringLiteral("草稿文件已原样另存为：\n") + asidePath + QStringLiteral("\n\n工作台从空白开始。"));
        QCOMPARE(alert.buttons, QStringList{QStringLiteral("好")});
        QVERIFY(alert.selectableText);
        QFile kept(asidePath);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), truncated);
        QVERIFY(app.workbenchModel()->productList()->isEmpty());
        QVERIFY(TestSupport::logEvents().contains(QStringLiteral("draft_set_aside_told ") + aside.first()));

        // Billing and back, then the next launch: not again.
        QVERIFY(switchPage(app, PageRequest::Billing, QStringLiteral("billing")));
        QVERIFY(switchPage(app, PageRequest::Close, QStringLiteral("native-workbench")));
        QVERIFY(pageDrawn(app));
        app.applicationWillTerminate();
        shell.delegate.reset();
        ShellFixture again;
        launch(again);
        QTRY_VERIFY_WITH_TIMEOUT(!again.delegate->workbenchModel()->draftLoading(), 30000);
        QVERIFY(switchPage(*again.delegate, PageRequest::SignedIn, QStringLiteral("native-workbench")));
        QVERIFY(pageDrawn(*again.delegate));
        QCOMPARE(shell.alerts->shown.size(), 1);
        QVERIFY(again.alerts->shown.isEmpty());
        QCOMPARE(setAsideDrafts(), aside);
    }

    // The first Tab on a page just shown marks where the focus went: the page
    // holds the keyboard from the start, so the Tab moves through the page's
    // controls instead of into the page, onto no control.
    void firstTabShowsTheFocus_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("sign-in") << "login";
        QTest::newRow("workbench") << "native-workbench";
        QTest::newRow("billing") << "billing";
    }
    void firstTabShowsTheFocus()
    {
        QFETCH(QString, page);
        ShellFixture shell;
        launch(shell);
        AppDelegate &app = *shell.delegate;
        QTRY_VERIFY_WITH_TIMEOUT(!app.workbenchModel()->draftLoading(), 30000);
        if (page != QLatin1String("login"))
            QVERIFY(switchPage(app, PageRequest::SignedIn, QStringLiteral("native-workbench")));
        if (page == QLatin1String("billing"))
            QVERIFY(switchPage(app, PageRequest::Billing, page));
        QVERIFY(QTest::qWaitForWindowActive(app.window()));
        QVERIFY(pageDrawn(app));
        // As the keyboard sends it: to the focused widget, else the window.
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Tab);
        QQuickItem *focused = app.currentPage()->quickWindow()->activeFocusItem();
        QVERIFY(focused);
        const bool field = focused->inherits("QQuickTextInput");
        QVERIFY2(field || focused->property("visualFocus").toBool(), focused->metaObject()->className());
    }

    // Quitting before the rest of the launch has run (the sign-in page's
    // first frame not drawn yet) runs it first, once: the draft is read, so
    // the save of quitting writes the draft's products back instead of an
    // empty workbench over them, and the prompt engine's lines are there.
    void quitBeforeTheLaunchFinishedKeepsTheDraft()
    {
        writeOneProductDraft();
        ShellFixture shell;
        startLaunch(shell);
        AppDelegate &app = *shell.delegate;
        QVERIFY(!app.launchFinished());
        QVERIFY(!app.workbenchModel());
        app.applicationWillTerminate();
        QCOMPARE(savedProduct(QStringLiteral("A")).value("productName").toString(), QStringLiteral("草稿里的商品"));
        QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("app_terminate"));
        QCOMPARE(eventCount(QStringLiteral("jsengine_smoke")), 1);
        // Nothing of the launch runs a second time afterwards.
        QObject *model = app.workbenchModel();
        app.finishLaunching();
        QCOMPARE(app.workbenchModel(), model);
        QCOMPARE(eventCount(QStringLiteral("jsengine_smoke")), 1);
    }

    // Quitting while a save is being written waits for it and for the save of
    // quitting itself, then logs "app_terminate".
    void quitWaitsForTheDraftWrites()
    {
        ShellFixture shell;
        launch(shell);
        AppDelegate &app = *shell.delegate;
        WorkbenchModel *model = app.workbenchModel();
        model->finishDraftLoad();
        DraftStore &store = model->draftStore();
        QSemaphore entered;
        std::atomic<bool> first = true;
        DraftStore::setBeforeWorkForTests([&](bool writing) {
            if (!writing || !first.exchange(false))
                return;
            entered.release();
            // The first write goes on only once the save of quitting waits behind it.
            const QDeadlineTimer deadline(30000);
            while (!store.hasWaitingDraft() && !deadline.hasExpired())
                QThread::msleep(1);
        });
        const auto restore = qScopeGuard([] { DraftStore::setBeforeWorkForTests({}); });
        model->product()->setProductName(QStringLiteral("保存中"));
        model->saveDraftToDisk();
        QVERIFY(entered.tryAcquire(1, 30000));
        model->product()->setProductName(QStringLiteral("退出时"));

        app.applicationWillTerminate();
        QVERIFY(!store.writing());
        QCOMPARE(store.writesMade(), quint64(2));
        QCOMPARE(savedProduct(QStringLiteral("__current__")).value("productName").toString(), QStringLiteral("退出时"));
        QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("app_terminate"));
    }

    // Quitting right after the seller asked for exports, their pictures still
    // to be decoded (the workers busy): the quit writes them first, whole,
    // opens no file manager, then saves the draft and logs "app_terminate".
    void quitWritesTheExportsAskedFor()
    {
        ShellFixture shell;
        launch(shell);
        AppDelegate &app = *shell.delegate;
        WorkbenchModel *model = app.workbenchModel();
        model->finishDraftLoad();
        AnsweringDialogs dialogs;
        QTemporaryDir target;
        const QByteArray png = TestPictures::pngBytes(4, 3);
        model->product()->setProductName(QStringLiteral("帽"));
        model->product()->setGenerated({{0, GenImage(TestPictures::dataUrl(png))}});
        model->poster()->setPosterImage(TestPictures::dataUrl(png));
        QVERIFY(TestSupport::waitForWorkers());
        const QString poster = target.filePath(QStringLiteral("海报.png"));
        dialogs.saveAnswers.enqueue(poster);
        dialogs.folderAnswers.enqueue(target.path());

        HeldWorkers held(ExportFiles::workers());
        model->poster()->exportPoster();
        model->mainImages()->exportPackage();
        // The workers go once the quit waits: nothing else runs the exports'
        // steps on this thread meanwhile.
        QTimer::singleShot(0, model, [&held] { held.release(); });
        app.applicationWillTerminate();

        QFile file(poster);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), png);
        const QDir folder(target.filePath(QStringLiteral("映岚主图_帽")));
        const QStringList written = folder.entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(written.size(), 1);
        QFile shot(folder.filePath(written.first()));
        QVERIFY(shot.open(QIODevice::ReadOnly));
        QCOMPARE(shot.readAll(), png);
        QVERIFY(shell.desktop.folders.isEmpty() && shell.desktop.revealed.isEmpty());
        QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("app_terminate"));
    }

    // Quitting right after the seller picked photos, while they are still
    // being read (the workers busy): the quit waits for them to land in the
    // product, then saves the draft with them, in the order picked. Before,
    // the quit saved the draft without them and they were gone at the next
    // launch, with no word.
    void quitKeepsThePhotosPicked()
    {
        ShellFixture shell;
        launch(shell);
        AppDelegate &app = *shell.delegate;
        WorkbenchModel *model = app.workbenchModel();
        model->finishDraftLoad();
        AnsweringDialogs dialogs;
        QTemporaryDir folder;
        QStringList files;
        QStringList expected;
        for (int i = 0; i < 4; ++i) {
            const QByteArray jpeg = TestPictures::jpegBytes(TestPictures::photoLike(40 + i, 30));
            files << folder.filePath(QStringLiteral("IMG_%1.jpg").arg(i));
            writeFile(files.last(), jpeg);
            expected << TestPictures::dataUrl(jpeg, "image/jpeg");
        }
        dialogs.openAnswers.enqueue(files);

        // The window hidden as it is at a quit: a frame drawn while the
        // global pool is held would wait for its workers to scale the page's
        // image, and never end.
        app.window()->hide();
        HeldWorkers held;
        model->mainImages()->uploadImages();
        QVERIFY(model->product()->uploaded().isEmpty());
        // The workers go once the quit waits: nothing else reads the photos
        // in meanwhile.
        QTimer::singleShot(0, model, [&held] { held.release(); });
        app.applicationWillTerminate();

        QCOMPARE(model->product()->uploaded(), expected);
        QJsonArray saved;
        for (const QString &photo : expected)
            saved.append(photo);
        QCOMPARE(savedProduct(QStringLiteral("__current__")).value("uploaded").toArray(), saved);
        QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("app_terminate"));
    }

    // The workbench page is built anew after billing; its product list sheet
    // still opens centred over the page, every time.
    void productSheetCentredOnEveryVisit()
    {
        ShellFixture shell;
        launch(shell);
        AppDelegate &app = *shell.delegate;
        WorkbenchModel *model = app.workbenchModel();
        // The draft, read on its own thread, would replace the list set here.
        QTRY_VERIFY_WITH_TIMEOUT(!model->draftLoading(), 30000);
        model->productList()->reset({ProductRow{QStringLiteral("1"), QStringLiteral("折叠围栏"), QString(), QString(),
                                                QString(), QString(), QString(), QString()}});
        QVERIFY(switchPage(app, PageRequest::SignedIn, QStringLiteral("native-workbench")));
        for (int visit = 0; visit < 2; ++visit) {
            if (visit > 0) {
                QVERIFY(switchPage(app, PageRequest::Billing, QStringLiteral("billing")));
                QVERIFY(switchPage(app, PageRequest::Close, QStringLiteral("native-workbench")));
            }
            QQuickWidget *page = app.currentPage();
            QTRY_VERIFY(page->isVisible() && page->width() > 0);
            model->setProductListOpen(true);
            // Popups live in the window's overlay, in the visual tree only.
            QQuickItem *sheet = nullptr;
            QTRY_VERIFY(
                (sheet = ViewTesting::child(page->quickWindow()->contentItem(), QStringLiteral("productListSheet")))
                && sheet->isVisible() && sheet->width() > 0);
            (void)page->grabFramebuffer();
            const QRectF shown = sheet->mapRectToScene(QRectF(0, 0, sheet->width(), sheet->height()));
            QVERIFY2(qAbs(shown.center().x() - page->width() / 2.0) <= 1
                         && qAbs(shown.center().y() - page->height() / 2.0) <= 1,
                     qPrintable(QStringLiteral("visit %1: %2 in %3x%4")
                                    .arg(visit)
                                    .arg(QDebug::toString(shown))
                                    .arg(page->width())
                                    .arg(page->height())));
            model->setProductListOpen(false);
        }
    }

    void logoutFromAnyPageKeepsDraft_data()
    {
        QTest::addColumn<bool>("fromBilling");
        QTest::addColumn<bool>("sessionPresent");
        QTest::newRow("billing page, session stored") << true << true;
        QTest::newRow("workbench, session already gone") << false << false;
    }

    void logoutFromAnyPageKeepsDraft()
    {
        QFETCH(bool, fromBilling);
        QFETCH(bool, sessionPresent);
        ShellFixture shell;
        launch(shell);
        AppDelegate &app = *shell.delegate;
        QVERIFY(switchPage(app, PageRequest::SignedIn, QStringLiteral("native-workbench")));
        if (fromBilling) {
            QVERIFY(switchPage(app, PageRequest::Billing, QStringLiteral("billing")));
            // The page's model goes through the shell's one session.
            const QObject *billing = app.currentPage()->rootObject()->property("m").value<QObject *>();
            QCOMPARE(billing->property("session").value<SignedInSession *>(), app.session());
        }
        if (sessionPresent)
            app.session()->signIn(QStringLiteral("t"), QString());
        QCOMPARE(QFile::exists(TestSupport::sessionFilePath()), sessionPresent);
        // The workbench goes through the same session.
        QCOMPARE(app.workbenchModel()->signedIn(), sessionPresent);
        const QString draft = draftPath();
        app.workbenchModel()->saveDraftToDisk();
        app.workbenchModel()->waitForDraftSaves();
        QVERIFY(QFile::exists(draft));
        QObject *model = app.workbenchModel();

        QMainWindow *window = app.window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);

        QCOMPARE(app.currentPageName(), QStringLiteral("login"));
        QVERIFY(!app.session()->signedIn());
        QVERIFY(!app.workbenchModel()->signedIn());
        QVERIFY(!QFile::exists(TestSupport::sessionFilePath()));
        QVERIFY(QFile::exists(draft));
        QCOMPARE(app.workbenchModel(), model);
        const QStringList events = TestSupport::logEvents();
        QCOMPARE(events.mid(events.size() - 2),
                 (QStringList{QStringLiteral("native_show_login"), QStringLiteral("native_logout")}));
    }

    void menuItemsAndKeys_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("about") << QStringLiteral("关于映岚AI矩阵 · 映岚 AI") << QKeySequence();
        QTest::newRow("updates") << QStringLiteral("检查更新…") << QKeySequence();
        QTest::newRow("feedback") << QStringLiteral("问题反馈与日志…") << QKeySequence();
        QTest::newRow("logout") << QStringLiteral("退出登录") << QKeySequence(QStringLiteral("Ctrl+Shift+L"));
        QTest::newRow("quit") << QStringLiteral("退出映岚 AI") << QKeySequence(QStringLiteral("Ctrl+Q"));
        QTest::newRow("undo") << QStringLiteral("撤销") << QKeySequence(QStringLiteral("Ctrl+Z"));
        QTest::newRow("redo") << QStringLiteral("重做") << QKeySequence(QStringLiteral("Ctrl+Shift+Z"));
        QTest::newRow("cut") << QStringLiteral("剪切") << QKeySequence(QStringLiteral("Ctrl+X"));
        QTest::newRow("copy") << QStringLiteral("复制") << QKeySequence(QStringLiteral("Ctrl+C"));
        QTest::newRow("paste") << QStringLiteral("粘贴") << QKeySequence(QStringLiteral("Ctrl+V"));
        QTest::newRow("select all") << QStringLiteral("全选") << QKeySequence(QStringLiteral("Ctrl+A"));
        QTest::newRow("minimise") << QStringLiteral("最小化") << QKeySequence(QStringLiteral("Ctrl+M"));
    }

    void menuItemsAndKeys()
    {
        QFETCH(QString, item);
        QFETCH(QKeySequence, keys);
        ShellFixture shell;
        launch(shell);
        QAction *action = shell.delegate->menuAction(item);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), keys);
        const QList<QAction *> menus = shell.delegate->window()->menuBar()->actions();
        QStringList titles;
        for (QAction *menu : menus)
            titles << menu->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("映岚 AI"), QStringLiteral("编辑"), QStringLiteral("窗口")}));
    }

    void aboutBoxAndMinimise()
    {
        ShellFixture shell;
        launch(shell);
        const int logSize = int(TestSupport::logLines().size());
        shell.delegate->menuAction(QStringLiteral("关于映岚AI矩阵 · 映岚 AI"))->trigger();
        QCOMPARE(shell.alerts->shown.size(), 1);
        const AlertRequest about = shell.alerts->shown.first();
        QCOMPARE(about.title, QStringLiteral("映岚AI矩阵 · 映岚 AI"));
        QCOMPARE(about.text,
                 QStringLiteral("映岚AI矩阵中的电商图文生产客户端，面向国内与跨境电商卖家。\n版本 %1（%2）")
                     .arg(QLatin1String(BuildInfo::version), QLatin1String(BuildInfo::build)));
        QCOMPARE(about.buttons, QStringList{QStringLiteral("好")});
        QCOMPARE(TestSupport::logLines().size(), logSize);

        QMainWindow *window = shell.delegate->window();
        QTRY_VERIFY(window->isVisible());
        shell.delegate->menuAction(QStringLiteral("最小化"))->trigger();
        QVERIFY(window->isMinimized());
        // Launching the client again shows the window, de-minimised.
        shell.delegate->applicationShouldHandleReopen();
        QTRY_VERIFY(!window->isMinimized());
        QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("app_reopen"));
    }

    void editItemsReachTheFocusedField()
    {
        ShellFixture shell;
        launch(shell);
        QMainWindow *window = shell.delegate->window();
        auto *page = new QQuickWidget(shell.delegate->qmlEngine(), nullptr);
        page->setResizeMode(QQuickWidget::SizeRootObjectToView);
        QQmlComponent component(shell.delegate->qmlEngine());
        component.setData("import QtQuick\nimport QtQuick.Controls\nItem { property alias field: f\n"
                          "TextField { id: f; objectName: \"field\"; width: 200; text: \"hello\"; focus: true } }",
                          QUrl(QStringLiteral("qrc:/EditProbe.qml")));
        QObject *root = component.create();
        QVERIFY2(root, qPrintable(component.errorString()));
        page->setContent(QUrl(), nullptr, root);
        window->setCentralWidget(page);
        QTRY_VERIFY(window->isVisible());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        page->setFocus();
        auto *field = root->findChild<QQuickItem *>(QStringLiteral("field"));
        field->forceActiveFocus();
        QTRY_COMPARE(page->quickWindow()->activeFocusItem(), field);

        const auto trigger = [&](const QString &item) { shell.delegate->menuAction(item)->trigger(); };
        const auto text = [&] { return field->property("text").toString(); };
        trigger(QStringLiteral("全选"));
        QCOMPARE(field->property("selectedText").toString(), QStringLiteral("hello"));
        trigger(QStringLiteral("复制"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
        trigger(QStringLiteral("剪切"));
        QCOMPARE(text(), QString());
        trigger(QStringLiteral("粘贴"));
        trigger(QStringLiteral("粘贴"));
        QCOMPARE(text(), QStringLiteral("hellohello"));
        trigger(QStringLiteral("撤销"));
        QCOMPARE(text(), QStringLiteral("hello"));
        trigger(QStringLiteral("重做"));
        QCOMPARE(text(), QStringLiteral("hellohello"));
    }

    void feedbackDialog_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("alertTitles");
        QTest::newRow("copy diagnostics")
            << 0 << QStringList{QStringLiteral("问题反馈与日志"), QStringLiteral("已复制诊断信息")};
        QTest::newRow("close") << 2 << QStringList{QStringLiteral("问题反馈与日志")};
    }

    void feedbackDialog()
    {
        QFETCH(int, button);
        QFETCH(QStringList, alertTitles);
        ShellFixture shell;
        launch(shell);
        AppDelegate &app = *shell.delegate;
        QVERIFY(switchPage(app, PageRequest::SignedIn, QStringLiteral("native-workbench")));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        shell.alerts->answers = {button};
        app.menuAction(QStringLiteral("问题反馈与日志…"))->trigger();
        QCOMPARE(shell.alerts->titles(), alertTitles);
        const AlertRequest dialog = shell.alerts->shown.first();
        QCOMPARE(dialog.buttons,
                 (QStringList{QStringLiteral("复制诊断信息"), QStringLiteral("打开日志文件"), QStringLiteral("关闭")}));
        QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("feedback_dialog_open"));
        if (button != 0) {
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
            return;
        }
        QCOMPARE(shell.alerts->shown.last().text, QStringLiteral("可以把这段信息连同问题截图一起发给技术支持。"));
        const QString report = QGuiApplication::clipboard()->text();
        const QStringList lines = report.split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 9),
                 (QStringList{
                     QStringLiteral("映岚 AI 客户端诊断信息"),
                     QStringLiteral("版本：%1（%2）").arg(AppDelegate::appVersion(), AppDelegate::appBuild()),
                     QStringLiteral("系统：") + maveloSystemVersion(), QStringLiteral("设备：") + machineHardwareName(),
                     QStringLiteral("当前页面：native-workbench"),
                     QStringLiteral("后端入口：http://127.0.0.1:9/mavelo-api/"),
                     QStringLiteral("日志文件：") + *maveloLogFilePath(), QString(), QStringLiteral("最近日志：")}));
        // The last block is the end of the log, up to this dialog's own entry.
        QVERIFY(report.endsWith(QStringLiteral("] feedback_dialog_open\n")));
        QCOMPARE(lines.mid(9),
                 TestSupport::logLines().mid(TestSupport::logLines().size() - (lines.size() - 10)) << QString());
    }

    void recentLogLines_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QByteArray eighty;
        QStringList lastSeventyNine;
        for (int i = 1; i <= 80; ++i) {
            eighty += "line " + QByteArray::number(i) + '\n';
            if (i > 1)
                lastSeventyNine << QStringLiteral("line %1").arg(i);
        }
        QTest::newRow("80 lines keep the last 79") << eighty << 80 << lastSeventyNine.join(QLatin1Char('\n')) + u'\n';
        QTest::newRow("3 lines") << QByteArray("a\nb\nc\n") << 80 << QStringLiteral("a\nb\nc\n");
        QTest::newRow("empty file") << QByteArray("") << 80 << QString();
        QTest::newRow("not UTF-8") << QByteArray("ok\n\xff\xfe\n") << 80 << QStringLiteral("暂无客户端日志");
        QTest::newRow("no file") << QByteArray() << 80 << QStringLiteral("暂无客户端日志");
    }

    void recentLogLines()
    {
        QFETCH(QByteArray, log);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        if (!log.isNull())
            writeFile(*maveloLogFilePath(), log);
        QCOMPARE(AppDelegate::recentLogLines(limit), expected);
    }

    void openLogFileShowsItInTheFileManager()
    {
        ShellFixture shell;
        shell.alerts->answers = {1};
        shell.delegate->showFeedbackAndLogs();
        // The dialog's own entry created the log: nothing more is written.
        QCOMPARE(shell.desktop.revealed, QStringList{*maveloLogFilePath()});
        QCOMPARE(TestSupport::logEvents(), QStringList{QStringLiteral("feedback_dialog_open")});

        // Deleted while the dialog was open: the file is created again first.
        QFile::remove(*maveloLogFilePath());
        shell.delegate->openLogFile();
        QCOMPARE(shell.desktop.revealed.size(), 2);
        QVERIFY(QFile::exists(*maveloLogFilePath()));
        QCOMPARE(TestSupport::logEvents(), QStringList{QStringLiteral("log_file_created")});
    }

    // A desktop without a file manager: the seller is told where the log is,
    // and gets the path on the clipboard.
    void openLogFileWithoutFileManager()
    {
        ShellFixture shell;
        shell.desktop.failing = true;
        shell.delegate->openLogFile();
        QTRY_COMPARE(shell.alerts->shown.size(), 1);
        const AlertRequest alert = shell.alerts->shown.first();
        QCOMPARE(alert.title, QStringLiteral("无法打开文件管理器"));
        QVERIFY2(alert.text.contains(*maveloLogFilePath()), qPrintable(alert.text));
        QCOMPARE(alert.buttons, QStringList{QStringLiteral("好")});
        QCOMPARE(shell.desktop.copied, QStringList{*maveloLogFilePath()});
    }

    // The menu bar keeps the desktop's font for its Latin letters and its
    // height, and draws its Chinese characters in the pages' CJK face (in
    // its Chinese forms), not in another face the system lists first.
    void menuBarSharesThePagesChineseFace()
    {
        const QFont before = QApplication::font();
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        const QString desktop = QFontInfo(before).family();
        QVERIFY(desktop != PageTypeface::cjkFamily());
        const auto barHeight = [] {
            ShellFixture shell;
            startLaunch(shell);
            return shell.delegate->window()->menuBar()->sizeHint().height();
        };
        const int heightBefore = barHeight();

        MaveloAIApplication::shareChineseFace();
        ShellFixture shell;
        startLaunch(shell);
        QMenuBar *bar = shell.delegate->window()->menuBar();
        QCOMPARE(bar->sizeHint().height(), heightBefore);
        const QString title = bar->actions().value(0)->text();
        QCOMPARE(title, QStringLiteral("映岚 AI"));
        QTextLayout layout(title, bar->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const auto faces = [&](int from, int length) {
            QStringList names;
            for (const QGlyphRun &run : layout.glyphRuns(from, length))
                names << run.rawFont().familyName();
            names.removeDuplicates();
            return names;
        };
        QCOMPARE(faces(0, 2), QStringList{PageTypeface::cjkFamily()});
        QCOMPARE(faces(3, 2), QStringList{desktop});
    }

    // Qt's own dialogs and buttons speak Chinese, whatever the system's
    // language (the tests run under the C locale): in the client's file
    // dialogs every word, the details of a seller's folder included: the
    // column names, each file's and folder's type, sizes and dates.
    void qtDialogsSpeakChinese()
    {
        const QLocale before;
        QLocale::setDefault(QLocale::c());
        QVERIFY(MaveloAIApplication::speakChinese(QCoreApplication::instance()));
        const auto restore = qScopeGuard([&] {
            for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>())
                delete translator;
            QLocale::setDefault(before);
        });
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));

        QTemporaryDir place;
        const QStringList names = SellerFolder::fill(place.path());
        QSettings().setValue(QStringLiteral("mavelo.lastOpenFolder"), place.path());
        QStringList labels;
        QStringList headers;
        QMap<QString, QStringList> details;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll.stop();
            auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            const QAbstractItemModel *files = tree->model();
            const QModelIndex folder = tree->rootIndex();
            if (QTest::qWaitFor([&] { return files->rowCount(folder) == names.size(); })) {
                for (int column = 0; column < files->columnCount(folder); ++column)
                    headers << files->headerData(column, Qt::Horizontal).toString();
                for (int row = 0; row < files->rowCount(folder); ++row) {
                    QStringList cells;
                    for (int column = 1; column < files->columnCount(folder); ++column)
                        cells << files->index(row, column, folder).data().toString();
                    details.insert(files->index(row, 0, folder).data().toString(), cells);
                }
            }
            for (QWidget *widget : dialog->findChildren<QWidget *>()) {
                if (auto *label = qobject_cast<QLabel *>(widget))
                    labels << label->text();
                if (auto *button = qobject_cast<QAbstractButton *>(widget))
                    labels << button->text();
                labels << widget->toolTip();
            }
            const QString grabs = qEnvironmentVariable("MAVELO_GRAB_DIR");
            if (!grabs.isEmpty())
                dialog->grab().save(grabs + QStringLiteral("/file-dialog-chinese.png"));
            dialog->reject();
        });
        poll.start(20);
        QVERIFY(!FileDialogs::current().openFiles({QStringLiteral("上传商品图"), {}, {}, true}));

        static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
        for (const QString &label : std::as_const(labels))
            QVERIFY2(!latinWord.match(label).hasMatch(), qPrintable(label));
        QCOMPARE(headers,
                 (QStringList{QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("类型"),
                              QStringLiteral("修改日期")}));
        QCOMPARE(details.keys(), [&] {
            QStringList sorted = names;
            sorted.sort();
            return sorted;
        }());
        QCOMPARE(details.value(QStringLiteral("上新素材")).mid(0, 2),
                 (QStringList{QString(), QStringLiteral("文件夹")}));
        static const QRegularExpression han(QStringLiteral("\\p{Han}"));
        static const QRegularExpression size(QStringLiteral("^[\\d.,]+ (字节|kB|MB)$"));
        static const QRegularExpression date(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d\\d:\\d\\d$"));
        for (auto file = details.cbegin(); file != details.cend(); ++file) {
            const QStringList &cells = file.value();
            const QString where = file.key() + QStringLiteral(": ") + cells.join(QStringLiteral(" | "));
            if (file.key() != QStringLiteral("上新素材"))
                QVERIFY2(size.match(cells.value(0)).hasMatch(), qPrintable(where));
            QVERIFY2(han.match(cells.value(1)).hasMatch(), qPrintable(where));
            QVERIFY2(date.match(cells.value(2)).hasMatch(), qPrintable(where));
        }
    }

    // The real box: application-modal, titled with the client's name, its
    // texts plain and, where asked, selectable (a path to copy), its buttons
    // in the order given.
    void messageBoxShowsButtonsInOrder_data()
    {
        QTest::addColumn<bool>("selectable");
        QTest::newRow("fixed texts") << false;
        QTest::newRow("selectable texts") << true;
    }
    void messageBoxShowsButtonsInOrder()
    {
        QFETCH(bool, selectable);
        // A style whose message boxes do not let the seller select their texts by themselves.
        const QString styleBefore = QApplication::style()->name();
        QApplication::setStyle(QStringLiteral("Windows"));
        const auto restoreStyle = qScopeGuard([&] { QApplication::setStyle(styleBefore); });
        MessageBoxAlertPresenter presenter;
        QStringList seen;
        // Runs in the box's own event loop, the box shown.
        QTimer::singleShot(0, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible())
                    continue;
                seen << box->windowTitle() << (box->windowModality() == Qt::ApplicationModal ? "modal" : "modeless")
                     << box->text() << box->informativeText();
                // Outside texts are shown as written, never read as markup.
                for (const char *name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
                    auto *label = box->findChild<QLabel *>(QLatin1String(name));
                    seen << (label && label->textFormat() == Qt::PlainText ? QStringLiteral("plain")
                                                                           : QStringLiteral("markup"));
                    seen << (label && label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)
                                 ? QStringLiteral("selectable")
                                 : QStringLiteral("fixed"));
                }
                QList<QAbstractButton *> buttons = box->buttons();
                std::sort(buttons.begin(), buttons.end(),
                          [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
                for (QAbstractButton *button : buttons)
                    seen << button->text();
                buttons.at(1)->click();
            }
        });
        AlertRequest alert{QStringLiteral("标题"),
                           QStringLiteral("<b>not markup</b>"),
                           {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}};
        alert.selectableText = selectable;
        const int answer = presenter.present(alert);
        const QString texts = selectable ? QStringLiteral("selectable") : QStringLiteral("fixed");
        QCOMPARE(
            seen,
            (QStringList{QStringLiteral("映岚 AI"), QStringLiteral("modal"), QStringLiteral("标题"),
                         QStringLiteral("<b>not markup</b>"), QStringLiteral("plain"), texts, QStringLiteral("plain"),
                         texts, QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}));
        QCOMPARE(answer, 1);
    }
};

MAVELO_TEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
