// The opacity slider moved by the keys and the wheel: a tenth of its travel at a time, landing
// where its tooltip reads a whole tenth (90%, 80% ...).
#pragma once

// The slider position after one step up (towards opaque) or down from position, within 50..255.
// A position between two tenths steps to the nearer one in that direction.
int OpacityStep(int position, bool up);

// The lowest slider position whose tooltip reads percent (0 to 100, clamped).
int OpacityPositionForPercent(int percent);
