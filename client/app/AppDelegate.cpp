#include "app/AppDelegate.h"

#include "BuildInfo.h"
#include "core/ClientLog.h"
#include "core/QuitWait.h"
#include "app/UncaughtException.h"
#include "app/UpdateCheck.h"
#include "prompt/PromptEngine.h"
#include "service/ServiceTransport.h"
#include "signin/LoginModel.h"
#include "workbench/draft/DraftFile.h"
#include "workbench/model/WorkbenchModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

namespace {
const QString firstRunKey = QStringLiteral("mavelo.didShowFirstRunNotice.v1");
}

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_updateEndpoint(ServiceTransport::defaultBase() + QStringLiteral("/client/update"))
    , m_session(new SignedInSession(this))
    , m_alerts(std::make_unique<MessageBoxAlertPresenter>())
    , m_updaterPublicKey(QString::fromUtf8(BuildInfo::updaterPublicKey))
{
}

AppDelegate::~AppDelegate()
{
    // Pages first: they hold objects of the QML engine and observe the model.
    delete m_window.data();
    if (m_menuBar && !m_menuBar->parent())
        delete m_menuBar.data();
}

void AppDelegate::attachTo(QCoreApplication *app)
{
    QGuiApplication::setQuitOnLastWindowClosed(true);
    connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

QString AppDelegate::appVersion()
{
    const QString version = QString::fromUtf8(BuildInfo::version);
    return version.isEmpty() ? QStringLiteral("0.0.0") : version;
}

QString AppDelegate::appBuild()
{
    const QString build = QString::fromUtf8(BuildInfo::build);
    return build.isEmpty() ? QStringLiteral("0") : build;
}

std::optional<QString> AppDelegate::appSupportFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return std::nullopt;
    const QString folder = base + QStringLiteral("/映岚AI");
    if (!QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

void AppDelegate::prepareLaunch()
{
    if (std::exchange(m_launchPrepared, true))
        return;
    if (!m_qmlEngine)
        m_qmlEngine = std::make_unique<QQmlEngine>();
    buildMenu();
    buildWindow();
}

void AppDelegate::applicationDidFinishLaunching()
{
    prepareLaunch();
    // An ordinary windowed application on Linux needs no activation policy.
    maveloInstallUncaughtExceptionHandler();
    maveloAppendLog(QStringLiteral("app_launch version=") + appVersion() + QStringLiteral(" build=") + appBuild()
                    + QStringLiteral(" system=") + maveloSystemVersion());
    connect(this, &AppDelegate::pageShown, this, [this](const QString &pageName) {
        if (pageName == QLatin1String("native-workbench"))
            tellOfSetAsideDraftsOnceDrawn();
    });
    configureUpdater();
    showLogin();
    showMainWindow();
    // What the sign-in page does not show waits for its first frame: that
    // frame is the card the seller acts on, and everything built before it
    // delays it. The page finishes itself first (once its frame is in the
    // window), then the launch; a window never drawn (hidden, on no screen)
    // waits a second.
    if (QQuickWidget *page = currentPage()) {
        if (auto *login = page->rootObject() ? page->rootObject()->findChild<LoginModel *>() : nullptr)
            connect(login, &LoginModel::pageDrawnChanged, this, &AppDelegate::finishLaunching, Qt::QueuedConnection);
    }
    QTimer::singleShot(1000, this, &AppDelegate::finishLaunching);
    // The window is brought forward once more, at once when the timer fires:
    // on a busy machine this timer and the first-run notice's come due
    // together, and a window brought forward on a later turn of the event
    // loop would be raised from inside the notice's own loop, above the
    // notice until the notice is raised again. It is not fitted again: the
    // window was fitted when it was shown, and is fitted again only by a
    // new frame; by now the user may have moved or resized it.
    QTimer::singleShot(300, this, &AppDelegate::bringForward);
    QTimer::singleShot(800, this, &AppDelegate::showFirstRunNoticeIfNeeded);
    QTimer::singleShot(2000, this, &AppDelegate::checkForUpdatesIfNeeded);
}

void AppDelegate::finishLaunching()
{
    if (std::exchange(m_launchFinished, true))
        return;
    // The draft is read on the draft store's thread, begun first so that it
    // runs beside the rest of this step. Until it is in, the workbench shows
    // that it is loading and saves wait for it.
    m_workbenchModel = new WorkbenchModel(m_session, this);
    // A draft that could not be read is told of over the workbench, whichever
    // comes first: the read's end or the workbench.
    connect(m_workbenchModel, &WorkbenchModel::draftLoadingChanged, this, &AppDelegate::tellOfSetAsideDraftsOnceDrawn);
    connect(m_workbenchModel, &WorkbenchModel::draftSetAside, this, &AppDelegate::tellOfSetAsideDraftsOnceDrawn);
    m_workbenchModel->promiseDraftLoad();
    m_workbenchModel->beginPromisedDraftLoad();
    // The workbench page asks for the billing page on a later turn of the
    // event loop (after its own handler has returned); the update check runs at once.
    connect(m_workbenchModel, &WorkbenchModel::billingRequested, this, &AppDelegate::showNativeBilling,
            Qt::QueuedConnection);
    connect(m_workbenchModel, &WorkbenchModel::updateCheckRequested, this, &AppDelegate::checkForUpdatesFromMenu);
    m_promptEngine = &PromptEngine::shared();
    m_promptEngine->smokeCheck();
    fillMenus();
    emit launchCompleted();
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    // Quitting before the rest of the launch has run runs it first: the
    // draft is read, and the save below writes it back.
    finishLaunching();
    if (m_workbenchModel) {
        // What the seller asked for is finished first (the files of the
        // exports written, the photos picked read into their product): their
        // steps between the workers' parts need this thread, whose event
        // loop has ended. Anything that lands while they run is in the save
        // below.
        QuitWait::finish(QuitWait::bound);
        // The draft still being read is restored first, so the last save
        // writes it back with the rest instead of replacing it; then every
        // save is waited for.
        m_workbenchModel->finishDraftLoad();
        m_workbenchModel->saveDraftToDisk();
        m_workbenchModel->waitForDraftSaves();
    }
    maveloAppendLog(QStringLiteral("app_terminate"));
}

void AppDelegate::applicationShouldHandleReopen()
{
    maveloAppendLog(QStringLiteral("app_reopen"));
    showMainWindow();
}

void AppDelegate::setAlertPresenter(std::unique_ptr<AlertPresenter> presenter)
{
    m_alerts = std::move(presenter);
}

void AppDelegate::setVisibleFrameProvider(std::function<std::optional<QRect>()> provider)
{
    m_visibleFrame = std::move(provider);
}

void AppDelegate::setUpdaterPublicKey(const QString &key)
{
    m_updaterPublicKey = key;
}

void AppDelegate::setUpdaterFactory(std::function<std::unique_ptr<UpdaterController>()> factory)
{
    m_updaterFactory = std::move(factory);
}

void AppDelegate::buildMenu()
{
    // The menu bar lives in the main window on Linux; buildWindow installs it.
    // The first frame shows the bar with its three menus; their items are
    // added once the launch finishes (fillMenus).
    auto *bar = new QMenuBar;
    m_menuBar = bar;
    bar->addMenu(QStringLiteral("映岚 AI"));
    bar->addMenu(QStringLiteral("编辑"));
    bar->addMenu(QStringLiteral("窗口"));
}

void AppDelegate::fillMenus()
{
    if (!m_menuBar)
        return;
    const QList<QAction *> menus = m_menuBar->actions();
    if (menus.size() != 3 || !menus[0]->menu() || !menus[1]->menu() || !menus[2]->menu())
        return;
    const auto add = [this](QMenu *menu, const QString &text, const QKeySequence &keys, auto &&slot) {
        QAction *action = menu->addAction(text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, std::forward<decltype(slot)>(slot));
        return action;
    };

    QMenu *appMenu = menus[0]->menu();
    add(appMenu, QStringLiteral("关于映岚AI矩阵 · 映岚 AI"), {}, &AppDelegate::showAbout);
    add(appMenu, QStringLiteral("检查更新…"), {}, &AppDelegate::checkForUpdatesFromMenu);
    add(appMenu, QStringLiteral("问题反馈与日志…"), {}, &AppDelegate::showFeedbackAndLogs);
    appMenu->addSeparator();
    add(appMenu, QStringLiteral("退出登录"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
        &AppDelegate::logoutFromMenu);
    appMenu->addSeparator();
    add(appMenu, QStringLiteral("退出映岚 AI"), QKeySequence(Qt::CTRL | Qt::Key_Q), [] { QCoreApplication::quit(); });

    QMenu *editMenu = menus[1]->menu();
    add(editMenu, QStringLiteral("撤销"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { performEditAction("undo"); });
    add(editMenu, QStringLiteral("重做"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
        [this] { performEditAction("redo"); });
    editMenu->addSeparator();
    add(editMenu, QStringLiteral("剪切"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { performEditAction("cut"); });
    add(editMenu, QStringLiteral("复制"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { performEditAction("copy"); });
    add(editMenu, QStringLiteral("粘贴"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] { performEditAction("paste"); });
    add(editMenu, QStringLiteral("全选"), QKeySequence(Qt::CTRL | Qt::Key_A),
        [this] { performEditAction("selectAll"); });

    QMenu *windowMenu = menus[2]->menu();
    add(windowMenu, QStringLiteral("最小化"), QKeySequence(Qt::CTRL | Qt::Key_M), [this] {
        if (m_window)
            m_window->showMinimized();
    });
}

QAction *AppDelegate::menuAction(const QString &text) const
{
    if (!m_menuBar)
        return nullptr;
    for (QAction *top : m_menuBar->actions()) {
        if (!top->menu())
            continue;
        for (QAction *action : top->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

void AppDelegate::showAbout()
{
    m_alerts->present({QStringLiteral("映岚AI矩阵 · 映岚 AI"),
                       QStringLiteral("映岚AI矩阵中的电商图文生产客户端，面向国内与跨境电商卖家。\n版本 ")
                           + appVersion() + QStringLiteral("（") + appBuild() + QStringLiteral("）"),
                       {QStringLiteral("好")}});
}

void AppDelegate::showFirstRunNoticeIfNeeded()
{
    QSettings settings;
    if (settings.value(firstRunKey, false).toBool())
        return;
    settings.setValue(firstRunKey, true);
    settings.sync();
    m_alerts->present(
        {QStringLiteral("欢迎使用映岚AI矩阵 · 映岚 AI"),
         QStringLiteral("映岚 AI 是映岚AI矩阵中的电商图文生产客户端。客户端会把草稿和生成记录保存在本机应用数据目录，"
                        "导出的上新包会保存到“下载/映岚AI”。生成、登录、短信和积分会访问 ")
             + QString::fromUtf8(BuildInfo::serviceHost) + QStringLiteral(" 及后台配置的 AI 服务。"),
         {QStringLiteral("开始使用")}});
    maveloAppendLog(QStringLiteral("first_run_notice_shown"));
}

void AppDelegate::tellOfSetAsideDraftsOnceDrawn()
{
    if (m_currentPageName != QLatin1String("native-workbench") || !m_workbenchModel || m_workbenchModel->draftLoading())
        return;
    QQuickWidget *page = currentPage();
    if (!page || !page->quickWindow())
        return;
    connect(page->quickWindow(), &QQuickWindow::afterRendering, this, &AppDelegate::tellOfSetAsideDrafts,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    page->quickWindow()->update();
}

void AppDelegate::tellOfSetAsideDrafts()
{
    // Only over the workbench the seller sees, with the draft read: what it
    // shows then is what the box speaks of.
    if (m_currentPageName != QLatin1String("native-workbench") || !m_workbenchModel || m_workbenchModel->draftLoading()
        || !m_window || !m_window->isVisible())
        return;
    const QStringList paths = DraftFile::setAsideToTell();
    if (paths.isEmpty())
        return;
    // Noted as told before the box shows: it waits for the seller, and
    // nothing meanwhile may show it a second time.
    DraftFile::setAsideTold(paths);
    AlertRequest alert{QStringLiteral("上次的草稿无法读取"),
                       QStringLiteral("草稿文件已原样另存为：\n") + paths.join(QLatin1Char('\n'))
                           + QStringLiteral("\n\n工作台从空白开始。"),
                       {QStringLiteral("好")}};
    alert.selectableText = true;
    m_alerts->present(alert);
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    maveloAppendLog(QStringLiteral("draft_set_aside_told ") + names.join(QLatin1Char(' ')));
}
