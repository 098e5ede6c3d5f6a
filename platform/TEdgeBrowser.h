// The page area: a Chromium view behind the few operations and events the window uses.
// The view is created on the first Navigate, once the event loop runs, and opens the last
// address it was asked for; before that every operation is harmless.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QStackedLayout;

// A new-window request kept open past its event: the page the request opens waits, unseen,
// until Complete says what the host decided.
class TNewWindowDeferral
{
public:
    // Handled: nothing opens (the waiting page is dropped); otherwise the view's own window
    // shows the page. Only the first call counts.
    void Complete(bool handled)
    {
        if (auto complete = std::exchange(complete_, nullptr))
            complete(handled);
    }

private:
    friend class TEdgeBrowser;
    std::function<void(bool handled)> complete_;
};

// A page's request for a new window. Leaving Handled false lets the view open a window of
// its own where DecideNewWindow allows one; setting it keeps the view from opening anything.
// A host that cannot decide during the event takes a deferral and completes it later.
class NewWindowRequest
{
public:
    NewWindowRequest(QUrl uri, QUrl requester)
        : uri_(std::move(uri)), requester_(std::move(requester))
    {
    }
    QString Get_uri() const { return uri_.toString(QUrl::FullyEncoded); }
    const QUrl &Uri() const { return uri_; }
    // The address of the page that asked: a local file while the view shows one or is on its
    // way to one.
    const QUrl &Requester() const { return requester_; }
    void Set_Handled(bool handled) { handled_ = handled; }
    bool Handled() const { return handled_; }
    std::shared_ptr<TNewWindowDeferral> GetDeferral()
    {
        if (!deferral_)
            deferral_ = std::make_shared<TNewWindowDeferral>();
        return deferral_;
    }
    const std::shared_ptr<TNewWindowDeferral> &Deferral() const { return deferral_; }

private:
    QUrl uri_;
    QUrl requester_;
    bool handled_ = false;
    std::shared_ptr<TNewWindowDeferral> deferral_;
};

class TEdgeBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit TEdgeBrowser(QWidget *parent = nullptr);
    ~TEdgeBrowser() override;

    void Navigate(const QString &address);
    // Creates the view now, hidden and empty, so that the engine starts while the caller
    // waits for something else; the first Navigate then shows it as if it were created then.
    void Prepare();
    // For start-up, before the window is first shown: a view still to be made (Navigate ran
    // before the window was shown) is made once the window has painted itself for the first
    // time, not before. The engine's start holds this thread for a fifth of a second or more;
    // this way the window is on screen first. A view made or prepared already stays as it is.
    void MakeViewAfterFirstPaint();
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
    void OnNewWindowRequested(NewWindowRequest &args);
    // The view has been created (the first Navigate has been served).
    void Created();
    // A page asked to open an address that another program of the desktop would handle (a
    // link's ssh:, smb:, mailto:...) as the user clicked it; `page` is the address of the
    // asking page at that moment. Nothing has started: the host decides whether to hand it to
    // the desktop.
    void OnOtherProgramRequested(const QUrl &address, const QUrl &page);
    // A window of the view's own has opened for a new-window request left unhandled (also
    // for requests made inside such windows); it closes and deletes itself, and goes with the
    // browser at the latest. Such a window never shows a local file, and all of them close when
    // the view opens one (see DecideNewWindow).
    void PopupOpened(QWebEngineView *popup);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createView();
    void makeView();
    enum class PageRole { MainView, OwnWindow };
    QWebEnginePage *makePage(QObject *parent, PageRole role);
    QUrl mainDocument() const;
    bool localInView() const;
    void closeOwnWindows();
    void openOwnWindow(QWebEngineNewWindowRequest &request, const QUrl &requester);
    void openPreparedView(const QString &address);
    void openThenShow(const QString &address);
    void handleLoadingChanged(const QWebEngineLoadingInfo &info);
    void handleUrlChanged(const QUrl &url);
    void reportContentLoading(const QUrl &url);
    void handleNewWindow(QWebEngineNewWindowRequest &request);
    void showPopup(QWebEnginePage *page);
    void deferNewWindow(QWebEngineNewWindowRequest &request, TNewWindowDeferral &deferral,
                        const QUrl &requester);

    QStackedLayout *layout_ = nullptr;
    QPointer<QWebEngineView> view_;
    QString pendingAddress_;
    bool creationStarted_ = false;
    bool prepared_ = false; // made by Prepare and not yet asked to open anything
    bool loadingFailed_ = false;
    quint64 navigationId_ = 0;
    QUrl lastReportedUrl_;
    QList<QPointer<QWebEngineView>> popups_;
    QList<QPointer<QWebEnginePage>> waiting_; // pages of requests the host still decides on
    QUrl lastStarted_; // where the main view's latest navigation leads
    bool awaitingFirstPaint_ = false; // MakeViewAfterFirstPaint: creation waits for it
};
