// Whether a click-through window takes pointer input at this moment: the way back is holding
// Ctrl+Shift with the pointer over it.
#pragma once

struct ClickThroughInput
{
    bool On = false; // the option
    bool CtrlShiftHeld = false; // both held, whatever else is
    bool PointerOver = false; // the pointer lies within the window's frame

    // The window takes pointer (and, once clicked, key) input.
    bool TakesInput() const { return !On || (CtrlShiftHeld && PointerOver); }
};

// The region that takes pointer input, for a window of any size.
enum class InputRegion {
    None, // nothing: clicks reach what lies below
    WholeWindow, // the window's own shape, which follows every later resize
};

InputRegion InputRegionFor(const ClickThroughInput &input);
