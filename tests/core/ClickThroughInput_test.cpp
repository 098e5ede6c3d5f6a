// When a click-through window takes input, and the region it sets for any later size.
#include "core/ClickThroughInput.h"

#include <gtest/gtest.h>

TEST(ClickThroughInput, TakesInputWhenOffOrWhileCtrlShiftIsHeldOverIt)
{
    const struct
    {
        bool on, held, over;
        bool takes;
        InputRegion region;
    } cases[] = {
        { false, false, false, true, InputRegion::WholeWindow },
        { false, true, true, true, InputRegion::WholeWindow },
        { true, false, false, false, InputRegion::None },
        { true, false, true, false, InputRegion::None }, // over it, keys not held
        { true, true, false, false, InputRegion::None }, // held elsewhere: the work below
        { true, true, true, true, InputRegion::WholeWindow },
    };
    for (const auto &c : cases) {
        const ClickThroughInput input { c.on, c.held, c.over };
        EXPECT_EQ(input.TakesInput(), c.takes) << c.on << c.held << c.over;
        EXPECT_EQ(InputRegionFor(input), c.region) << c.on << c.held << c.over;
    }
}
