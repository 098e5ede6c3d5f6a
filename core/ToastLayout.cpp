#include "core/ToastLayout.h"

int PanelBoxLeft(int formWidth, int boxWidth)
{
    // Truncation, not rounding and not floor: -42.5 becomes -42.
    return static_cast<int>(formWidth / 2.0 - boxWidth / 2.0);
}
