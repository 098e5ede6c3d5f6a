// The zoom ladder: one step per key press, factors in between snap, the ends hold.
#include "core/ZoomSteps.h"

#include <gtest/gtest.h>

namespace {

TEST(ZoomSteps, OneStepFromTheNormalSize)
{
    EXPECT_DOUBLE_EQ(ZoomIn(1.0), 1.1);
    EXPECT_DOUBLE_EQ(ZoomOut(1.0), 0.9);
}

TEST(ZoomSteps, InAndOutReturnToTheStart)
{
    // Leaves out the first and last level, where one direction holds: from 5.0, in and then out
    // would end a level lower.
    for (const double level : ZoomLevels().subspan(1, ZoomLevels().size() - 2)) {
        EXPECT_DOUBLE_EQ(ZoomOut(ZoomIn(level)), level);
        EXPECT_DOUBLE_EQ(ZoomIn(ZoomOut(level)), level);
    }
}

TEST(ZoomSteps, AFactorBetweenLevelsGoesToTheNextOne)
{
    EXPECT_DOUBLE_EQ(ZoomIn(1.17), 1.25);
    EXPECT_DOUBLE_EQ(ZoomOut(1.17), 1.1);
}

TEST(ZoomSteps, AFactorReadBackSlightlyOffCountsAsItsLevel)
{
    // Counts as 1.1, so the step goes on to 1.25 instead of stopping at 1.1.
    EXPECT_DOUBLE_EQ(ZoomIn(1.0999999), 1.25);
    EXPECT_DOUBLE_EQ(ZoomOut(0.33333), 0.25);
}

TEST(ZoomSteps, TheEndsHold)
{
    EXPECT_DOUBLE_EQ(ZoomIn(5.0), 5.0);
    EXPECT_DOUBLE_EQ(ZoomOut(0.25), 0.25);
    // Factors beyond the ladder come back to its nearest end, so zooming out from 0.1 raises the
    // factor to 0.25.
    EXPECT_DOUBLE_EQ(ZoomIn(9.0), 5.0);
    EXPECT_DOUBLE_EQ(ZoomOut(0.1), 0.25);
}

} // namespace
