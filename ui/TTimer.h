// A timer that is switched on and off like a flag: switching on a running timer lets its
// period run on, switching on a stopped one starts a fresh period; a refused start raises.
#pragma once

#include <QObject>
#include <functional>

class QTimer;

class TTimer : public QObject
{
    Q_OBJECT
public:
    using TimerHandler = std::function<void(QObject *Sender)>;

    // Owned (and released) by Owner, like every other child object. Starts stopped.
    explicit TTimer(QObject *Owner);

    int Interval() const;
    // Changing the period of a running timer restarts it.
    void SetInterval(int msec);

    bool Enabled() const;
    // Raises "タイマーを取得できません" when the system refuses the timer; it then stays off.
    void SetEnabled(bool on);

    // Called on every tick with this timer as Sender.
    TimerHandler OnTimer;

private:
    void Start();

    QTimer *timer_;
    int interval_ = 0; // as set: QTimer keeps no negative period
};
