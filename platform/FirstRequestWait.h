// Gives a page's first request a head start over the window's first paint. Qt WebEngine starts
// a navigation in steps on the window's thread; painting a new window takes that thread for a
// long moment, and the request would wait behind it.
#pragma once

#include <QPointer>
#include <QWebEngineUrlRequestInterceptor>
#include <chrono>

class QWebEnginePage;

class FirstRequestWait : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    // Watches the page's requests from now on; ask before the page is told to navigate.
    explicit FirstRequestWait(QWebEnginePage *page);
    ~FirstRequestWait() override;

    // Runs the engine, never user input, until it starts the page's first request, for at
    // most the limit. Returns whether the request had started.
    bool Run(std::chrono::milliseconds limit);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

signals:
    // The engine starts a request of the page (on whichever thread it asks on).
    void RequestStarting();

private:
    QPointer<QWebEnginePage> page_;
    bool started_ = false;
};
