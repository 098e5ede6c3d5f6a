// Tenth steps of the opacity slider, reckoned in the percentage its tooltip shows.
#include "core/OpacityStep.h"

#include <algorithm>

namespace {
constexpr int MinPosition = 50;
constexpr int MaxPosition = 255;
constexpr int Travel = MaxPosition - MinPosition;
constexpr int Tenth = 10;

// As the tooltip reads it (truncated).
int percentOf(int position)
{
    return (position - MinPosition) * 100 / Travel;
}
} // namespace

int OpacityPositionForPercent(int percent)
{
    percent = std::clamp(percent, 0, 100);
    // The smallest p with (p - 50) * 100 / 205 >= percent: a ceiling division.
    return MinPosition + (percent * Travel + 99) / 100;
}

int OpacityStep(int position, bool up)
{
    position = std::clamp(position, MinPosition, MaxPosition);
    const int percent = percentOf(position);
    int target = up ? (percent / Tenth + 1) * Tenth : (percent + Tenth - 1) / Tenth * Tenth - Tenth;
    // Down from a position past the lowest one of its tenth (91% at its second position, say)
    // first lands on that tenth.
    if (!up && percent % Tenth == 0 && position > OpacityPositionForPercent(percent))
        target = percent;
    return OpacityPositionForPercent(std::clamp(target, 0, 100));
}
