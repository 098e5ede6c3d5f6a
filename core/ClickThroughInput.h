// Whether a click-through window takes input at this moment: the way back is holding Ctrl+Shift,
// and which keys make that chord, followed from their presses and releases.
#pragma once

#include <set>

struct ClickThroughInput
{
    bool On = false; // the option
    bool CtrlShiftHeld = false; // both held, whatever else is

    // The window takes pointer (and, once clicked, key) input: its whole shape, whatever its
    // size becomes. Held anywhere: where the pointer is not over the window, taking input there
    // changes nothing for the work below, and no watch of the pointer is needed.
    bool TakesInput() const { return !On || CtrlShiftHeld; }
};

// Ctrl and Shift both held, from the presses and releases of the keys the keyboard maps to
// them (left and right alike; a key repeating while held is one key).
class CtrlShiftHold
{
public:
    enum class Key { Control, Shift };

    // Starts from the state the keyboard reports now. A modifier already down came from a key
    // not seen pressed: the next release of its kind ends it.
    void Start(bool controlDown, bool shiftDown);
    void Press(Key key, unsigned code);
    void Release(Key key, unsigned code);
    bool Held() const { return !control_.empty() && !shift_.empty(); }

private:
    std::set<unsigned> &keys(Key key) { return key == Key::Control ? control_ : shift_; }

    std::set<unsigned> control_;
    std::set<unsigned> shift_;
};
