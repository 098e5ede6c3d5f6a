// The title lookup's wait, kept off the window's thread: the fetch runs on a worker while a
// nested event loop keeps the window and its page drawing. Everything else the window would
// have done meanwhile (the user's input included) waits, in order, as it would behind a fetch
// that held the thread; only the window's close ends the wait at once.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class InputHold;
class QEventLoop;
class QWidget;
class TIdHTTP;

class PageLookup : public QObject
{
    Q_OBJECT
public:
    // The client is used on the worker only while Get runs; the window's close ends a wait.
    PageLookup(TIdHTTP &client, QWidget &window);
    ~PageLookup() override;

    // The client's Get of the address on the worker; returns its body or raises its error
    // here. Meanwhile the window draws, user input is held, the busy cursor
    // shows and handlers given to Run wait. Raises EAbort when the window closes (or the
    // application quits) meanwhile: the lookup is abandoned. A Get called while another
    // waits (from code, never from held input) starts when that one has ended.
    QString Get(const QString &address);

    // Runs the handler now, or, while a lookup waits or earlier handlers still do, after them
    // once no lookup waits any more. Handlers must not throw.
    void Run(std::function<void()> handler);
    // Whether Run would hold a handler now.
    bool Holds() const { return active_ || (!held_.empty() && !draining_); }
    // Whether the user's input is held now: while the lookup's own event loop runs (a dialog's
    // loop opened meanwhile takes its input) and until the input held before has been replayed.
    bool HoldsInput() const;

    // True once the window was closed during a lookup (the program is ending).
    bool WindowClosed() const { return windowClosed_; }

signals:
    // A lookup outlasted the short first wait and the event loop runs for it.
    void Waiting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    void work();
    void waitForWake();
    void wake();
    void abandon();
    void drain();

    TIdHTTP &client_;
    QWidget &window_;

    // Shared with the worker, under mutex_.
    std::mutex mutex_;
    std::condition_variable workerCv_; // a job or the end for the worker
    std::condition_variable doneCv_; // the job's end for the window's thread
    QString address_;
    QString body_;
    std::exception_ptr error_;
    // The two job flags change only under the lock; they are atomic so that the spins before
    // each wait can read them without it.
    std::atomic<bool> jobPending_ { false };
    bool jobRunning_ = false;
    std::atomic<bool> jobDone_ { false };
    bool waitingInLoop_ = false; // the worker wakes the event loop only then
    bool stop_ = false;
    std::thread worker_;

    // The window's thread only.
    bool active_ = false;
    bool abandoned_ = false;
    bool windowClosed_ = false;
    bool resendingClose_ = false;
    bool draining_ = false;
    std::vector<QEventLoop *> loops_;
    std::vector<int> loopLevels_; // the thread's loop level inside each of loops_
    std::unique_ptr<InputHold> inputHold_;
    std::deque<std::function<void()>> held_;
};
