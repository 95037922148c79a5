#pragma once

#include <QString>
#include <QtTest>

#include <chrono>

class QThreadPool;

namespace TestSupport {

// Points HOME and the XDG folders at a fresh temporary folder that lives until
// the process ends, so no test sees another's files or the developer's own.
// Called by MAVELO_TEST_MAIN before the application object exists.
void useFreshHome();

// The temporary HOME made by useFreshHome().
QString homePath();

// The client folder ($XDG_DATA_HOME/映岚AI) as it is now, possibly absent.
QString clientFolderPath();

// The signed-in session's file in the client folder, possibly absent.
QString sessionFilePath();

// Removes the client folder and the settings file, for a test that needs a first launch.
void wipeClientState();

// Every line of the client log (without the final empty piece).
QStringList logLines();

// The event texts of the log lines (the part after "] "), in order.
QStringList logEvents();

// Runs the event loop until the client's clock (Clock.h, sped up by the test)
// has moved on by `stated`, then once more: every timer and Clock::sleep of the
// client that was due by then has fired. This is how long a check that
// something does NOT happen lets the client try; it never stands before a
// check that something does happen.
void runClock(std::chrono::milliseconds stated);

// Waits until the global thread pool and the pools a floor's test support
// added (the pictures' decoders, see tests/common/workbench) have no work
// left, then delivers what the finished work posted back, so code awaiting a
// worker's result (a picture decoded off the main thread) has run.
bool waitForWorkers(int timeoutMs = 30000);

// What a floor's test support adds to every test that links it, from a file
// of its own that registers it while the program starts (the support
// libraries are object libraries, so such a file is always linked):
// a thread pool that waitForWorkers() waits for too, and work that
// MAVELO_TEST_MAIN does once the test functions have run (the service floor's
// ends the network managers), in the order added.
void addWorkerPool(QThreadPool *(*pool)());
void addAtEnd(void (*work)());
void runAtEnd();

// From here on a QML warning (a binding loop, a TypeError or ReferenceError, a
// value that cannot be assigned, anything reported at a .qml or .js place, and
// Qt Quick's own warnings) fails the test function during which it is printed;
// QTest::ignoreMessage still lets a test expect one. A warning printed outside
// every test function (or off the main thread) is kept for
// qmlWarningsOutsideTests(). Called by MAVELO_TEST_MAIN once Qt Test logs.
void failOnQmlWarnings();

// Whether a message is a QML warning in the sense above.
bool isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message);

// QML warnings printed while no test function ran; MAVELO_TEST_MAIN fails the
// run when there are any.
QStringList qmlWarningsOutsideTests();

}

// QTEST_MAIN with a QApplication, offscreen platform and a fresh HOME; any QML
// warning fails the test function that caused it (see failOnQmlWarnings).
#define MAVELO_TEST_MAIN(TestObject)                                                                                   \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        TestSupport::useFreshHome();                                                                                   \
        QApplication app(argc, argv);                                                                                  \
        QCoreApplication::setOrganizationName(QStringLiteral("mavelo"));                                               \
        QCoreApplication::setApplicationName(QStringLiteral("mavelo-ai"));                                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        QTest::qInit(&tc, argc, argv);                                                                                 \
        TestSupport::failOnQmlWarnings();                                                                              \
        int status = QTest::qRun();                                                                                    \
        QTest::qCleanup();                                                                                             \
        TestSupport::runAtEnd();                                                                                       \
        if (!TestSupport::qmlWarningsOutsideTests().isEmpty()) {                                                       \
            fprintf(stderr, "QML warnings outside the test functions:\n  %s\n",                                        \
                    qPrintable(TestSupport::qmlWarningsOutsideTests().join(QStringLiteral("\n  "))));                  \
            status = status ? status : 1;                                                                              \
        }                                                                                                              \
        return status;                                                                                                 \
    }
