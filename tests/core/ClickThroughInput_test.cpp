// When a click-through window takes input, and Ctrl+Shift followed from the keys' own events.
#include "core/ClickThroughInput.h"

#include <gtest/gtest.h>

TEST(ClickThroughInput, TakesInputWhenOffOrWhileCtrlShiftIsHeld)
{
    const struct
    {
        bool on, held;
        bool takes;
    } cases[] = {
        { false, false, true },
        { false, true, true },
        { true, false, false },
        { true, true, true },
    };
    for (const auto &c : cases)
        EXPECT_EQ((ClickThroughInput { c.on, c.held }.TakesInput()), c.takes) << c.on << c.held;
}

namespace {
constexpr unsigned ControlL = 37, ControlR = 105, ShiftL = 50, ShiftR = 62;
using Key = CtrlShiftHold::Key;
} // namespace

TEST(CtrlShiftHold, HeldWhileAKeyOfEachKindIsDown)
{
    CtrlShiftHold hold;
    hold.Start(false, false);
    EXPECT_FALSE(hold.Held());
    hold.Press(Key::Control, ControlL);
    EXPECT_FALSE(hold.Held());
    hold.Press(Key::Shift, ShiftL);
    EXPECT_TRUE(hold.Held());
    // A held key repeats its press; one release still ends it.
    hold.Press(Key::Shift, ShiftL);
    hold.Release(Key::Shift, ShiftL);
    EXPECT_FALSE(hold.Held());

    // Both Ctrl keys down: letting one go leaves Ctrl held.
    hold.Press(Key::Control, ControlR);
    hold.Press(Key::Shift, ShiftR);
    hold.Release(Key::Control, ControlL);
    EXPECT_TRUE(hold.Held());
    hold.Release(Key::Control, ControlR);
    EXPECT_FALSE(hold.Held());
}

TEST(CtrlShiftHold, KeysDownBeforeTheStartEndWithTheirFirstRelease)
{
    CtrlShiftHold hold;
    hold.Start(true, true);
    EXPECT_TRUE(hold.Held());
    hold.Release(Key::Shift, ShiftR);
    EXPECT_FALSE(hold.Held());
    hold.Press(Key::Shift, ShiftL);
    EXPECT_TRUE(hold.Held());
    hold.Release(Key::Control, ControlL);
    EXPECT_FALSE(hold.Held());

    // A fresh start forgets what was down.
    hold.Start(false, false);
    EXPECT_FALSE(hold.Held());
}
