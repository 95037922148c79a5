#include "app/MaveloAIApplication.h"

#include "app/AppDelegate.h"
#include "app/DeferredIconStyle.h"
#include "app/TerminationSignals.h"

#include <exception>

namespace {
AppDelegate *theDelegate = nullptr;
}

MaveloAIApplication::MaveloAIApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("mavelo"));
    setApplicationName(QStringLiteral("mavelo-ai"));
    setApplicationDisplayName(QStringLiteral("映岚 AI"));
    setApplicationVersion(AppDelegate::appVersion());
    setStyle(new DeferredIconStyle);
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

AppDelegate *MaveloAIApplication::delegate()
{
    if (!theDelegate)
        theDelegate = new AppDelegate;
    return theDelegate;
}

int MaveloAIApplication::main(int argc, char **argv)
{
    MaveloAIApplication app(argc, argv);
    AppDelegate *appDelegate = delegate();
    appDelegate->attachTo(&app);
    // The system asking the client to quit (SIGTERM, SIGINT) quits like the menu.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::requested, &app, [] { QCoreApplication::quit(); });
    appDelegate->applicationDidFinishLaunching();
    const int status = exec();
    delete theDelegate;
    theDelegate = nullptr;
    return status;
}
