/*
 * Carries quit signals from the asynchronous handler to Qt code through a socket pair: onSignal
 * writes the signal's number as one byte to end 0, a notifier on end 1 wakes readPipe, and that
 * emits requested. The pair and the signal actions belong to the whole process, so catchEarly sets
 * them up once and the destructor undoes them.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

int signalPipe[2] = {-1, -1};
constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onSignal(int signalNumber)
{
    // The handler may interrupt code that is about to read errno, which write can change.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

void setAction(void (*handler)(int))
{
    struct sigaction action
    { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = handler == SIG_DFL ? 0 : SA_RESTART;
    for (const int signalNumber : quitSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

}

void TerminationSignals::catchEarly()
{
    if (signalPipe[0] >= 0)
        return;
    // Non-blocking at both ends: a full buffer cannot hang the handler, and readPipe's loop ends
    // once the bytes are drained.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    // A handler replaces an inherited "ignore" (a background job of a shell);
    // an inherited block is lifted so the handler runs. Threads started later
    // inherit this mask.
    setAction(onSignal);
    sigset_t quitSet;
    sigemptyset(&quitSet);
    for (const int signalNumber : quitSignals)
        sigaddset(&quitSet, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &quitSet, nullptr);
}

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    catchEarly();
    if (signalPipe[1] < 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals()
{
    if (signalPipe[0] < 0)
        return;
    // The handler goes first, so that no signal writes to a closed descriptor, and the notifier
    // goes before the descriptor it watches.
    setAction(SIG_DFL);
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    while (::read(signalPipe[1], &byte, 1) == 1)
        emit requested(byte);
}
