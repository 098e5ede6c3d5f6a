// Turns the process's stop requests (SIGTERM, SIGHUP, SIGINT) into a Qt signal delivered on
// the user-interface thread, so the program can close its window and save as on a normal exit.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void Requested(int signalNumber);

private:
    QSocketNotifier *notifier_ = nullptr;
};
