#include "ui/PageLookup.h"

#include "core/Exception.h"
#include "platform/StartupTrace.h"
#include "platform/net/TIdHTTP.h"
#include "ui/CallQueue.h"
#include "ui/InputHold.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The local loop's exit codes; any other one means the application quits.
constexpr int Answered = 0x51554c;
constexpr int Abandoned = Answered + 1;

// Shows the busy cursor while a lookup waits.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

PageLookup::Answer fetch(TIdHTTP &client, const QString &address)
{
    PageLookup::Answer answer;
    try {
        answer.Body = client.Get(address);
    } catch (...) {
        answer.Error = std::current_exception();
    }
    return answer;
}

} // namespace

PageLookup::Early PageLookup::Begin(TIdHTTP &client, const QString &address)
{
    return { address, QtConcurrent::run([&client, address] { return fetch(client, address); }) };
}

PageLookup::PageLookup(TIdHTTP &client, QWidget &window, CallQueue &handlers, Early early)
    : client_(client), window_(window), handlers_(handlers), early_(std::move(early)),
      inputHold_(std::make_unique<InputHold>(
          [this] { return HoldsInput(); },
          [this](std::function<void()> replay) { handlers_.Run(std::move(replay)); }))
{
    worker_.setMaxThreadCount(1);
    window_.installEventFilter(this);
}

PageLookup::~PageLookup()
{
    // Only an abandoned lookup, or an early one never asked for, can still run: end it now.
    // The worker's pool waits for its own; an early Get runs on the shared pool.
    if (job_.isRunning() || early_.Job.isRunning())
        client_.Abandon();
    if (early_.Job.isRunning())
        early_.Job.waitForFinished();
}

bool PageLookup::HoldsInput() const
{
    if (loop_)
        return QThread::currentThread()->loopLevel() == loopLevel_;
    return handlers_.Holds();
}

// The user's input is held meanwhile and replayed after the handlers that came before it;
// everything else, painting, the page's engine, timers and the window's close, goes on. The
// loop takes input itself: Qt counts the window manager's close as input, and holding it in
// the window system's queue would keep the program running until the lookup ends.
QString PageLookup::Get(const QString &address)
{
    // Nested in the waiting lookup's loop, this one could never end before that one does.
    Q_ASSERT_X(!loop_, "PageLookup::Get", "a lookup was asked for while another waits");
    if (loop_ || abandoned_)
        throw EAbort();
    const CallQueue::Hold held(handlers_);
    const BusyCursor busy;

    // The client serves one Get at a time: a Get of the early one's address takes it over, and
    // one of another address starts once it has ended.
    const bool early = !early_.Address.isNull();
    if (early && std::exchange(early_.Address, QString()) == address) {
        job_ = early_.Job;
    } else {
        QFuture<Answer> before = early ? early_.Job : QFuture<Answer>();
        job_ = QtConcurrent::run(&worker_, [&client = client_, address, before]() mutable {
            before.waitForFinished();
            return fetch(client, address);
        });
    }
    QEventLoop loop;
    QFutureWatcher<Answer> watcher;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, [&loop] { loop.exit(Answered); });
    watcher.setFuture(job_);
    loop_ = &loop;
    loopLevel_ = QThread::currentThread()->loopLevel() + 1;
    int code = Answered;
    if (!job_.isFinished()) {
        emit Waiting();
        code = loop.exec();
    }
    loop_ = nullptr;
    StartupTrace::Mark("lookup-answered");

    // A close handled at any moment of the wait wins over the answer, even one already in.
    if (code != Answered || abandoned_) {
        abandon();
        throw EAbort(); // the worker ends on its own, its answer unused
    }
    const Answer answer = job_.takeResult();
    if (answer.Error)
        std::rethrow_exception(answer.Error);
    return answer.Body;
}

void PageLookup::abandon()
{
    if (abandoned_)
        return;
    abandoned_ = true;
    handlers_.Close();
    client_.Abandon();
    if (loop_)
        loop_->exit(Abandoned);
}

bool PageLookup::eventFilter(QObject *watched, QEvent *event)
{
    // Whether the window really closes is known only once it has handled the event.
    if (watched == &window_ && event->type() == QEvent::Close && loop_ && !resendingClose_) {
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
