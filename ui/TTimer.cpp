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
    return timer_->interval();
}

void TTimer::SetInterval(int msec)
{
    if (msec == timer_->interval())
        return;
    const bool running = Enabled();
    timer_->stop();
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
    timer_->start();
    if (timer_->timerId() <= 0) {
        timer_->stop();
        throw Exception(QStringLiteral("タイマーを取得できません"));
    }
}
