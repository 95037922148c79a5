// The main window and its pages.
#include "app/AppDelegate.h"

#include "core/ClientLog.h"
#include "core/Questions.h"
#include "app/WindowFitting.h"
#include "workbench/model/WorkbenchModel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaMethod>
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

QSize AppDelegate::fittedContentSize() const
{
    return WindowFitting::fittedContentSize(preferredContentSize(), visibleFrame());
}

QRect AppDelegate::initialWindowFrame() const
{
    return WindowFitting::initialWindowFrame(windowSizeFor(fittedContentSize()), visibleFrame());
}

QSize AppDelegate::windowSizeFor(QSize contentSize) const
{
    // The page sizes are those of the page area. On Linux the menu bar stands
    // inside the window above it (unless the desktop shows it elsewhere).
    if (!m_menuBar || m_menuBar->isNativeMenuBar())
        return contentSize;
    const int barHeight = m_menuBar->hasHeightForWidth() ? m_menuBar->heightForWidth(contentSize.width())
                                                          : m_menuBar->sizeHint().height();
    return contentSize + QSize(0, std::max(0, barHeight));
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
    window->setGeometry(initialWindowFrame());
    window->setMinimumSize(windowSizeFor(minimumContentSize().boundedTo(fittedContentSize())));
    window->setCentralWidget(new QWidget);
    window->installEventFilter(this);
    if (auto *boxes = dynamic_cast<MessageBoxAlertPresenter *>(m_alerts.get()))
        boxes->setParentWindow(window);
    Questions::setParentWindow(window);
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the main window quits the client, even when a queued
    // showMainWindow would bring the window back before Qt notices that the
    // last window closed.
    if (event->type() == QEvent::Close && watched == m_window)
        QTimer::singleShot(0, this, [] { QCoreApplication::quit(); });
    return QObject::eventFilter(watched, event);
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
    const QSize fitted = fittedContentSize();
    // On a screen smaller than the page's minimum the window keeps the fitted
    // size, so the minimum the user may drag to is never above it.
    m_window->setMinimumSize(windowSizeFor(minimumContentSize().boundedTo(fitted)));
    const QSize windowSize = windowSizeFor(fitted);
    m_window->resize(windowSize);
    if (const auto frame = visibleFrame())
        m_window->move(WindowFitting::centred(windowSize, *frame).topLeft());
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
                           const QList<std::pair<const char *, const char *>> &callbacks, const QString &event)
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

    // Sign-in, billing and back switch pages on a later turn of the event loop
    // (after the page's own handler has returned); the update request runs at
    // once. Either way a connection whose receiver is gone does nothing.
    if (root) {
        const QMetaObject *pageMeta = root->metaObject();
        for (const auto &[signal, slot] : callbacks) {
            const int signalIndex = pageMeta->indexOfSignal(signal);
            const int slotIndex = metaObject()->indexOfSlot(slot);
            if (signalIndex < 0 || slotIndex < 0) {
                qWarning() << "page" << file << "lacks" << signal;
                continue;
            }
            const bool immediate = qstrcmp(slot, "checkForUpdatesFromMenu()") == 0;
            connect(root, pageMeta->method(signalIndex), this, metaObject()->method(slotIndex),
                    immediate ? Qt::DirectConnection : Qt::QueuedConnection);
        }
    }

    page->setFocus();
    if (pageName == QLatin1String("login"))
        m_window->setMinimumSize(windowSizeFor(minimumContentSize().boundedTo(fittedContentSize())));
    showMainWindow();
    emit pageShown(pageName);
    maveloAppendLog(event);
}

void AppDelegate::showLogin()
{
    showPage(QStringLiteral("login"), QStringLiteral("LoginView.qml"), {}, {{"success()", "showNativeWorkbench()"}},
             QStringLiteral("native_show_login"));
}

void AppDelegate::showNativeWorkbench()
{
    showPage(QStringLiteral("native-workbench"), QStringLiteral("WorkbenchView.qml"),
             {{QStringLiteral("m"), QVariant::fromValue(m_workbenchModel)}},
             {{"openBilling()", "showNativeBilling()"}, {"checkForUpdates()", "checkForUpdatesFromMenu()"}},
             QStringLiteral("native_workbench_show"));
}

void AppDelegate::showNativeBilling()
{
    showPage(QStringLiteral("billing"), QStringLiteral("BillingView.qml"), {}, {{"close()", "showNativeWorkbench()"}},
             QStringLiteral("native_billing_show"));
}

void AppDelegate::logout()
{
    m_authStore.clear();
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
