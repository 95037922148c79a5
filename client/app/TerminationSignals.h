#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (the system, the terminal or the session
// asking the client to quit) into the Qt signal `requested`, delivered on the
// main thread through a self-pipe. One instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Catches the quit signals from now on, before any Qt object exists: the
    // first thing the process does. A signal inherited as ignored or blocked is
    // caught all the same. A signal that arrives before the instance exists
    // waits in the pipe and is reported once the event loop runs. Safe to call
    // more than once.
    static void catchEarly();

    // Calls catchEarly when it has not run yet.
    explicit TerminationSignals(QObject *parent = nullptr);
    // Restores the default actions.
    ~TerminationSignals() override;

signals:
    void requested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
