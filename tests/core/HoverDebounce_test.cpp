// The hover debounce stepped through crossings and time: a pointer that rests counts, a menu
// or a pass-over changes nothing.
#include "core/HoverDebounce.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// One input: a crossing (in or out) or a settle at a time, and what Over() reads after it.
struct Step
{
    enum { In, Out, Settle } what;
    qint64 at;
    bool over;
    bool changed = false; // for a settle
};

void play(const char *name, const std::vector<Step> &steps)
{
    HoverDebounce hover({ 150, 400 });
    int index = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(name) + ", step " + std::to_string(index++));
        if (step.what == Step::Settle)
            EXPECT_EQ(hover.Settle(step.at), step.changed);
        else
            hover.Pointer(step.what == Step::In, step.at);
        EXPECT_EQ(hover.Over(), step.over);
    }
}

} // namespace

TEST(HoverDebounce, CrossingsCountOnlyOnceTheyLast)
{
    play("rests inside, then leaves for good",
         { { Step::In, 1000, false },
           { Step::Settle, 1149, false, false },
           { Step::Settle, 1150, true, true },
           { Step::Out, 5000, true },
           { Step::Settle, 5399, true, false },
           { Step::Settle, 5400, false, true } });
    play("a menu takes the pointer for a moment",
         { { Step::In, 0, false },
           { Step::Settle, 150, true, true },
           { Step::Out, 1000, true },
           { Step::In, 1300, true },
           { Step::Settle, 1400, true, false },
           { Step::Settle, 2000, true, false } });
    play("passing over does not flash",
         { { Step::In, 0, false },
           { Step::Out, 80, false },
           { Step::Settle, 150, false, false },
           { Step::Settle, 1000, false, false } });
    play("a repeated crossing keeps its first time",
         { { Step::In, 0, false }, { Step::In, 100, false }, { Step::Settle, 150, true, true } });
    play("leaving, back, leaving again waits the whole delay from the last",
         { { Step::In, 0, false },
           { Step::Settle, 200, true, true },
           { Step::Out, 1000, true },
           { Step::In, 1100, true },
           { Step::Out, 1200, true },
           { Step::Settle, 1400, true, false },
           { Step::Settle, 1600, false, true } });
}

TEST(HoverDebounce, DueTimeAndReset)
{
    HoverDebounce hover({ 150, 400 });
    EXPECT_EQ(hover.Pointer(true, 10), std::optional<qint64>(160));
    // The same crossing again is due at the same time.
    EXPECT_EQ(hover.Pointer(true, 100), std::optional<qint64>(160));
    // Out again before it counted: nothing is coming.
    EXPECT_EQ(hover.Pointer(false, 120), std::nullopt);
    EXPECT_FALSE(hover.Settle(1000));
    EXPECT_EQ(hover.Due(), std::nullopt);
    EXPECT_EQ(hover.Pointer(true, 2000), std::optional<qint64>(2150));
    // A timer that fires early settles nothing; the crossing is still due when it was.
    EXPECT_FALSE(hover.Settle(2146));
    EXPECT_EQ(hover.Due(), std::optional<qint64>(2150));
    ASSERT_TRUE(hover.Settle(2150));
    EXPECT_EQ(hover.Due(), std::nullopt);
    EXPECT_EQ(hover.Pointer(false, 3000), std::optional<qint64>(3400));
    hover.Reset();
    EXPECT_FALSE(hover.Over());
    EXPECT_FALSE(hover.Settle(5000));
}
