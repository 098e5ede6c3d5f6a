#include "core/CpuIdleWindow.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct IdleCase
{
    const char *name;
    std::vector<std::pair<double, double>> readings; // wall ms, CPU ms
    bool idle;
};

// A window of 10 ms, busy from a fifth of it (2 ms of CPU time) on.
const IdleCase Cases[] = {
    { "no readings", {}, false },
    { "one reading", { { 0, 0 } }, false },
    { "quiet, but for less than a window", { { 0, 0 }, { 4, 0 }, { 9, 0 } }, false },
    { "quiet for a window", { { 0, 0 }, { 5, 0 }, { 10, 0 } }, true },
    { "quiet for a window, a little CPU", { { 0, 0 }, { 10, 1.9 } }, true },
    { "a fifth of the window is busy", { { 0, 0 }, { 10, 2 } }, false },
    { "busy the whole time", { { 0, 0 }, { 5, 5 }, { 10, 10 }, { 20, 20 } }, false },
    { "busy, then quiet for less than a window",
      { { 0, 0 }, { 10, 10 }, { 14, 10 }, { 19, 10 } },
      false },
    { "busy, then quiet for a window", { { 0, 0 }, { 10, 10 }, { 15, 10 }, { 20, 10 } }, true },
    { "quiet, then busy again", { { 0, 0 }, { 10, 0 }, { 12, 2 }, { 20, 8 } }, false },
    { "a long gap between readings", { { 0, 0 }, { 50, 5 } }, true },
};

TEST(CpuIdleWindow, IdleOnlyAfterAQuietWindow)
{
    for (const IdleCase &c : Cases) {
        CpuIdleWindow window(10, 0.2);
        for (const auto &[wall, cpu] : c.readings)
            window.Add(wall, cpu);
        EXPECT_EQ(window.Idle(), c.idle) << c.name;
    }
}

TEST(CpuIdleWindow, JudgesOnlyTheLastWindow)
{
    // A long run of readings: busy work long ago does not count, fresh work does.
    CpuIdleWindow window(10, 0.2);
    double cpu = 0;
    for (int wall = 0; wall <= 100000; wall += 2) {
        if (wall < 50000)
            cpu += 2;
        window.Add(wall, cpu);
    }
    EXPECT_TRUE(window.Idle());
    window.Add(100002, cpu + 2);
    window.Add(100004, cpu + 4);
    EXPECT_FALSE(window.Idle());
}

} // namespace
