#pragma once

#include "app/AlertPresenter.h"
#include "app/UpdaterController.h"
#include "app/WindowFitting.h"
#include "service/SignedInSession.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class PromptEngine;
class QAction;
class QQmlEngine;
class QQuickWidget;
class WorkbenchModel;

// The client's one application delegate: it launches the client in a fixed
// order, owns the main window, switches its pages, builds the menus, shows the
// shell's dialogs, checks for updates and saves the draft at quit. Main thread
// only.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // Quit handling for `app`: closing the last window quits, and quitting
    // (however asked) runs applicationWillTerminate.
    void attachTo(QCoreApplication *app);

    // The launch's first steps, which write nothing and show nothing: the
    // QML engine, the menu bar and the window (not shown), built while the
    // process does not yet know whether it is the one client. Runs once;
    // applicationDidFinishLaunching runs it first when nothing did.
    void prepareLaunch();
    // The launch steps and the three delayed steps. The steps the sign-in
    // page's first frame needs run here (prepareLaunch's where they have not
    // run, then the log's "app_launch" line, the updater, the page); the rest of the
    // launch (finishLaunching) follows once that frame is drawn.
    void applicationDidFinishLaunching();
    // The launch steps the first frame does not show: the prompt engine and
    // its smoke check, the workbench model with the draft's read, the menus'
    // items. Runs once: after the sign-in page's first frame, after a second
    // at the latest, or earlier when something needs them (the workbench
    // page, quitting).
    void finishLaunching();
    bool launchFinished() const { return m_launchFinished; }
    // Saves the draft and waits until it is on disk, then logs
    // "app_terminate". Runs once.
    void applicationWillTerminate();
    // The user launched the client again while it runs: logs "app_reopen" and
    // shows the window (de-minimised, in front) on whatever page it is.
    void applicationShouldHandleReopen();

    // Version and build of this client ("0.0.0" and "0" when not set).
    static QString appVersion();
    static QString appBuild();

    // The client folder, created on demand; none when it cannot be formed or created.
    static std::optional<QString> appSupportFolder();

    // Fields.
    QMainWindow *window() const { return m_window; }
    QString currentPageName() const { return m_currentPageName; }
    QUrl updateEndpoint() const { return m_updateEndpoint; }
    PromptEngine *promptEngine() const { return m_promptEngine; }
    WorkbenchModel *workbenchModel() const { return m_workbenchModel; }
    // The seller's session: read at launch, filled by the sign-in page,
    // emptied by signing out; every page is handed it.
    SignedInSession *session() const { return m_session; }
    UpdaterController *updaterController() const { return m_updaterController.get(); }
    QQmlEngine *qmlEngine() const { return m_qmlEngine.get(); }
    // The page shown in the window.
    QQuickWidget *currentPage() const;
    // The menu bar's actions by their text ("退出登录", "复制", …).
    QAction *menuAction(const QString &text) const;

    // Window sizes for the current page.
    QSize minimumContentSize() const;
    QSize preferredContentSize() const;
    // What the window adds around the page: the menu bar, and the window
    // manager's decorations as far as they are known.
    WindowFitting::WindowChrome windowChrome() const;
    // The page's size and the window's place on the screen, for the current page.
    WindowFitting::WindowFit windowFit() const;

    // Update check.
    bool updaterPublicKeyConfigured() const;
    void configureUpdater();
    void checkForUpdatesIfNeeded();
    void checkForUpdates(bool silent);
    QUrl updateRequestURL() const;
    void showUpdateAvailable(const QJsonObject &reply);

    // Diagnostics.
    QString makeDiagnosticsReport() const;
    static QString recentLogLines(int limit);
    void openLogFile();
    void showSimpleAlert(const QString &title, const QString &text);

    // Settings a test or another platform puts in place of the real ones.
    void setAlertPresenter(std::unique_ptr<AlertPresenter> presenter);
    // The visible frame of the window's screen; none when there is no screen.
    void setVisibleFrameProvider(std::function<std::optional<QRect>()> provider);
    void setUpdaterPublicKey(const QString &key);
    // Creates the update framework's controller; without one the client's own check serves.
    void setUpdaterFactory(std::function<std::unique_ptr<UpdaterController>()> factory);

public slots:
    void showMainWindow();
    void showLogin();
    void showNativeWorkbench();
    void showNativeBilling();
    void logout();
    void logoutFromMenu();
    void showAbout();
    void showFirstRunNoticeIfNeeded();
    // Tells the seller of drafts that could not be read and were set aside,
    // each once, while the workbench with the draft read stands in the window.
    void tellOfSetAsideDrafts();
    void checkForUpdatesFromMenu();
    void showFeedbackAndLogs();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A page was put in the window (its widget is currentPage()).
    void pageShown(const QString &pageName);
    // finishLaunching has run: the prompt engine, the workbench model and
    // the menus' items are there.
    void launchCompleted();

private:
    void buildMenu();
    void fillMenus();
    void buildWindow();
    void applyWindowWork();
    void bringForward();
    void fitToScreen();
    void refitWhenFramed();
    std::optional<QRect> visibleFrame() const;
    void showPage(const QString &pageName, const QString &file, const QVariantMap &initialProperties,
                  const std::function<void(QObject *root)> &connectPage, const QString &event);
    void performEditAction(const char *method);
    // Calls tellOfSetAsideDrafts once the workbench has drawn its next frame.
    void tellOfSetAsideDraftsOnceDrawn();
    QCoro::Task<> runUpdateCheck(QUrl url, bool silent);

    // Fields, in the order the launch fills them.
    QPointer<QMainWindow> m_window;
    QString m_currentPageName = QStringLiteral("login");
    QUrl m_updateEndpoint;
    SignedInSession *m_session = nullptr;
    PromptEngine *m_promptEngine = nullptr;
    WorkbenchModel *m_workbenchModel = nullptr;
    std::unique_ptr<UpdaterController> m_updaterController;

    std::unique_ptr<QQmlEngine> m_qmlEngine;
    QPointer<QMenuBar> m_menuBar;
    bool m_launchPrepared = false;
    bool m_terminated = false;
    bool m_launchFinished = false;
    // The window manager's decorations as last seen, and the window's place
    // and size (inside its decorations) as the last fitting chose them.
    QMargins m_frameMargins;
    QRect m_fittedGeometry;

    std::unique_ptr<AlertPresenter> m_alerts;
    std::function<std::optional<QRect>()> m_visibleFrame;
    QString m_updaterPublicKey;
    std::function<std::unique_ptr<UpdaterController>()> m_updaterFactory;
};
