// Wiring the runtime's parts to each view, and routing downloads to the notice of the window
// they came from.
#include "ui/TBrowserRuntime.h"

#include "platform/TDownloadSaver.h"
#include "platform/TEdgeBrowser.h"
#include "ui/TBrowserKeys.h"
#include "ui/TCrashNotice.h"
#include "ui/TDownloadNotice.h"
#include "ui/TFindBar.h"
#include "ui/TFullScreen.h"
#include "ui/TPageDialogs.h"
#include "ui/TPagePrinter.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineView>

// Nothing is attached here, because the view may not exist yet: both browser signals lead to
// Attach, which gives each view its own set of helpers. The first Attach also hooks the download
// saver, whose two signals end in showDownload. That finds the view through views_ and passes the
// download to the notice Attach created for it.
TBrowserRuntime::TBrowserRuntime(TEdgeBrowser *browser, QWidget *addressBox)
    : QObject(browser), browser_(browser)
{
    // The address box is held by QPointer, so it reads as null if it is destroyed before Created
    // fires.
    connect(browser, &TEdgeBrowser::Created, this, [this, addressBox = QPointer(addressBox)] {
        if (browser_ && browser_->View())
            Attach(browser_->View(), browser_, addressBox);
    });
    connect(browser, &TEdgeBrowser::PopupOpened, this,
            [this](QWebEngineView *popup) { Attach(popup, popup, nullptr); });
}

void TBrowserRuntime::Attach(QWebEngineView *view, QWidget *scope, QWidget *addressBox)
{
    views_.removeAll(nullptr);
    // A view announced twice would otherwise get a second set of helpers.
    if (views_.contains(view))
        return;
    if (!downloadsHooked_) {
        // Only now: the profile, and the engine behind it, start with the first view.
        downloadsHooked_ = true;
        TDownloadSaver *saver = TDownloadSaver::For(TEdgeBrowser::Profile());
        // The empty refusal text is what marks a started download in showDownload.
        connect(saver, &TDownloadSaver::Started, this,
                [this](QWebEngineDownloadRequest *download) { showDownload(download, QString()); });
        connect(saver, &TDownloadSaver::Refused, this, &TBrowserRuntime::showDownload);
    }
    views_.append(view);
    auto *findBar = new TFindBar(view);
    auto *printer = new TPagePrinter(view);
    new TBrowserKeys(view, scope, findBar, printer, addressBox);
    new TFullScreen(view);
    new TPageDialogs(view);
    new TCrashNotice(view);
    new TDownloadNotice(view);
}

QWebEngineView *TBrowserRuntime::viewFor(QWebEngineDownloadRequest *download) const
{
    // The window the download came from, else the page area.
    if (QWebEngineView *view = QWebEngineView::forPage(download->page()))
        if (views_.contains(view))
            return view;
    // Only a download without a page falls back to the main view; one whose page belongs to an
    // unlisted view gets null, and showDownload then shows nothing.
    if (!download->page() && browser_ && browser_->View())
        return browser_->View();
    return nullptr;
}

void TBrowserRuntime::showDownload(QWebEngineDownloadRequest *download, const QString &refusal)
{
    QWebEngineView *view = viewFor(download);
    auto *notice = view ? view->findChild<TDownloadNotice *>() : nullptr;
    if (!notice)
        return;
    if (refusal.isEmpty())
        notice->Track(download);
    else
        notice->ShowRefused(download->suggestedFileName(), refusal);
}
