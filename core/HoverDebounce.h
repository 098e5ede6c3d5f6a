// Whether the pointer counts as over the window, with the crossings debounced: a menu or popup
// that takes the pointer for a moment, or a pointer passing over, changes nothing. Time is an
// input in milliseconds from any fixed start, so tests step it.
#pragma once

#include <QtGlobal>
#include <optional>

class HoverDebounce
{
public:
    struct Delays
    {
        int EnterMs = 150; // the pointer rests over the window this long before it counts
        int LeaveMs = 400; // and stays away this long before it no longer does
    };

    HoverDebounce() = default;
    explicit HoverDebounce(Delays delays) : delays_(delays) { }

    // The pointer came in (inside) or went out at now. Returns when Settle is due, or nothing
    // when the crossing undoes a pending one (no change is coming).
    std::optional<qint64> Pointer(bool inside, qint64 now);

    // Called at or after the due time: takes the pending crossing when it has lasted long
    // enough. True when Over() changed. Early calls change nothing.
    bool Settle(qint64 now);

    // When the pending crossing is due, if one is pending.
    std::optional<qint64> Due() const;

    // The pointer counts as over the window.
    bool Over() const { return over_; }

    // Forgets the pointer: not over, nothing pending (the option was turned off).
    void Reset();

private:
    Delays delays_;
    bool over_ = false;
    std::optional<bool> pending_; // the crossing waiting for its delay
    qint64 since_ = 0;
};
