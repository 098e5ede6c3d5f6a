// Gives a page's first request a head start over the window's first paint. Qt WebEngine starts
// a navigation and checks a server's certificate in steps on the window's thread; painting a
// new window takes that thread for a long moment, and the request would wait behind it.
#pragma once

#include <QPointer>
#include <QWebEngineUrlRequestInterceptor>
#include <atomic>
#include <chrono>

class QWebEnginePage;

class FirstRequestWait : public QWebEngineUrlRequestInterceptor
{
public:
    // Watches the page's requests from now on; ask before the page is told to navigate.
    explicit FirstRequestWait(QWebEnginePage *page);
    ~FirstRequestWait() override;

    // Runs the engine, never user input, until the page's first request has started and the
    // process has gone idle (it waits for the server), for at most the limit. Returns whether
    // the request had started.
    bool Run(std::chrono::milliseconds limit);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QPointer<QWebEnginePage> page_;
    std::atomic<bool> started_ { false };
};
