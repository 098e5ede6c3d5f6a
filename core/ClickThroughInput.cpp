// The keys that hold Ctrl+Shift, counted from their own presses and releases.
#include "core/ClickThroughInput.h"

namespace {
// Stands for a key that was down before anything was seen; no key code is this large.
constexpr unsigned KeyDownBefore = ~0u;
} // namespace

void CtrlShiftHold::Start(bool controlDown, bool shiftDown)
{
    control_.clear();
    shift_.clear();
    if (controlDown)
        control_.insert(KeyDownBefore);
    if (shiftDown)
        shift_.insert(KeyDownBefore);
}

void CtrlShiftHold::Press(Key key, unsigned code)
{
    keys(key).insert(code);
}

void CtrlShiftHold::Release(Key key, unsigned code)
{
    std::set<unsigned> &down = keys(key);
    down.erase(code);
    down.erase(KeyDownBefore);
}
