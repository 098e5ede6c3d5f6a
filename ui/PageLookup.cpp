// Runs the title lookup's fetch on one worker thread and waits for it in a nested event loop
// while user input is held back; queues the window's handlers that fire meanwhile and runs them,
// in order, once the lookup has ended.
#include "ui/PageLookup.h"

#include "core/Exception.h"
#include "platform/net/TIdHTTP.h"
#include "ui/InputHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <algorithm>

namespace {

// Most lookups of a near server end within this; waiting that long on the thread costs no
// frame, and spares the event loop's round trips. The first part of it is spent yielding
// rather than asleep: a lookup of a kept connection ends within tens of microseconds, less
// than being woken takes on a busy machine.
constexpr std::chrono::milliseconds FirstWait { 2 };
constexpr std::chrono::microseconds YieldingWait { 200 };

const QEvent::Type WakeEvent = QEvent::Type(QEvent::registerEventType());
constexpr int WokenCode = 0x51554c; // the nested loop's exit code when this program ends it

// Shows the busy cursor while a lookup waits.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

PageLookup::PageLookup(TIdHTTP &client, QWidget &window)
    : client_(client), window_(window),
      inputHold_(std::make_unique<InputHold>(
          [this] { return HoldsInput(); },
          [this](std::function<void()> replay) { Run(std::move(replay)); }))
{
    window_.installEventFilter(this);
}

bool PageLookup::HoldsInput() const
{
    if (!loopLevels_.empty())
        return QThread::currentThread()->loopLevel() == loopLevels_.back();
    return !held_.empty() && !draining_;
}

PageLookup::~PageLookup()
{
    if (!worker_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        if (jobRunning_)
            client_.Abandon(); // only an abandoned lookup can still run: end it now
    }
    workerCv_.notify_one();
    worker_.join();
}

QString PageLookup::Get(const QString &address)
{
    while (active_ && !abandoned_)
        waitForWake();
    if (abandoned_)
        throw EAbort();
    active_ = true;
    BusyCursor busy;
    if (!worker_.joinable())
        worker_ = std::thread(&PageLookup::work, this);

    {
        const std::lock_guard start(mutex_);
        address_ = address;
        jobPending_ = true;
        jobDone_ = false;
    }
    workerCv_.notify_one();
    const auto yieldUntil = std::chrono::steady_clock::now() + YieldingWait;
    while (!jobDone_ && std::chrono::steady_clock::now() < yieldUntil)
        std::this_thread::yield();
    std::unique_lock lock(mutex_);
    if (!doneCv_.wait_for(lock, FirstWait - YieldingWait, [this] { return jobDone_.load(); })) {
        waitingInLoop_ = true;
        lock.unlock();
        emit Waiting();
        for (;;) {
            {
                const std::lock_guard check(mutex_);
                if (jobDone_)
                    break;
            }
            if (abandoned_)
                break;
            waitForWake();
        }
        lock.lock();
        waitingInLoop_ = false;
    }
    if (!jobDone_) {
        active_ = false;
        throw EAbort(); // abandoned: the worker ends on its own, its result unused
    }
    const QString body = std::exchange(body_, QString());
    const std::exception_ptr error = std::exchange(error_, nullptr);
    lock.unlock();

    active_ = false;
    wake(); // a Get that waits its turn
    if (!held_.empty())
        QMetaObject::invokeMethod(this, &PageLookup::drain, Qt::QueuedConnection);
    if (error)
        std::rethrow_exception(error);
    return body;
}

void PageLookup::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Lookups come in bursts (a Go, then the view's title changes): the worker stays awake
        // a moment after each before it sleeps, as the window's thread does while it waits.
        if (!jobPending_ && !stop_) {
            lock.unlock();
            const auto yieldUntil = std::chrono::steady_clock::now() + YieldingWait;
            while (!jobPending_ && std::chrono::steady_clock::now() < yieldUntil)
                std::this_thread::yield();
            lock.lock();
        }
        workerCv_.wait(lock, [this] { return stop_ || jobPending_.load(); });
        if (stop_)
            return;
        jobPending_ = false;
        jobRunning_ = true;
        const QString address = address_;
        lock.unlock();
        QString body;
        std::exception_ptr error;
        try {
            body = client_.Get(address);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        body_ = std::move(body);
        error_ = error;
        jobRunning_ = false;
        jobDone_ = true;
        doneCv_.notify_one();
        if (waitingInLoop_)
            QCoreApplication::postEvent(this, new QEvent(WakeEvent));
    }
}

// The user's input is held meanwhile and replayed after the handlers that came before it;
// everything else, painting, the page's engine, timers and the window's close, goes on. The
// loop takes input itself: Qt counts the window manager's close as input, and holding it in
// the window system's queue would keep the program running until the lookup ends.
void PageLookup::waitForWake()
{
    QEventLoop loop;
    loops_.push_back(&loop);
    loopLevels_.push_back(QThread::currentThread()->loopLevel() + 1);
    const int code = loop.exec();
    loopLevels_.pop_back();
    std::erase(loops_, &loop);
    // Ended from elsewhere: the application quits, which only the window's close does.
    if (code != WokenCode)
        abandon();
}

void PageLookup::wake()
{
    for (QEventLoop *loop : loops_)
        loop->exit(WokenCode);
}

void PageLookup::abandon()
{
    if (abandoned_)
        return;
    abandoned_ = true;
    held_.clear();
    client_.Abandon();
    wake();
}

void PageLookup::customEvent(QEvent *event)
{
    if (event->type() == WakeEvent)
        wake();
}

bool PageLookup::eventFilter(QObject *watched, QEvent *event)
{
    // Whether the window really closes is known only once it has handled the event.
    if (watched == &window_ && event->type() == QEvent::Close && active_ && !resendingClose_) {
        resendingClose_ = true;
        QCoreApplication::sendEvent(watched, event);
        resendingClose_ = false;
        if (event->isAccepted()) {
            windowClosed_ = true;
            abandon();
        }
        return true;
    }
    return false;
}

void PageLookup::Run(std::function<void()> handler)
{
    if (abandoned_)
        return;
    // A handler that fires inside one being run from the queue runs at once, as it would have.
    if (Holds()) {
        held_.push_back(std::move(handler));
        return;
    }
    handler();
}

void PageLookup::drain()
{
    if (draining_)
        return;
    draining_ = true;
    while (!active_ && !held_.empty()) {
        const std::function<void()> handler = std::move(held_.front());
        held_.pop_front();
        handler();
    }
    draining_ = false;
}
