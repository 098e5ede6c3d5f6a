// The title lookup's wait, kept off the window's thread: the fetch runs on a worker while a
// local event loop keeps the window and its page drawing. The window's handlers and the user's
// input wait in the window's queue meanwhile, as they would behind a fetch that held the
// thread; only the window's close ends the wait at once.
#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <memory>

class CallQueue;
class InputHold;
class QEventLoop;
class QWidget;
class TIdHTTP;

class PageLookup : public QObject
{
    Q_OBJECT
public:
    // What the client's Get gave: the body, or the error it raised.
    struct Answer
    {
        QString Body;
        std::exception_ptr Error;
    };

    // A Get begun before the window exists. The start-up page's address is known from the
    // command line, so its request can leave while the toolkit and the window are being built.
    struct Early
    {
        QString Address;
        QFuture<Answer> Job;
    };
    // Starts the client's Get of the address on a worker now, without waiting. The client is
    // the one the lookup will use, and nothing else may use it until the lookup has taken the
    // early Get over.
    static Early Begin(TIdHTTP &client, const QString &address);

    // The client is used on the worker only while Get runs; the window's close ends a wait.
    // The window's handlers and held input go through its queue, which a lookup holds. The
    // first Get of an early lookup's address waits for that Get's answer instead of fetching
    // again; a Get of another address fetches once the early one has ended.
    PageLookup(TIdHTTP &client, QWidget &window, CallQueue &handlers, Early early = {});
    ~PageLookup() override;

    // The client's Get of the address on the worker; returns its body or raises its error
    // here. Meanwhile the window draws, user input is held, the busy cursor shows and the
    // queue holds the window's handlers. Raises EAbort when the window closes (or the
    // application quits) meanwhile, even when the answer has come: the lookup is abandoned.
    // One lookup waits at a time: a Get while another waits (from code; handlers and input
    // are held) is a mistake, which debug builds assert and others refuse with EAbort.
    QString Get(const QString &address);

    // Whether the user's input is held now: while the lookup's own event loop runs (a dialog's
    // loop opened meanwhile takes its input) and until the input held before has been replayed.
    bool HoldsInput() const;

    // True once the window was closed during a lookup (the program is ending).
    bool ClosedDuringLookup() const { return windowClosed_; }

signals:
    // A lookup begins to wait: its answer is not in yet.
    void Waiting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void abandon();

    TIdHTTP &client_;
    QWidget &window_;
    CallQueue &handlers_;
    QThreadPool worker_; // one thread: the client is used by one lookup at a time
    QFuture<Answer> job_;
    Early early_;
    QEventLoop *loop_ = nullptr; // the waiting lookup's
    int loopLevel_ = 0; // the thread's loop level inside loop_
    bool abandoned_ = false;
    bool windowClosed_ = false;
    bool resendingClose_ = false;
    std::unique_ptr<InputHold> inputHold_;
};
