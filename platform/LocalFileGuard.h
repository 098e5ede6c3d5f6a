// Keeps a local page's scripts from reading other local files while it still shows its own
// images and styles: requests for file: addresses pass only for what a page shows, from its
// own folder as the file system resolves it.
#pragma once

#include <QWebEngineUrlRequestInterceptor>

class LocalFileGuard : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
