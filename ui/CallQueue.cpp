#include "ui/CallQueue.h"

CallQueue::Hold::Hold(CallQueue &queue) : queue_(queue)
{
    ++queue_.holds_;
}

CallQueue::Hold::~Hold()
{
    queue_.release();
}

void CallQueue::Run(std::function<void()> call)
{
    if (closed_)
        return;
    if (Holds()) {
        calls_.push_back(std::move(call));
        return;
    }
    call();
}

void CallQueue::Close()
{
    closed_ = true;
    calls_.clear();
}

// The held calls run from the event loop: the holder (a handler that waited for a lookup)
// finishes first, as it would have before they came.
void CallQueue::release()
{
    if (--holds_ == 0 && !calls_.empty())
        QMetaObject::invokeMethod(this, &CallQueue::drain, Qt::QueuedConnection);
}

// Never re-entered: a call that waits in an event loop of its own (a lookup, a message box)
// leaves the rest to the drain below it, which goes on once it returns. A call that throws
// ends this drain (the error goes on to the event loop's guard); the rest run from the event
// loop after it, in order.
void CallQueue::drain()
{
    if (draining_)
        return;
    draining_ = true;
    struct Done
    {
        CallQueue &queue;
        ~Done()
        {
            queue.draining_ = false;
            if (queue.holds_ == 0 && !queue.calls_.empty())
                QMetaObject::invokeMethod(&queue, &CallQueue::drain, Qt::QueuedConnection);
        }
    } done { *this };
    while (holds_ == 0 && !calls_.empty()) {
        const std::function<void()> call = std::move(calls_.front());
        calls_.pop_front();
        call();
    }
}
