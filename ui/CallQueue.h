// Calls held while the window waits for something (a title lookup, the start-up wait), run in
// the order they came once nothing holds them any more.
#pragma once

#include <QObject>

#include <deque>
#include <functional>

class CallQueue : public QObject
{
public:
    // Runs the call now, or, while the queue is held or earlier calls still wait, after them
    // from the event loop. A call made from inside one being run from the queue runs at once,
    // as it would have without the queue. A call that throws from the queue leaves the rest
    // to run after it, in order.
    void Run(std::function<void()> call);
    // Whether Run would hold a call now.
    bool Holds() const { return holds_ > 0 || (!calls_.empty() && !draining_); }

    // Holds the queue for the holder's lifetime; holds nest.
    class Hold
    {
    public:
        explicit Hold(CallQueue &queue);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        CallQueue &queue_;
    };

    // Drops the calls held and every later one: what they were for is going away.
    void Close();

private:
    void release();
    void drain();

    int holds_ = 0;
    bool draining_ = false;
    bool closed_ = false;
    std::deque<std::function<void()>> calls_;
};
