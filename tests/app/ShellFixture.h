#pragma once

// Helpers shared by the shell's tests: a scripted stand-in for the modal
// alerts and a delegate wired to it, with a recording desktop.

#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "app/AppDelegate.h"

#include <QCoreApplication>
#include <QList>
#include <QTest>
#include <qt6keychain/keychain.h>
#include <QUrl>

#include <functional>
#include <memory>

// Records every alert and answers with the next scripted button index (0 when
// none is left), without showing anything.
struct AlertScript
{
    QList<AlertRequest> shown;
    QList<int> answers;
    std::function<void(const AlertRequest &)> onPresent;

    QStringList titles() const
    {
        QStringList out;
        for (const AlertRequest &alert : shown)
            out << alert.title;
        return out;
    }
};

class ScriptedAlerts : public AlertPresenter
{
public:
    explicit ScriptedAlerts(std::shared_ptr<AlertScript> script) : m_script(std::move(script)) { }
    int present(const AlertRequest &alert) override
    {
        m_script->shown << alert;
        if (m_script->onPresent)
            m_script->onPresent(alert);
        return m_script->answers.isEmpty() ? 0 : m_script->answers.takeFirst();
    }

private:
    std::shared_ptr<AlertScript> m_script;
};

// A delegate whose alerts, desktop and screen are the test's.
struct ShellFixture
{
    std::shared_ptr<AlertScript> alerts = std::make_shared<AlertScript>();
    RecordingDesktop desktop;
    std::unique_ptr<AppDelegate> delegate;

    explicit ShellFixture(std::optional<QRect> screen = QRect(0, 0, 1920, 1080))
        : delegate(std::make_unique<AppDelegate>())
    {
        delegate->setAlertPresenter(std::make_unique<ScriptedAlerts>(alerts));
        delegate->setVisibleFrameProvider([screen] { return screen; });
    }
};

// For a test's init: no client state (the next launch is a first launch), and
// the service root a closed port, so a check sent by the delayed launch step
// goes nowhere.
inline void launchAfresh()
{
    TestSupport::wipeClientState();
    qputenv("MAVELO_SERVICE_ROOT", "http://127.0.0.1:9/mavelo-api");
}

// Lets the keychain reads that sign-in pages start finish (they run as
// children of the application), so no task is left waiting when a test ends.
inline bool keychainJobsFinished()
{
    return QTest::qWaitFor([] { return QCoreApplication::instance()->findChildren<QKeychain::Job *>().isEmpty(); },
                           30000);
}
