#include "app/MaveloAIApplication.h"

#include "app/AppDelegate.h"
#include "app/DeferredIconStyle.h"
#include "app/QuickRenderer.h"
#include "app/ShippedIcon.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "core/MemoryPages.h"
#include "ui/CaretRest.h"
#include "ui/PageTypeface.h"

#include <QFont>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QQuickWidget>
#include <QStandardPaths>
#include <QTextStream>
#include <QTranslator>

#include <exception>

namespace {
AppDelegate *theDelegate = nullptr;
}

MaveloAIApplication::MaveloAIApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("mavelo"));
    setApplicationName(QStringLiteral("mavelo-ai"));
    setApplicationDisplayName(QStringLiteral("映岚 AI"));
    setApplicationVersion(AppDelegate::appVersion());
    // Launchers and task bars match the window to the desktop entry and its icon.
    setDesktopFileName(applicationId());
    // Read when a pixmap of it is first asked for, not before the first frame
    // on a platform that never draws it.
    setWindowIcon(ShippedIcon::fromPngFiles(QStringLiteral(":/icons/hicolor/%1x%1/apps/") + applicationId()
                                                + QStringLiteral(".png"),
                                            {16, 24, 32, 48, 64, 128, 256}));
    setStyle(new DeferredIconStyle);
    speakChinese(this);
    shareChineseFace();
}

void MaveloAIApplication::shareChineseFace()
{
    // The window's own texts (the menu bar's titles, the dialogs) keep the
    // desktop's font for what it has, and take the characters it lacks from
    // the pages' CJK face rather than from whichever CJK face the system
    // lists first (often the Japanese one of the same collection): Chinese
    // glyphs in the Chinese forms, and one CJK face opened for the whole
    // window instead of two.
    // The desktop's font is named by the family it resolves to: a generic
    // name ("Sans Serif") is no family of its own, and Qt would take the CJK
    // face for every character then.
    QFont font = QGuiApplication::font();
    const QString desktop = QFontInfo(font).family();
    if (desktop.isEmpty() || desktop == PageTypeface::cjkFamily())
        return;
    font.setFamilies({desktop, PageTypeface::cjkFamily()});
    QApplication::setFont(font);
}

bool MaveloAIApplication::speakChinese(QCoreApplication *app)
{
    // The client writes no number or date for a file or a peer through the
    // default locale (those use QLocale::c()): only Qt's own texts follow it.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // The "qt" catalogue pulls in those of every Qt module.
    auto *qt = new QTranslator(app);
    const bool qtTexts = qt->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (qtTexts)
        app->installTranslator(qt);
    else
        delete qt;
    // The client's own texts for what Qt's lack: installed last, searched first.
    auto *own = new QTranslator(app);
    if (own->load(QStringLiteral(":/translations/mavelo-qt_zh_CN.qm")))
        app->installTranslator(own);
    else
        delete own;
    return qtTexts;
}

bool MaveloAIApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Qt cannot unwind through its event delivery: end here, where the
        // exception is still known, so the terminate handler records it.
        std::terminate();
    }
}

QString MaveloAIApplication::applicationId()
{
    return QStringLiteral("cn.mavelo.MaveloAI");
}

AppDelegate *MaveloAIApplication::delegate()
{
    if (!theDelegate)
        theDelegate = new AppDelegate;
    return theDelegate;
}

int MaveloAIApplication::main(int argc, char **argv)
{
    // The system, the terminal or the session asking the client to quit
    // (SIGTERM, SIGINT, SIGHUP) quits like the menu, from the first moment on.
    TerminationSignals::catchEarly();
    MemoryPages::limitAllocatorRetention();
    MemoryPages::interpretScripts();
    MaveloAIApplication app(argc, argv);

    // One client per user: a second launch hands over to the running client
    // (which shows its window) and ends, having written nothing and shown
    // nothing. The claim on the session bus runs beside the launch's first
    // steps, which write and show nothing either; its outcome is awaited
    // before anything is written or shown.
    SingleInstance instance;
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/映岚AI");
    instance.beginClaim(folder);

    // Before the first page: the renderer of every page, and the caret's
    // blink, which rests while the seller does not type or click.
    QuickRenderer::choose();
    const CaretRest caretRest(CaretRest::desktopRest);

    AppDelegate *appDelegate = delegate();
    appDelegate->prepareLaunch();
    const auto endEarly = [](int status) {
        delete theDelegate;
        theDelegate = nullptr;
        return status;
    };
    switch (instance.finishClaim()) {
    case SingleInstance::Claim::HandedOver:
        return endEarly(0);
    case SingleInstance::Claim::NoAnswer:
        QTextStream(stderr) << "映岚 AI is already running for this user but does not answer; not starting a second "
                               "client.\n";
        return endEarly(1);
    case SingleInstance::Claim::Primary:
        break;
    }

    appDelegate->attachTo(&app);
    QObject::connect(&instance, &SingleInstance::activationRequested, appDelegate,
                     &AppDelegate::applicationShouldHandleReopen);
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::requested, &app, [] { QCoreApplication::quit(); });
    appDelegate->applicationDidFinishLaunching();
    // What OpenGL drew the first frame with, for the next launch's choice.
    if (QQuickWidget *page = appDelegate->currentPage())
        QuickRenderer::rememberAfterFirstFrame(page->quickWindow());
    const int status = exec();
    delete theDelegate;
    theDelegate = nullptr;
    return status;
}
