// The main window and its pages.
#include "app/AppDelegate.h"

#include "core/ClientLog.h"
#include "core/Questions.h"
#include "app/WindowFitting.h"
#include "app/WindowFrameWatch.h"
#include "billing/BillingModel.h"
#include "signin/LoginModel.h"
#include "workbench/model/WorkbenchModel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

QSize AppDelegate::minimumContentSize() const
{
    return WindowFitting::minimumContentSize(m_currentPageName);
}

QSize AppDelegate::preferredContentSize() const
{
    return WindowFitting::preferredContentSize(m_currentPageName);
}

WindowFitting::WindowChrome AppDelegate::windowChrome() const
{
    WindowFitting::WindowChrome chrome;
    // On Linux the menu bar stands inside the window above the page (unless
    // the desktop shows it elsewhere).
    if (m_menuBar && !m_menuBar->isNativeMenuBar()) {
        const int width = preferredContentSize().width();
        chrome.menuBar = std::max(
            0, m_menuBar->hasHeightForWidth() ? m_menuBar->heightForWidth(width) : m_menuBar->sizeHint().height());
    }
    chrome.frame = m_frameMargins;
    return chrome;
}

WindowFitting::WindowFit AppDelegate::windowFit() const
{
    return WindowFitting::fitWindow(preferredContentSize(), minimumContentSize(), visibleFrame(), windowChrome());
}

std::optional<QRect> AppDelegate::visibleFrame() const
{
    if (m_visibleFrame)
        return m_visibleFrame();
    QScreen *screen = nullptr;
    if (m_window && m_window->windowHandle())
        screen = m_window->windowHandle()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

void AppDelegate::buildWindow()
{
    auto *window = new QMainWindow;
    m_window = window;
    window->setWindowTitle(QStringLiteral("映岚 AI"));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.98f, 0.97f, 0.96f));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    if (m_menuBar)
        window->setMenuBar(m_menuBar);
    // Where the platform knows the window's decorations before it is shown,
    // the first fit counts them, so the window is not fitted (and its first
    // frame drawn) a second time once it is up.
    window->winId();
    m_frameMargins = WindowFrameWatch::frame(window);
    const WindowFitting::WindowFit fit = windowFit();
    window->setGeometry(fit.geometry);
    window->setMinimumSize(fit.minimumPage + QSize(0, windowChrome().menuBar));
    window->setCentralWidget(new QWidget);
    window->installEventFilter(this);
    // The window manager frames the window after it is shown, often around
    // the place where it stands: no move or resize tells of that.
    connect(new WindowFrameWatch(window), &WindowFrameWatch::frameMayHaveChanged, this, &AppDelegate::refitWhenFramed);
    if (auto *boxes = dynamic_cast<MessageBoxAlertPresenter *>(m_alerts.get()))
        boxes->setParentWindow(window);
    Questions::setParentWindow(window);
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The event's type first: while the window is destroyed, the events it
    // still sends must not reach the comparison below.
    const QEvent::Type type = event->type();
    if ((type != QEvent::Close && type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show)
        || watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (type) {
    case QEvent::Close:
        // Closing the main window quits the client, even when a queued
        // showMainWindow would bring the window back before Qt notices that
        // the last window closed.
        QTimer::singleShot(0, this, [] { QCoreApplication::quit(); });
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        refitWhenFramed();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::refitWhenFramed()
{
    // A window manager puts its decorations around the window only after the
    // window is shown: until then they are unknown (and there are none
    // without a window manager). Once they are known, and whenever they
    // change, the window is fitted again, so that the title bar, the menu bar
    // and the whole page stand on the screen; unless the user has moved,
    // resized or maximised the window since it was fitted (a busy client can
    // learn of the frame only after the user has dragged it by its title bar).
    if (!m_window || !m_window->isVisible() || !m_window->windowHandle())
        return;
    const QMargins frame = WindowFrameWatch::frame(m_window);
    if (frame == m_frameMargins)
        return;
    // Untouched is where the window stands on the server, not where the
    // client last heard it stands: a move or resize the client has not
    // handled yet (it was busy) is the user's all the same, and a window
    // manager's word may name a place the window never takes. openbox, when
    // it changes its theme, first tells the window of a place counted from
    // its old frame's corner with the new title bar, then moves its frame,
    // states the new extents and only last tells of the real, unchanged
    // place; read between the two, Qt's geometry is off by the difference of
    // the title bars. Qt's geometry only where the server cannot tell.
    const std::optional<QRect> onServer = WindowFrameWatch::placeOnServer(m_window);
    const bool untouched = onServer.value_or(m_window->geometry()) == m_fittedGeometry
        && !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    m_frameMargins = frame;
    const QString event = QStringLiteral("window_frame left=%1 top=%2 right=%3 bottom=%4 refit=%5")
                              .arg(frame.left())
                              .arg(frame.top())
                              .arg(frame.right())
                              .arg(frame.bottom())
                              .arg(untouched ? QStringLiteral("true") : QStringLiteral("false"));
    if (!untouched) {
        maveloAppendLog(event);
        return;
    }
    QTimer::singleShot(0, this, [this, event] {
        fitToScreen();
        maveloAppendLog(event);
    });
}

void AppDelegate::fitToScreen()
{
    if (!m_window)
        return;
    if (m_window->isVisible() && m_window->windowHandle())
        m_frameMargins = WindowFrameWatch::frame(m_window);
    const WindowFitting::WindowFit fit = windowFit();
    const int menuBar = windowChrome().menuBar;
    // On a screen smaller than the page's minimum the window keeps the fitted
    // size, so the minimum the user may drag to is never above it.
    m_window->setMinimumSize(fit.minimumPage + QSize(0, menuBar));
    // The window's own place inside the decorations just read: a move by
    // the frame's corner would count the decorations Qt last saw with a move
    // or resize, none when the window was framed where it stands.
    m_fittedGeometry = fit.geometry;
    m_window->setGeometry(m_fittedGeometry);
}

void AppDelegate::showMainWindow()
{
    QTimer::singleShot(0, this, &AppDelegate::applyWindowWork);
}

void AppDelegate::applyWindowWork()
{
    if (!m_window)
        buildWindow();
    if (!m_window->centralWidget())
        m_window->setCentralWidget(new QWidget);
    fitToScreen();
    bringForward();
}

void AppDelegate::bringForward()
{
    if (!m_window)
        return;
    m_window->setWindowOpacity(1.0);
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // An open dialog (the first-run notice, an alert) stays above the window
    // and keeps the focus: the window is only brought up behind it.
    if (QWidget *dialog = QApplication::activeModalWidget(); dialog && dialog != m_window) {
        dialog->raise();
        dialog->activateWindow();
    }
}

QQuickWidget *AppDelegate::currentPage() const
{
    return m_window ? qobject_cast<QQuickWidget *>(m_window->centralWidget()) : nullptr;
}

void AppDelegate::showPage(const QString &pageName, const QString &file, const QVariantMap &initialProperties,
                           const std::function<void(QObject *root)> &connectPage, const QString &event)
{
    if (!m_qmlEngine)
        m_qmlEngine = std::make_unique<QQmlEngine>();
    if (!m_window)
        buildWindow();

    // The page widget sits in the window before its root object exists, and
    // the root is handed over without a source URL: a QQuickWidget that has a
    // source builds its root anew from it whenever its top-level window
    // changes (on the OpenGL backend), which would drop the initial
    // properties and the connections made below and leave a second page.
    const QUrl source(QStringLiteral("qrc:/Mavelo/") + file);
    auto *page = new QQuickWidget(m_qmlEngine.get(), m_window);
    page->setResizeMode(QQuickWidget::SizeRootObjectToView);
    // The page covers its whole area with its own frame, so the window does
    // not fill a background under it first.
    page->setAttribute(Qt::WA_OpaquePaintEvent);
    m_currentPageName = pageName;
    m_window->setCentralWidget(page);
    auto *component = new QQmlComponent(m_qmlEngine.get(), source, QQmlComponent::PreferSynchronous, page);
    QObject *root = component->isReady() ? component->createWithInitialProperties(initialProperties) : nullptr;
    if (!root)
        qWarning().noquote() << "page" << file << "failed to load:" << component->errorString();
    page->setContent(QUrl(), component, root);

    if (root && connectPage)
        connectPage(root);

    // A child added to a visible window is shown only on a later turn of the
    // event loop, and a hidden widget cannot take the focus: the new page
    // would be left without it, and the first Tab would only move the focus
    // into the page, onto no control. Shown now, it holds the keyboard at once.
    page->show();
    page->setFocus();
    if (pageName == QLatin1String("login"))
        m_window->setMinimumSize(windowFit().minimumPage + QSize(0, windowChrome().menuBar));
    showMainWindow();
    emit pageShown(pageName);
    maveloAppendLog(event);
}

// The object a page made for itself (its `m`), or null with a warning.
template<typename Model>
static Model *pageModel(QObject *root, const QString &file)
{
    auto *model = root->findChild<Model *>(QString(), Qt::FindDirectChildrenOnly);
    if (!model)
        qWarning().noquote() << "page" << file << "lacks its" << Model::staticMetaObject.className();
    return model;
}

// Sign-in and back switch pages on a later turn of the event loop (after the
// page's own handler has returned); a connection whose page is gone does nothing.
void AppDelegate::showLogin()
{
    const QString file = QStringLiteral("LoginView.qml");
    showPage(
        QStringLiteral("login"), file, {{QStringLiteral("session"), QVariant::fromValue(m_session)}},
        [this, file](QObject *root) {
            if (auto *model = pageModel<LoginModel>(root, file))
                connect(model, &LoginModel::signedIn, this, &AppDelegate::showNativeWorkbench, Qt::QueuedConnection);
        },
        QStringLiteral("native_show_login"));
}

void AppDelegate::showNativeWorkbench()
{
    // The workbench's requests come through its model, heard since launch;
    // a seller in before the launch has finished needs the model (and the
    // draft's read) now.
    finishLaunching();
    showPage(QStringLiteral("native-workbench"), QStringLiteral("WorkbenchView.qml"),
             {{QStringLiteral("m"), QVariant::fromValue(m_workbenchModel)}}, {},
             QStringLiteral("native_workbench_show"));
}

void AppDelegate::showNativeBilling()
{
    const QString file = QStringLiteral("BillingView.qml");
    showPage(
        QStringLiteral("billing"), file, {{QStringLiteral("session"), QVariant::fromValue(m_session)}},
        [this, file](QObject *root) {
            if (auto *model = pageModel<BillingModel>(root, file))
                connect(model, &BillingModel::closeRequested, this, &AppDelegate::showNativeWorkbench,
                        Qt::QueuedConnection);
        },
        QStringLiteral("native_billing_show"));
}

void AppDelegate::logout()
{
    m_session->signOut();
    showLogin();
    maveloAppendLog(QStringLiteral("native_logout"));
}

void AppDelegate::logoutFromMenu()
{
    logout();
}

void AppDelegate::performEditAction(const char *method)
{
    QQuickWidget *page = currentPage();
    if (!page || !page->quickWindow())
        return;
    QQuickItem *item = page->quickWindow()->activeFocusItem();
    if (!item)
        return;
    const QByteArray signature = QByteArray(method) + "()";
    if (item->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(item, method);
}
