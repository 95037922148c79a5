#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (the system or the session asking the client to
// quit) into the Qt signal `requested`, delivered on the main thread through a
// self-pipe. One instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void requested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
