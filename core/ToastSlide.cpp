// The slide of the toast: one pixel per slide tick, a rest between the two slides.
#include "core/ToastSlide.h"

ToastSlide ToastSlide::Toast() const
{
    ToastSlide next = *this;
    next.SlideTimer = true;
    return next;
}

ToastSlide ToastSlide::SlideTick() const
{
    ToastSlide next = *this;
    // Tag picks the direction and flips only at an end. With the default ends, -52 and 7, each
    // slide takes 59 ticks.
    if (Tag == 0) {
        next.Top = Top + 1;
        if (next.Top == MaxTop) {
            next.SlideTimer = false;
            next.WaitTimer = true;
            next.Tag = 1;
        }
    } else if (Tag == 1) {
        next.Top = Top - 1;
        if (next.Top == MinTop) {
            next.SlideTimer = false;
            // The wait timer, left running through the slide out, stops only here.
            next.WaitTimer = false;
            next.Tag = 0;
        }
    }
    return next;
}

ToastSlide ToastSlide::WaitTick() const
{
    ToastSlide next = *this;
    // Tag is already 1 after a full slide in, so the next SlideTick moves up. Further wait ticks
    // during the slide out change nothing, as SlideTimer is already set.
    next.SlideTimer = true;
    return next;
}

ToastSlide ToastSlide::Stopped() const
{
    ToastSlide next = *this;
    next.Tag = 0;
    next.Top = MinTop;
    next.SlideTimer = false;
    next.WaitTimer = false;
    return next;
}

ToastPhase ToastSlide::Phase() const
{
    if (Tag == 0 && Top == MinTop && !SlideTimer && !WaitTimer)
        return ToastPhase::Hidden;
    if (Tag == 0 && Top >= MinTop && Top < MaxTop && SlideTimer && !WaitTimer)
        return ToastPhase::SlidingIn;
    if (Tag == 1 && Top == MaxTop && !SlideTimer && WaitTimer)
        return ToastPhase::Shown;
    // MaxTop is included because right after WaitTick the box has not moved yet.
    if (Tag == 1 && Top > MinTop && Top <= MaxTop && SlideTimer && WaitTimer)
        return ToastPhase::SlidingOut;
    return ToastPhase::Other;
}
