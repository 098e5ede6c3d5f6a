// The page area over Qt WebEngine: lazy creation, the shared persistent profile, the events
// the window listens to, and the windows of the view's own for requests left unhandled.
#include "platform/TEdgeBrowser.h"

#include "core/HttpAddress.h"
#include "core/PageRequests.h"
#include "core/UserAgent.h"
#include "platform/FirstRequestWait.h"
#include "platform/LocalFileGuard.h"
#include "platform/PagePermissions.h"

#include <QOpenGLWidget>
#include <QStackedLayout>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <functional>

namespace {

bool isBlank(const QUrl &url)
{
    return url.isEmpty() || url.toString().compare(u"about:blank", Qt::CaseInsensitive) == 0;
}

// The engine hands a link of another program's scheme to the desktop once the page accepts
// the navigation, asking nobody; this page never accepts one and reports it instead.
class BrowserPage : public QWebEnginePage
{
public:
    BrowserPage(QWebEngineProfile *profile, QObject *parent,
                std::function<void(const QUrl &)> otherProgram)
        : QWebEnginePage(profile, parent), otherProgram_(std::move(otherProgram))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!BelongsToAnotherProgram(url))
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        // Reported after the engine's call has returned: the host may ask the user first.
        QMetaObject::invokeMethod(
            this, [this, url] { otherProgram_(url); }, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void(const QUrl &)> otherProgram_;
};

// A window of the view's own, for new-window requests the host leaves to the view. Requests
// made inside it open further windows through the same browser, so each is announced.
class PopupWindow : public QWebEngineView
{
public:
    explicit PopupWindow(const std::function<void(QWebEngineNewWindowRequest &)> &openPopup,
                         QWebEnginePage *adopted = nullptr)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        // Closing the main window ends the program; a page window open beside it does not
        // keep it running (the browser closes it when it goes).
        setAttribute(Qt::WA_QuitOnClose, false);
        if (adopted)
            adopted->setParent(this);
        setPage(adopted ? adopted : new QWebEnginePage(TEdgeBrowser::Profile(), this));
        setWindowTitle(this->page()->title()); // an adopted page may have its title already
        connect(page(), &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
        connect(page(), &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
        connect(page(), &QWebEnginePage::newWindowRequested, this, openPopup);
        resize(800, 600);
    }
};

} // namespace

TEdgeBrowser::TEdgeBrowser(QWidget *parent) : QWidget(parent)
{
    layout_ = new QStackedLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The view draws through OpenGL. Arriving in a shown window that was made without it, it
    // would make Qt destroy and re-create the native window; an idle OpenGL widget present
    // from the start gives the window the right kind of surface before it is first shown.
    auto *surfaceKeeper = new QOpenGLWidget(this);
    surfaceKeeper->setObjectName(QStringLiteral("SurfaceKeeper"));
    surfaceKeeper->hide();
}

TEdgeBrowser::~TEdgeBrowser()
{
    // The windows of the view's own go with the page area they came from.
    for (const QPointer<QWebEngineView> &popup : std::as_const(popups_))
        delete popup.data();
}

QWebEngineProfile *TEdgeBrowser::Profile()
{
    // A named profile keeps cookies, cache and logins in the platform's standard data
    // location for this program; the default profile would forget them at exit.
    static QWebEngineProfile *profile = [] {
        auto *p = new QWebEngineProfile(QStringLiteral("Quillmoor"));
        p->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        // Some sites refuse a browser that names Qt WebEngine; the real Chrome version, which
        // they judge by, stays.
        p->setHttpUserAgent(UserAgentWithoutEngineToken(p->httpUserAgent()));
        // A page's permission requests are put to the user each time, on every engine.
        PagePermissions::AskAtEveryRequest(p);
        // Script opens windows only inside the handler of the user's click or key, as in
        // Chromium; the engine's default lets a page open any number on its own.
        p->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        // A local page shows its own images and styles, but its scripts read no other local
        // file (fetch, XHR, frames), as in Chromium; the engine's default lets them. The
        // engine's own switch would refuse a local page every file, its images too.
        p->setUrlRequestInterceptor(new LocalFileGuard(p));
        // Another program's link counts only from a click or key; the page then asks the
        // host, which asks the user (BrowserPage).
        p->settings()->setUnknownUrlSchemePolicy(
            QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
        return p;
    }();
    return profile;
}

QWebEngineView *TEdgeBrowser::View() const
{
    return view_;
}

void TEdgeBrowser::Navigate(const QString &address)
{
    if (prepared_) {
        openPreparedView(address);
        return;
    }
    if (view_) {
        view_->setUrl(QUrl(ViewAddress(address)));
        return;
    }
    if (!address.trimmed().isEmpty())
        pendingAddress_ = address;
    if (!creationStarted_) {
        creationStarted_ = true;
        QTimer::singleShot(0, this, &TEdgeBrowser::createView);
    }
}

void TEdgeBrowser::Prepare()
{
    if (view_ || creationStarted_)
        return;
    creationStarted_ = true;
    prepared_ = true;
    makeView();
    view_->hide();
}

// The first Navigate on a prepared view does what it would have done before the view existed:
// the view appears, and opens the address unless it is blank.
void TEdgeBrowser::openPreparedView(const QString &address)
{
    prepared_ = false;
    view_->show();
    if (!address.trimmed().isEmpty()) {
        firstRequest_ = std::make_unique<FirstRequestWait>(view_->page());
        view_->setUrl(QUrl(ViewAddress(address)));
    }
}

bool TEdgeBrowser::AwaitFirstRequest(std::chrono::milliseconds limit)
{
    // Asked to open an address before the engine ran: the view is made now, not after the
    // window's first paint.
    if (!view_ && !pendingAddress_.isEmpty()) {
        makeView();
        openPreparedView(std::exchange(pendingAddress_, QString()));
    }
    if (!firstRequest_)
        return false;
    const bool started = firstRequest_->Run(limit);
    firstRequest_.reset();
    return started;
}

void TEdgeBrowser::GoBack()
{
    if (view_ && !prepared_)
        view_->back();
}

void TEdgeBrowser::GoForward()
{
    if (view_ && !prepared_)
        view_->forward();
}

void TEdgeBrowser::Refresh()
{
    if (view_ && !prepared_)
        view_->reload();
}

QString TEdgeBrowser::LocationURL() const
{
    if (!view_)
        return {};
    const QUrl url = view_->url();
    return isBlank(url) ? QString() : url.toString(QUrl::FullyEncoded);
}

void TEdgeBrowser::createView()
{
    if (view_)
        return; // prepared meanwhile
    makeView();
    if (!pendingAddress_.isEmpty())
        view_->setUrl(QUrl(ViewAddress(std::exchange(pendingAddress_, QString()))));
}

void TEdgeBrowser::makeView()
{
    auto *view = new QWebEngineView(this);
    QWebEnginePage *page = makePage(view);
    view->setPage(page);
    view_ = view;
    layout_->addWidget(view);

    connect(page, &QWebEnginePage::urlChanged, this, &TEdgeBrowser::handleUrlChanged);
    connect(page, &QWebEnginePage::loadingChanged, this, &TEdgeBrowser::handleLoadingChanged);
    connect(page, &QWebEnginePage::titleChanged, this,
            [this](const QString &title) { emit OnDocumentTitleChanged(title); });
    connect(page, &QWebEnginePage::newWindowRequested, this, &TEdgeBrowser::handleNewWindow);

    emit Created();
}

// A new document begins to load at one of two moments, and only then: a navigation the page
// started commits its new address while a load runs (urlChanged), or a navigation asked of the
// view (address, history, reload) starts loading the address it already shows (loadStarted).
// An address change with no load behind it (fragment, history.pushState) keeps the document.
void TEdgeBrowser::handleLoadingChanged(const QWebEngineLoadingInfo &info)
{
    loadingFailed_ = info.isErrorPage();
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    ++navigationId_;
    if (view_ && view_->url() == info.url())
        reportContentLoading(info.url());
}

void TEdgeBrowser::handleUrlChanged(const QUrl &url)
{
    if (view_ && view_->page()->isLoading() && url != lastReportedUrl_)
        reportContentLoading(url);
}

void TEdgeBrowser::reportContentLoading(const QUrl &url)
{
    lastReportedUrl_ = url;
    emit OnContentLoading(loadingFailed_, navigationId_);
}

void TEdgeBrowser::handleNewWindow(QWebEngineNewWindowRequest &request)
{
    // A window showing a local file would be its opener's to read: a local page's script could
    // open any file that way. Such a request opens nothing, whatever the host would say.
    if (request.requestedUrl().isLocalFile())
        return;
    NewWindowRequest args(request.requestedUrl());
    emit OnNewWindowRequested(args);
    if (args.Deferral()) {
        deferNewWindow(request, *args.Deferral());
        return;
    }
    if (args.Handled())
        return;
    openPopup(request);
}

QWebEnginePage *TEdgeBrowser::makePage(QObject *parent)
{
    return new BrowserPage(Profile(), parent, [browser = QPointer(this)](const QUrl &address) {
        if (browser)
            emit browser->OnOtherProgramRequested(address);
    });
}

void TEdgeBrowser::openPopup(QWebEngineNewWindowRequest &request)
{
    QWebEnginePage *page = makePage(this);
    request.openIn(page);
    showPopup(page);
}

void TEdgeBrowser::showPopup(QWebEnginePage *page)
{
    auto *popup = new PopupWindow(
        [browser = QPointer(this)](QWebEngineNewWindowRequest &inner) {
            if (browser)
                browser->openPopup(inner);
        },
        page);
    popups_.removeAll(nullptr);
    popups_.append(popup);
    emit PopupOpened(popup);
    popup->show();
}

// A request must be taken during its signal or nothing ever opens: the new page goes into a
// page of no window until the host decides, then into a window of the view's own or away.
void TEdgeBrowser::deferNewWindow(QWebEngineNewWindowRequest &request, TNewWindowDeferral &deferral)
{
    QWebEnginePage *waiting = makePage(this);
    request.openIn(waiting);
    deferral.complete_ = [browser = QPointer(this), waiting = QPointer(waiting)](bool handled) {
        if (!browser || !waiting)
            return;
        if (handled)
            waiting->deleteLater();
        else
            browser->showPopup(waiting);
    };
}
