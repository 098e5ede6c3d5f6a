// Flag-like timer over QTimer, with precise ticks and refusals turned into errors.
#include "ui/TTimer.h"

#include "core/Exception.h"

#include <QTimer>

TTimer::TTimer(QObject *Owner) : QObject(Owner), timer_(new QTimer(this))
{
    // A coarse timer may be 5 % off; the slide's 10 ms steps must stay close to nominal.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (OnTimer)
            OnTimer(this);
    });
}

int TTimer::Interval() const
{
    return interval_;
}

void TTimer::SetInterval(int msec)
{
    if (msec == interval_)
        return;
    interval_ = msec;
    const bool running = Enabled();
    timer_->stop();
    if (msec >= 0)
        timer_->setInterval(msec);
    if (running)
        Start();
}

bool TTimer::Enabled() const
{
    // A refused start leaves QTimer "active" with the id 0, so the id is what tells.
    return timer_->timerId() > 0;
}

void TTimer::SetEnabled(bool on)
{
    if (on == Enabled())
        return;
    if (on)
        Start();
    else
        timer_->stop();
}

void TTimer::Start()
{
    // A negative period is refused here: the event loop refused it up to Qt 6.8, and from
    // 6.11 on QTimer quietly makes it 1 ms, a timer running a thousand times faster than asked.
    if (interval_ >= 0)
        timer_->start();
    if (interval_ < 0 || timer_->timerId() <= 0) {
        timer_->stop();
        throw Exception(QStringLiteral("タイマーを取得できません"));
    }
}
