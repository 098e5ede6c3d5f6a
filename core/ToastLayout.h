// Where the toast's box stands across its parent window.
#pragma once

// Left of the box centred on a window of the given outer width: half the window's width minus
// half the box's, in floating point, truncated toward zero (737, 185 gives 276; 100, 185 gives
// -42).
int PanelBoxLeft(int formWidth, int boxWidth);
