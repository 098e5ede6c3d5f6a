// The input region a click-through window needs.
#include "core/ClickThroughInput.h"

InputRegion InputRegionFor(const ClickThroughInput &input)
{
    // Never a rectangle of the size at the time: the window may be resized later, and a fixed
    // region would leave the new part passing clicks through.
    return input.TakesInput() ? InputRegion::WholeWindow : InputRegion::None;
}
