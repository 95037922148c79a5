#pragma once

#include <QString>
#include <QtTest>

namespace TestSupport {

// Points HOME and the XDG folders at a fresh temporary folder that lives until
// the process ends, so no test sees another's files or the developer's own.
// Called by MAVELO_TEST_MAIN before the application object exists.
void useFreshHome();

// The temporary HOME made by useFreshHome().
QString homePath();

// The client folder ($XDG_DATA_HOME/映岚AI) as it is now, possibly absent.
QString clientFolderPath();

// Removes the client folder and the settings file, for a test that needs a first launch.
void wipeClientState();

// Ends the process's network managers while the event loop can still run, so
// their worker threads finish and free their connections before exit.
void finishNetwork();

// Every line of the client log (without the final empty piece).
QStringList logLines();

// The event texts of the log lines (the part after "] "), in order.
QStringList logEvents();

}

// QTEST_MAIN with a QApplication, offscreen platform and a fresh HOME.
#define MAVELO_TEST_MAIN(TestObject)                                                  \
    int main(int argc, char **argv)                                                   \
    {                                                                                 \
        TestSupport::useFreshHome();                                                  \
        QApplication app(argc, argv);                                                 \
        QCoreApplication::setOrganizationName(QStringLiteral("mavelo"));              \
        QCoreApplication::setApplicationName(QStringLiteral("mavelo-ai"));            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                      \
        TestObject tc;                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                    \
        const int status = QTest::qExec(&tc, argc, argv);                             \
        TestSupport::finishNetwork();                                                 \
        return status;                                                                \
    }
