// Stepping through the zoom ladder; factors between levels snap to the next level.
#include "core/ZoomSteps.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array Levels { 0.25, 1.0 / 3.0, 0.5,  2.0 / 3.0, 0.75, 0.8, 0.9, 1.0, 1.1,
                              1.25, 1.5,       1.75, 2.0,       2.5,  3.0, 4.0, 5.0 };
// A factor read back from the engine may be off in the last digits.
constexpr double Tolerance = 1e-3;

} // namespace

std::span<const double> ZoomLevels()
{
    return Levels;
}

double ZoomIn(double factor)
{
    const auto next = std::find_if(Levels.begin(), Levels.end(),
                                   [factor](double level) { return level > factor + Tolerance; });
    return next == Levels.end() ? Levels.back() : *next;
}

double ZoomOut(double factor)
{
    const auto next = std::find_if(Levels.rbegin(), Levels.rend(),
                                   [factor](double level) { return level < factor - Tolerance; });
    return next == Levels.rend() ? Levels.front() : *next;
}
