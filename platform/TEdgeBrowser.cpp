// The page area over Qt WebEngine: lazy creation, the shared persistent profile, the events
// the window listens to, and the windows of the view's own for requests left unhandled.
#include "platform/TEdgeBrowser.h"

#include "core/HttpAddress.h"
#include "core/NewWindowRule.h"
#include "core/PageRequests.h"
#include "core/UserAgent.h"
#include "platform/LocalFileGuard.h"
#include "platform/PagePermissions.h"
#include "platform/StartupTrace.h"

#include <QEvent>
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
// the navigation, asking nobody; this page never accepts one and reports it instead. In a
// window of the view's own it also refuses every local file, whoever asks for it: the window's
// opener could read the file's text from it.
class BrowserPage : public QWebEnginePage
{
public:
    BrowserPage(QWebEngineProfile *profile, QObject *parent, bool ownWindow,
                std::function<void(const QUrl &, const QUrl &)> otherProgram)
        : QWebEnginePage(profile, parent), ownWindow_(ownWindow),
          otherProgram_(std::move(otherProgram))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (ownWindow_ && isMainFrame && ExcludesOwnWindows(url))
            return false;
        if (!BelongsToAnotherProgram(url))
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        // Reported after the engine's call has returned: the host may ask the user first.
        QMetaObject::invokeMethod(
            this, [this, url, asking = this->url()] { otherProgram_(url, asking); },
            Qt::QueuedConnection);
        return false;
    }

private:
    bool ownWindow_;
    std::function<void(const QUrl &, const QUrl &)> otherProgram_;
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
        StartupTrace::Mark("profile-made");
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
    StartupTrace::Mark("engine-prepared");
}

// The first Navigate on a prepared view does what it would have done before the view existed:
// the view appears, and opens the address unless it is blank.
void TEdgeBrowser::openPreparedView(const QString &address)
{
    prepared_ = false;
    openThenShow(address);
}

void TEdgeBrowser::MakeViewAfterFirstPaint()
{
    if (view_ || !creationStarted_ || awaitingFirstPaint_)
        return;
    awaitingFirstPaint_ = true;
    window()->installEventFilter(this);
}

bool TEdgeBrowser::eventFilter(QObject *watched, QEvent *event)
{
    // Seen before the window handles its paint: the view is made from the event loop after.
    if (awaitingFirstPaint_ && watched == window() && event->type() == QEvent::Paint) {
        awaitingFirstPaint_ = false;
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &TEdgeBrowser::createView);
    }
    return QWidget::eventFilter(watched, event);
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
    if (view_ || awaitingFirstPaint_)
        return; // prepared meanwhile, or made once the window has painted
    makeView();
    openThenShow(std::exchange(pendingAddress_, QString()));
}

// The address first, then the view shown: showing the view sets up its drawing (an OpenGL
// context and surface, tens of milliseconds on the window's thread), which then runs while the
// page's request is under way instead of before it leaves.
void TEdgeBrowser::openThenShow(const QString &address)
{
    if (!address.trimmed().isEmpty()) {
        view_->setUrl(QUrl(ViewAddress(address)));
        StartupTrace::Mark("view-opens");
    }
    view_->show();
    StartupTrace::Mark("view-shown");
}

// The view is made hidden; whoever made it shows it.
void TEdgeBrowser::makeView()
{
    StartupTrace::Mark("view-making");
    auto *view = new QWebEngineView(this);
    QWebEnginePage *page = makePage(view, PageRole::MainView);
    view->setPage(page);
    view_ = view;
    layout_->addWidget(view);
    view->hide();

    connect(page, &QWebEnginePage::urlChanged, this, &TEdgeBrowser::handleUrlChanged);
    connect(page, &QWebEnginePage::loadingChanged, this, &TEdgeBrowser::handleLoadingChanged);
    connect(page, &QWebEnginePage::titleChanged, this,
            [this](const QString &title) { emit OnDocumentTitleChanged(title); });
    connect(page, &QWebEnginePage::newWindowRequested, this, &TEdgeBrowser::handleNewWindow);
    connect(
        page, &QWebEnginePage::loadFinished, this, [] { StartupTrace::Mark("page-loaded"); },
        Qt::SingleShotConnection);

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
    lastStarted_ = info.url();
    // Closed once the engine's call has returned, as the local file is only being fetched; a
    // script a local page could plant in one of them goes with it.
    if (ExcludesOwnWindows(lastStarted_))
        QMetaObject::invokeMethod(this, &TEdgeBrowser::closeOwnWindows, Qt::QueuedConnection);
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

// The address of the main view's document for the rule on new windows: the local file the
// view shows or is on its way to, else what it shows.
QUrl TEdgeBrowser::mainDocument() const
{
    if (ExcludesOwnWindows(lastStarted_))
        return lastStarted_;
    return view_ ? view_->url() : QUrl();
}

bool TEdgeBrowser::localInView() const
{
    return ExcludesOwnWindows(mainDocument());
}

void TEdgeBrowser::closeOwnWindows()
{
    for (const QPointer<QWebEngineView> &popup : std::exchange(popups_, {}))
        if (popup)
            popup->close(); // deletes itself
    for (const QPointer<QWebEnginePage> &page : std::exchange(waiting_, {}))
        if (page)
            page->deleteLater();
}

// The host decides on the main view's requests (DecideNewWindow with OpenNewWindow); what it
// leaves to the view opens here by the same rule.
void TEdgeBrowser::handleNewWindow(QWebEngineNewWindowRequest &request)
{
    NewWindowRequest args(request.requestedUrl(), mainDocument());
    emit OnNewWindowRequested(args);
    if (args.Deferral()) {
        deferNewWindow(request, *args.Deferral(), args.Requester());
        return;
    }
    if (args.Handled())
        return;
    openOwnWindow(request, args.Requester());
}

QWebEnginePage *TEdgeBrowser::makePage(QObject *parent, PageRole role)
{
    return new BrowserPage(Profile(), parent, role == PageRole::OwnWindow,
                           [browser = QPointer(this)](const QUrl &address, const QUrl &page) {
                               if (browser)
                                   emit browser->OnOtherProgramRequested(address, page);
                           });
}

// A window of the view's own, wanted by the host or asked for inside such a window: opens
// only where the rule says so, and never while the view shows a local file.
void TEdgeBrowser::openOwnWindow(QWebEngineNewWindowRequest &request, const QUrl &requester)
{
    if (DecideNewWindow(request.requestedUrl(), requester, true) != NewWindowPlace::OwnWindow
        || localInView())
        return;
    QWebEnginePage *page = makePage(this, PageRole::OwnWindow);
    request.openIn(page);
    showPopup(page);
}

void TEdgeBrowser::showPopup(QWebEnginePage *page)
{
    if (localInView()) {
        page->deleteLater();
        return;
    }
    auto *popup = new PopupWindow(
        [browser = QPointer(this), page = QPointer(page)](QWebEngineNewWindowRequest &inner) {
            if (browser)
                browser->openOwnWindow(inner, page ? page->url() : QUrl());
        },
        page);
    popups_.removeAll(nullptr);
    popups_.append(popup);
    emit PopupOpened(popup);
    popup->show();
}

// A request must be taken during its signal or nothing ever opens: the new page goes into a
// page of no window until the host decides, then into a window of the view's own or away.
void TEdgeBrowser::deferNewWindow(QWebEngineNewWindowRequest &request, TNewWindowDeferral &deferral,
                                  const QUrl &requester)
{
    const bool ownWindow
        = DecideNewWindow(request.requestedUrl(), requester, true) == NewWindowPlace::OwnWindow;
    QWebEnginePage *waiting = makePage(this, PageRole::OwnWindow);
    request.openIn(waiting);
    waiting_.removeAll(nullptr);
    waiting_.append(waiting);
    deferral.complete_
        = [browser = QPointer(this), waiting = QPointer(waiting), ownWindow](bool handled) {
              if (!browser || !waiting)
                  return;
              browser->waiting_.removeAll(waiting);
              if (handled || !ownWindow)
                  waiting->deleteLater();
              else
                  browser->showPopup(waiting);
          };
}
