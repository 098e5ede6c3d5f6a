// The wait polls: the request's start from the engine's interceptor call, the process's idleness
// from its CPU time.
#include "platform/FirstRequestWait.h"

#include "core/CpuIdleWindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <sys/resource.h>

namespace {

// Idle: CPU time under a fifth of the last 10 ms. Checking a certificate or starting the
// renderer keeps a core busy; waiting for the server's answer leaves it all but unused.
constexpr double IdleWindowMs = 10;
constexpr double BusyShare = 0.2;
constexpr std::chrono::milliseconds PollInterval { 2 };

double processCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

FirstRequestWait::FirstRequestWait(QWebEnginePage *page) : page_(page)
{
    page->setUrlRequestInterceptor(this);
}

FirstRequestWait::~FirstRequestWait()
{
    if (page_)
        page_->setUrlRequestInterceptor(nullptr);
}

void FirstRequestWait::interceptRequest(QWebEngineUrlRequestInfo &)
{
    started_ = true;
}

bool FirstRequestWait::Run(std::chrono::milliseconds limit)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    CpuIdleWindow idle(IdleWindowMs, BusyShare);
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(PollInterval);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (clock.elapsed() >= limit.count())
            loop.quit();
        if (!started_)
            return;
        idle.Add(double(clock.nsecsElapsed()) / 1e6, processCpuMs());
        if (idle.Idle())
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return started_;
}
