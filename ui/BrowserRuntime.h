// What a browser gives a page besides showing it: downloads, find, zoom and the other keys,
// printing, full screen, logins and permission questions, the question before a link starts
// another program, certificate refusal and the crash notice. Attached to the page area's view once
// it exists and to every window it opens.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class ProxyLogin;
class QWebEngineDownloadRequest;
class QWebEngineView;
class QWidget;
class TEdgeBrowser;

class BrowserRuntime : public QObject
{
    Q_OBJECT
public:
    // Owned by browser. addressBox (may be null) is where Ctrl+L puts the focus.
    BrowserRuntime(TEdgeBrowser *browser, QWidget *addressBox);

    // Gives view the runtime's parts (children of the view); scope is the widget whose window
    // the keys work in. Called for the browser's view and its own windows.
    void Attach(QWebEngineView *view, QWidget *scope, QWidget *addressBox);

private:
    void showDownload(QWebEngineDownloadRequest *download, const QString &refusal);
    QWebEngineView *viewFor(QWebEngineDownloadRequest *download) const;

    QPointer<TEdgeBrowser> browser_;
    QList<QPointer<QWebEngineView>> views_;
    bool downloadsHooked_ = false;
    std::shared_ptr<ProxyLogin> proxyLogin_; // the environment's, read as the view starts
};
