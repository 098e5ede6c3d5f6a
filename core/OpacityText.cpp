#include "core/OpacityText.h"

namespace {
constexpr int MinPosition = 50;
constexpr int Travel = 255 - MinPosition;
} // namespace

QString OpacityPercentText(int position)
{
    // Integer division truncates towards zero, as taking the integer part of the fraction does.
    const int percent = (position - MinPosition) * 100 / Travel;
    return QString::number(percent) + u'%';
}
