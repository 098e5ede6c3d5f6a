// The toast's slide as plain state: which way the box moves next, where its top stands and
// which of its two timers run. Each input returns the next state; the window applies it.
#pragma once

enum class ToastPhase { Hidden, SlidingIn, Shown, SlidingOut, Other };

struct ToastSlide
{
    // Top of the box at rest and while out of sight.
    int MaxTop = 7;
    int MinTop = -52;

    // Direction of the next movement: 0 down (sliding in), 1 up (sliding out).
    int Tag = 0;
    int Top = -52;
    bool SlideTimer = false;
    bool WaitTimer = false;

    // A notice: the slide timer runs (a running one runs on); nothing else changes.
    ToastSlide Toast() const;
    // One step of the slide timer: one pixel down or up; the end tests are equality tests.
    ToastSlide SlideTick() const;
    // The rest is over: the slide timer runs. The wait timer keeps ticking until the box is out.
    ToastSlide WaitTick() const;
    // After a timer was refused: out of sight and still, so the next notice starts afresh.
    ToastSlide Stopped() const;

    ToastPhase Phase() const;

    bool operator==(const ToastSlide &) const = default;
};
