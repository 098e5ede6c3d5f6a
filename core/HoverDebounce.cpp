// The hover debounce as a small state machine over the pointer's crossings and the clock.
#include "core/HoverDebounce.h"

std::optional<qint64> HoverDebounce::Pointer(bool inside, qint64 now)
{
    if (inside == over_) {
        // Back where it counts: a pending crossing the other way is off.
        pending_.reset();
        return std::nullopt;
    }
    if (pending_ != inside) {
        pending_ = inside;
        since_ = now;
    }
    return Due();
}

bool HoverDebounce::Settle(qint64 now)
{
    if (!pending_)
        return false;
    const int delay = *pending_ ? delays_.EnterMs : delays_.LeaveMs;
    if (now - since_ < delay)
        return false;
    over_ = *pending_;
    pending_.reset();
    return true;
}

std::optional<qint64> HoverDebounce::Due() const
{
    if (!pending_)
        return std::nullopt;
    return since_ + (*pending_ ? delays_.EnterMs : delays_.LeaveMs);
}

void HoverDebounce::Reset()
{
    over_ = false;
    pending_.reset();
}
