// The opacity slider's tooltip: how far along its travel the slider stands, in percent.
#pragma once

#include <QString>

// Slider position (50 to 255) to "0%" ... "100%": the whole-number quotient of
// (position - 50) * 100 by 205, followed by "%". It reads the slider's travel, not the
// opacity itself, so the left end (opacity 50/255) reads "0%".
QString OpacityPercentText(int position);
