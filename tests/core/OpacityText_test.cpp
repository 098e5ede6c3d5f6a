// The opacity slider's percentage text over the slider's whole range.
#include "core/OpacityText.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(OpacityPercentText, EveryPositionIsTheTruncatedFractionOfTheTravel)
{
    for (int p = 50; p <= 255; ++p) {
        // The fraction computed in floating point, then its integer part.
        const double q = (p - 50) / 205.0 * 100.0;
        const QString expected = QString::number(static_cast<long long>(std::trunc(q))) + "%";
        EXPECT_EQ(OpacityPercentText(p), expected) << "position " << p;
    }
}

TEST(OpacityPercentText, SampleValues)
{
    const struct
    {
        int position;
        const char *text;
    } cases[] = {
        { 50, "0%" }, { 53, "1%" }, { 152, "49%" }, { 153, "50%" }, { 254, "99%" }, { 255, "100%" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpacityPercentText(c.position), QString::fromUtf8(c.text)) << c.position;
}
