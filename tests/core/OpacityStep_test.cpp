// The keys' and the wheel's opacity steps land on whole tenths of the tooltip's percentage.
#include "core/OpacityStep.h"
#include "core/OpacityText.h"

#include <gtest/gtest.h>

TEST(OpacityStep, MovesATenthOfTheTravelToTheNextWholeTenth)
{
    const struct
    {
        int from;
        bool up;
        int to;
        const char *reads;
    } cases[] = {
        // From the start (opaque) down: 90%, 80%, 70%.
        { 255, false, 235, "90%" },
        { 235, false, 214, "80%" },
        { 214, false, 194, "70%" },
        // Between tenths: to the nearer tenth in that direction.
        { 240, false, 235, "90%" }, // 92%
        { 240, true, 255, "100%" },
        { 236, false, 235, "90%" }, // the second position that reads 90%
        { 236, true, 255, "100%" },
        // The ends hold.
        { 50, false, 50, "0%" },
        { 255, true, 255, "100%" },
        { 60, false, 50, "0%" }, // 4%
        { 50, true, 71, "10%" },
        // Out of range (never set by the slider itself) is taken as the nearer end.
        { 300, false, 235, "90%" },
        { 10, true, 71, "10%" },
    };
    for (const auto &c : cases) {
        const int to = OpacityStep(c.from, c.up);
        EXPECT_EQ(to, c.to) << c.from << (c.up ? " up" : " down");
        EXPECT_EQ(OpacityPercentText(to), QString::fromLatin1(c.reads)) << c.from;
    }
}

TEST(OpacityStep, TenStepsCrossTheWholeTravelBothWays)
{
    int position = 255;
    for (int i = 0; i < 10; ++i)
        position = OpacityStep(position, false);
    EXPECT_EQ(position, 50);
    for (int i = 0; i < 10; ++i)
        position = OpacityStep(position, true);
    EXPECT_EQ(position, 255);
}

TEST(OpacityPositionForPercent, TheLowestPositionThatReadsIt)
{
    for (int percent = 0; percent <= 100; ++percent) {
        const int position = OpacityPositionForPercent(percent);
        EXPECT_EQ(OpacityPercentText(position), QString::number(percent) + u'%');
        if (percent > 0)
            EXPECT_NE(OpacityPercentText(position - 1), QString::number(percent) + u'%');
    }
    const struct
    {
        int percent;
        int position;
    } samples[] = { { -5, 50 },  { 0, 50 },   { 1, 53 },    { 49, 151 },
                    { 50, 153 }, { 99, 253 }, { 100, 255 }, { 140, 255 } };
    for (const auto &s : samples)
        EXPECT_EQ(OpacityPositionForPercent(s.percent), s.position) << s.percent;
}
