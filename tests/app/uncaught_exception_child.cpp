// Lets one exception escape, the way the test names in argv[1], after the
// client's uncaught-exception handler is installed.
#include "app/MaveloAIApplication.h"
#include "app/UncaughtException.h"

#include <QTimer>

#include <stdexcept>
#include <thread>

struct PlainFailure
{ };

int main(int argc, char **argv)
{
    MaveloAIApplication app(argc, argv);
    maveloInstallUncaughtExceptionHandler();
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "event-loop")
        QTimer::singleShot(0, [] { throw std::runtime_error("boom\nforged line"); });
    else if (mode == "no-reason")
        QTimer::singleShot(0, [] { throw PlainFailure(); });
    else if (mode == "thread")
        std::thread([] { throw std::out_of_range("index 7"); }).join();
    return QApplication::exec();
}
