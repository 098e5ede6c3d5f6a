// The toast's timer switched like a flag: no restart when already on, a fresh period when
// switched on, refusals raised.
#include "ui/TTimer.h"

#include "core/Exception.h"

#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace {

// What QTimer reports as left of the running period.
int Remaining(const TTimer &timer)
{
    const auto *inner = timer.findChild<QTimer *>();
    return inner ? inner->remainingTime() : -2;
}

} // namespace

TEST(TTimer, StartsStoppedWithThePeriodGiven)
{
    QObject owner;
    auto *timer = new TTimer(&owner);
    EXPECT_EQ(timer->parent(), &owner);
    EXPECT_FALSE(timer->Enabled());
    timer->SetInterval(500);
    EXPECT_EQ(timer->Interval(), 500);
    EXPECT_FALSE(timer->Enabled());
}

TEST(TTimer, SwitchingOnARunningTimerLetsItsPeriodRunOn)
{
    TTimer timer(nullptr);
    timer.SetInterval(400);
    timer.SetEnabled(true);
    QThread::msleep(200); // no event loop here: the timer cannot fire
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_LT(Remaining(timer), 300) << "restarted";
}

TEST(TTimer, SwitchingOnAStoppedTimerStartsAFreshPeriod)
{
    TTimer timer(nullptr);
    timer.SetInterval(400);
    timer.SetEnabled(true);
    QThread::msleep(200);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    timer.SetEnabled(true);
    EXPECT_GT(Remaining(timer), 220) << "not a fresh period";
}

TEST(TTimer, TicksCallTheHandlerWithTheTimerAsSender)
{
    TTimer timer(nullptr);
    timer.SetInterval(10);
    QObject *sender = nullptr;
    int ticks = 0;
    timer.OnTimer = [&](QObject *s) {
        sender = s;
        ++ticks;
    };
    timer.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
    EXPECT_EQ(sender, &timer);
    timer.SetEnabled(false);
    const int stoppedAt = ticks;
    QTest::qWait(50);
    EXPECT_EQ(ticks, stoppedAt);
}

TEST(TTimer, RefusedTimerRaisesAndStaysOff)
{
    TTimer timer(nullptr);
    timer.SetInterval(-1); // refused by the system
    try {
        timer.SetEnabled(true);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("タイマーを取得できません"));
    }
    EXPECT_FALSE(timer.Enabled());
    timer.SetInterval(10);
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
}

TEST(TTimer, RefusedInAThreadWithoutEventLoop)
{
    // A thread not started by Qt has no event dispatcher, so no timer can run in it.
    bool raised = false;
    bool enabled = true;
    std::thread worker([&] {
        TTimer timer(nullptr);
        timer.SetInterval(10);
        try {
            timer.SetEnabled(true);
        } catch (const Exception &) {
            raised = true;
        }
        enabled = timer.Enabled();
    });
    worker.join();
    EXPECT_TRUE(raised);
    EXPECT_FALSE(enabled);
}

TEST(TTimer, NewPeriodOfARunningTimerKeepsItRunning)
{
    TTimer timer(nullptr);
    timer.SetInterval(400);
    timer.SetEnabled(true);
    timer.SetInterval(1000);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_GT(Remaining(timer), 600);
}
