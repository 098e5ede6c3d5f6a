// Wiring the runtime's parts to each view, and routing downloads to the notice of the window
// they came from.
#include "ui/BrowserRuntime.h"

#include "core/ProxyLogin.h"
#include "platform/DownloadSaver.h"
#include "platform/TEdgeBrowser.h"
#include "ui/BrowserKeys.h"
#include "ui/CrashNotice.h"
#include "ui/DownloadNotice.h"
#include "ui/FindBar.h"
#include "ui/FullScreen.h"
#include "ui/OtherProgramPrompt.h"
#include "ui/PageDialogs.h"
#include "ui/PagePrinter.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineView>

#include <cstdlib>

BrowserRuntime::BrowserRuntime(TEdgeBrowser *browser, QWidget *addressBox)
    : QObject(browser), browser_(browser)
{
    connect(browser, &TEdgeBrowser::Created, this, [this, addressBox = QPointer(addressBox)] {
        if (browser_ && browser_->View())
            Attach(browser_->View(), browser_, addressBox);
    });
    connect(browser, &TEdgeBrowser::PopupOpened, this,
            [this](QWebEngineView *popup) { Attach(popup, popup, nullptr); });
    new OtherProgramPrompt(browser);
}

void BrowserRuntime::Attach(QWebEngineView *view, QWidget *scope, QWidget *addressBox)
{
    views_.removeAll(nullptr);
    if (views_.contains(view))
        return;
    if (!downloadsHooked_) {
        // Only now: the profile, and the engine behind it, start with the first view.
        downloadsHooked_ = true;
        DownloadSaver *saver = DownloadSaver::For(TEdgeBrowser::Profile());
        connect(saver, &DownloadSaver::Started, this,
                [this](QWebEngineDownloadRequest *download) { showDownload(download, QString()); });
        connect(saver, &DownloadSaver::Refused, this, &BrowserRuntime::showDownload);
    }
    if (!proxyLogin_) {
        proxyLogin_ = std::make_shared<ProxyLogin>(
            EnvironmentProxy([](const char *name) -> std::optional<QByteArray> {
                const char *value = std::getenv(name);
                return value ? std::optional<QByteArray>(value) : std::nullopt;
            }));
    }
    views_.append(view);
    auto *findBar = new FindBar(view);
    auto *printer = new PagePrinter(view);
    new BrowserKeys(view, scope, findBar, printer, addressBox);
    new FullScreen(view);
    new PageDialogs(view, proxyLogin_);
    new CrashNotice(view);
    new DownloadNotice(view);
}

QWebEngineView *BrowserRuntime::viewFor(QWebEngineDownloadRequest *download) const
{
    // The window the download came from, else the page area.
    if (QWebEngineView *view = QWebEngineView::forPage(download->page()))
        if (views_.contains(view))
            return view;
    if (!download->page() && browser_ && browser_->View())
        return browser_->View();
    return nullptr;
}

void BrowserRuntime::showDownload(QWebEngineDownloadRequest *download, const QString &refusal)
{
    QWebEngineView *view = viewFor(download);
    auto *notice = view ? view->findChild<DownloadNotice *>() : nullptr;
    if (!notice)
        return;
    if (refusal.isEmpty())
        notice->Track(download);
    else
        notice->ShowRefused(download->suggestedFileName(), refusal);
}
