// The page area: a Chromium view behind the few operations and events the window uses.
// The view is created on the first Navigate, once the event loop runs, and opens the last
// address it was asked for; before that every operation is harmless.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;
class QStackedLayout;

// A page's request for a new window. Leaving Handled false lets the view open a window of
// its own; setting it keeps the view from opening anything.
class TNewWindowRequest
{
public:
    explicit TNewWindowRequest(QUrl uri) : uri_(std::move(uri)) { }
    QString Get_uri() const { return uri_.toString(QUrl::FullyEncoded); }
    void Set_Handled(bool handled) { handled_ = handled; }
    bool Handled() const { return handled_; }

private:
    QUrl uri_;
    bool handled_ = false;
};

class TEdgeBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit TEdgeBrowser(QWidget *parent = nullptr);
    ~TEdgeBrowser() override;

    void Navigate(const QString &address);
    void GoBack();
    void GoForward();
    void Refresh();
    // The current document's address; empty before the view exists and for about:blank.
    QString LocationURL() const;

    // The view itself once created (null before): for the window's own additions and tests.
    QWebEngineView *View() const;
    // The browser profile shared by the view and the windows it opens.
    static QWebEngineProfile *Profile();

signals:
    // A new document begins to load; LocationURL already gives its address.
    void OnContentLoading(bool isErrorPage, quint64 navigationId);
    void OnDocumentTitleChanged(const QString &documentTitle);
    void OnNewWindowRequested(TNewWindowRequest &args);
    // The view has been created (the first Navigate has been served).
    void Created();
    // A window of the view's own has opened for a new-window request left unhandled (also
    // for requests made inside such windows); it closes and deletes itself, and goes with the
    // browser at the latest.
    void PopupOpened(QWebEngineView *popup);

private:
    void createView();
    void handleLoadingChanged(const QWebEngineLoadingInfo &info);
    void handleUrlChanged(const QUrl &url);
    void reportContentLoading(const QUrl &url);
    void handleNewWindow(QWebEngineNewWindowRequest &request);
    void openPopup(QWebEngineNewWindowRequest &request);

    QStackedLayout *layout_ = nullptr;
    QPointer<QWebEngineView> view_;
    QString pendingAddress_;
    bool creationStarted_ = false;
    bool loadingFailed_ = false;
    quint64 navigationId_ = 0;
    QUrl lastReportedUrl_;
    QList<QPointer<QWebEngineView>> popups_;
};
