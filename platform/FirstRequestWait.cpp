// The interceptor's call ends the wait; the engine may call it on a thread of its own, so the
// news reaches the waiting loop as a signal.
#include "platform/FirstRequestWait.h"

#include "platform/StartupTrace.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>

FirstRequestWait::FirstRequestWait(QWebEnginePage *page) : page_(page)
{
    page->setUrlRequestInterceptor(this);
    connect(this, &FirstRequestWait::RequestStarting, this, [this] { started_ = true; });
}

FirstRequestWait::~FirstRequestWait()
{
    if (page_)
        page_->setUrlRequestInterceptor(nullptr);
}

void FirstRequestWait::interceptRequest(QWebEngineUrlRequestInfo &)
{
    StartupTrace::Mark("first-request");
    emit RequestStarting();
}

bool FirstRequestWait::Run(std::chrono::milliseconds limit)
{
    if (started_)
        return true;
    QEventLoop loop;
    connect(this, &FirstRequestWait::RequestStarting, &loop, &QEventLoop::quit);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return started_;
}
