// The readings kept are the ones the next window can still start from.
#include "core/CpuIdleWindow.h"

CpuIdleWindow::CpuIdleWindow(double windowMs, double busyShare)
    : windowMs_(windowMs), busyShare_(busyShare)
{
}

void CpuIdleWindow::Add(double wallMs, double cpuMs)
{
    readings_.push_back({ wallMs, cpuMs });
    while (readings_.size() > 1 && wallMs - readings_[1].WallMs >= windowMs_)
        readings_.pop_front();
}

bool CpuIdleWindow::Idle() const
{
    if (readings_.empty())
        return false;
    const Reading &from = readings_.front();
    const Reading &to = readings_.back();
    const double span = to.WallMs - from.WallMs;
    return span >= windowMs_ && to.CpuMs - from.CpuMs < busyShare_ * span;
}
