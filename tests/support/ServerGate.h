// Holds a test server's answers until the test opens the gate: a lookup that waits on a server
// for as long as the test needs, without a timed sleep.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class ServerGate
{
public:
    // Called on the server's thread: counts the request as arrived and waits (at most 30 s, so
    // a failed test never keeps its server from stopping).
    void Pass()
    {
        std::unique_lock lock(mutex_);
        ++arrived_;
        cv_.wait_for(lock, std::chrono::seconds(30), [this] { return open_; });
    }
    void Open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    // Closed again, with no request counted.
    void Close()
    {
        const std::lock_guard lock(mutex_);
        open_ = false;
        arrived_ = 0;
    }
    bool IsOpen()
    {
        const std::lock_guard lock(mutex_);
        return open_;
    }
    int Arrived()
    {
        const std::lock_guard lock(mutex_);
        return arrived_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
    int arrived_ = 0;
};
