// Tells from readings of a process's CPU time when it has gone idle: over the last window of
// wall-clock time it used less than a share of that time. A process waiting for a server uses
// next to none; one still at work on a request uses far more.
#pragma once

#include <deque>

class CpuIdleWindow
{
public:
    CpuIdleWindow(double windowMs, double busyShare);

    // A reading: wall-clock and CPU time in milliseconds, each from a fixed origin of its own;
    // wall-clock time never goes back.
    void Add(double wallMs, double cpuMs);
    // The readings cover at least one window, and over the last one the CPU time stayed below
    // the share of it.
    bool Idle() const;

private:
    struct Reading
    {
        double WallMs;
        double CpuMs;
    };

    double windowMs_;
    double busyShare_;
    // The newest reading at least a window old, then every newer one.
    std::deque<Reading> readings_;
};
