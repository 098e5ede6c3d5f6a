// The address box, GUrl and the caption follow what the real view shows without overwriting
// what the user types, and new-window requests that a click made stay in the view unless
// "OpenNewWindow" is ticked (web addresses only); pages open no windows on their own.
#include "support/MainWindowFixture.h"
#include "support/PageInput.h"
#include "support/RouteServer.h"
#include "support/XInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The title the program's own lookup fetches differs from the one the view renders, so the
// caption proves where it came from.
QByteArray byAgent(const QByteArray &head, const QByteArray &name, const QByteArray &extra = {})
{
    const bool lookup = head.contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)");
    return RouteServer::Response(200,
                                 "<html><head><title>"
                                     + QByteArray(lookup ? "Fetched " : "Rendered ") + name
                                     + "</title></head><body>" + extra + "</body></html>");
}

class MainWindowEvents : public MainWindow
{
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        watchLoading();
        server.Route("/next", [this](const QByteArray &head) {
            if (head.contains("Indy Library"))
                ++lookupsOfNext;
            return byAgent(head, "next");
        });
        server.Route("/start", [](const QByteArray &head) {
            return byAgent(head, "start",
                           "<a id='link' href='/next'>next</a>"
                           "<a id='blank' href='/next' target='_blank'>new</a>");
        });
        server.Route("/redirect",
                     RouteServer::Response(302, "", "Location: /next\r\n", "text/plain"));
        server.Route("/script", [](const QByteArray &head) {
            return byAgent(head, "script", "<script>location.href = '/next';</script>");
        });
    }

    QString url(const char *path) const { return server.Url(QString::fromLatin1(path)); }

    void open(const QString &address)
    {
        form->EdgeBrowser1->Navigate(address);
        ASSERT_TRUE(waitForPage(address)) << address.toStdString();
    }

    void runScript(const QString &script)
    {
        form->EdgeBrowser1->View()->page()->runJavaScript(script);
    }

    bool waitForCaption(const QString &caption)
    {
        return QTest::qWaitFor([&] { return form->Caption() == caption; }, PageTimeout);
    }

    RouteServer server;
    std::atomic<int> lookupsOfNext { 0 };
};

TEST_F(MainWindowEvents, LinkRedirectAndScriptNavigationLeadTheBoxAndCaption)
{
    struct Case
    {
        const char *name;
        const char *start;
        QString trigger; // script run on the start page, if any
    };
    const Case cases[] = {
        { "link", "/start", QStringLiteral("document.getElementById('link').click()") },
        { "server redirect", "/redirect", {} },
        { "script navigation", "/script", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(url("/start"));
        if (c.trigger.isEmpty())
            form->EdgeBrowser1->Navigate(url(c.start));
        else
            runScript(c.trigger);
        ASSERT_TRUE(waitForPage(url("/next")));
        ASSERT_TRUE(waitForCaption(QStringLiteral("Fetched next")));
        EXPECT_EQ(form->GUrl, url("/next"));
        EXPECT_EQ(form->ComboBox1->Text(), url("/next"));
    }
    EXPECT_TRUE(errors.texts.isEmpty()) << errors.texts.join(u'|').toStdString();
}

// Title changes apart from each other (no lookup waits when the next comes) each fetch the
// page once more.
TEST_F(MainWindowEvents, TitleChangesApartEachFetchThePageOnceMore)
{
    std::atomic<int> lookups { 0 };
    server.Route("/titles", [&](const QByteArray &head) {
        if (head.contains("Indy Library"))
            ++lookups;
        return RouteServer::Response(200, "<title>T0</title><body>changes</body>");
    });
    open(url("/titles"));
    ASSERT_TRUE(waitForCaption(QStringLiteral("T0")));
    // The view reports a new page's title more than once: its lookups end first.
    int settled = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int now = lookups;
            QTest::qWait(500);
            return std::exchange(settled, now) == now;
        },
        PageTimeout));
    const int before = lookups;
    runScript(
        QStringLiteral("let n = 0; const t = setInterval(() => {"
                       " document.title = 'T' + (++n); if (n == 3) clearInterval(t); }, 300);"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookups == before + 3; }, PageTimeout));
    QTest::qWait(300);
    EXPECT_EQ(lookups, before + 3);
    EXPECT_EQ(form->Caption(), QStringLiteral("T0")); // the fetched title, not the new one
}

// A page retitling itself every 100 ms while its title lookups take 1.5 s: the changes that
// come while one lookup waits merge into one more, so after 20 s on the page an address typed
// and run with "S" shows its title within a few seconds, and at most two lookups follow.
TEST_F(MainWindowEvents, RetitlingPageWithASlowLookupKeepsGoPrompt)
{
    std::atomic<int> lookupsOfPage { 0 };
    QElapsedTimer clock;
    clock.start();
    std::mutex logLock;
    QStringList lookupLog; // when each lookup came, for a failure's message
    const auto logLookup = [&](const char *path) {
        const std::lock_guard lock(logLock);
        lookupLog << QStringLiteral("%1 at %2 ms").arg(QLatin1String(path)).arg(clock.elapsed());
    };
    server.Route("/next", [&](const QByteArray &head) {
        if (head.contains("Indy Library")) {
            ++lookupsOfNext;
            logLookup("next");
        }
        return byAgent(head, "next");
    });
    server.Route("/retitling", [&](const QByteArray &head) {
        if (head.contains("Indy Library")) {
            ++lookupsOfPage;
            logLookup("retitling");
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        return byAgent(head, "retitling",
                       "<script>let n = 0;"
                       " setInterval(() => { document.title = 'Tick ' + (++n); }, 100);</script>");
    });
    open(url("/retitling"));
    ASSERT_TRUE(waitForCaption(QStringLiteral("Fetched retitling")));
    QTest::qWait(20000);
    EXPECT_LE(lookupsOfPage, 20000 / 1500 + 3) << "lookups of the page piled up";

    // Typed and run as the user does it; whatever comes while a lookup waits is held and
    // replayed after it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    clickAt(form->ComboBox1);
    xdotool(
        { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a") });
    xdotool(
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), url("/next") });
    QElapsedTimer sinceGo;
    clickAt(form->Button1);
    sinceGo.start();
    logLookup("(Go clicked)");
    ASSERT_TRUE(waitForCaption(QStringLiteral("Fetched next")))
        << "caption " << form->Caption().toStdString() << ", focus "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "none")
        << ", box " << form->ComboBox1->Text().toStdString() << ", lookups "
        << lookupLog.join(QStringLiteral(", ")).toStdString();
    EXPECT_LT(sinceGo.elapsed(), 5000) << "Go waited behind the page's title lookups";
    // The lookup then waiting and the one its page's changes merged into; the new page's own
    // title changes each get theirs.
    const int lookupsAtGo = lookupsOfPage;
    ASSERT_TRUE(waitForPage(url("/next")));
    QTest::qWait(6000);
    const std::lock_guard lock(logLock);
    EXPECT_LE(lookupsOfPage - lookupsAtGo, 2) << lookupLog.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(form->Caption(), QStringLiteral("Fetched next"));
    EXPECT_TRUE(errors.texts.isEmpty()) << errors.texts.join(u'|').toStdString();
}

// A page retitling itself whose title lookups fail: the failure is shown once, not once per
// change; Go on the same address, from the user, shows it again.
TEST_F(MainWindowEvents, FailingLookupsOfARetitlingPageShowOneError)
{
    std::atomic<int> failedLookups { 0 };
    server.Route("/refused", [&](const QByteArray &head) {
        if (!head.contains("Indy Library"))
            return RouteServer::Response(
                200,
                "<title>refused</title><script>let n = 0;"
                " setInterval(() => { document.title = 'Tick ' + (++n); }, 100);</script>");
        ++failedLookups;
        return RouteServer::Response(403, "<title>Forbidden</title>");
    });
    open(url("/refused"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failedLookups >= 10; }, PageTimeout));
    EXPECT_EQ(errors.texts, QStringList { QStringLiteral("HTTP/1.1 403 Forbidden.") });

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    clickAt(form->Button1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.texts.size() == 2; }, PageTimeout))
        << "Go's failure was not shown";
    QTest::qWait(1000);
    EXPECT_EQ(errors.texts.size(), 2);
    EXPECT_EQ(viewUrl(), QUrl(url("/refused")));
}

// What the view reports while the window holds its handlers (the start-up routine does so
// while it waits for the first page's request) reaches them after the hold, from the event
// loop: the new document's address, and one lookup for the titles reported meanwhile.
TEST_F(MainWindowEvents, ViewReportsDuringAHoldReachTheHandlersAfterIt)
{
    const QString caption = form->Caption();
    {
        const CallQueue::Hold held = form->HoldHandlers();
        form->EdgeBrowser1->Navigate(url("/next"));
        ASSERT_TRUE(waitForPage(url("/next")));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form->EdgeBrowser1->View()->title() == "Rendered next"; }, PageTimeout));
        EXPECT_TRUE(form->GUrl.isEmpty()) << "the new document reached the window during the hold";
        EXPECT_EQ(form->Caption(), caption);
        EXPECT_EQ(lookupsOfNext, 0) << "a title change reached the window during the hold";
    }
    EXPECT_TRUE(form->GUrl.isEmpty()) << "held handlers ran inside the step that held them";
    ASSERT_TRUE(waitForCaption(QStringLiteral("Fetched next")));
    EXPECT_EQ(form->GUrl, url("/next"));
    EXPECT_EQ(form->ComboBox1->Text(), url("/next"));
    QTest::qWait(300);
    EXPECT_EQ(lookupsOfNext, 1) << "the titles reported during the hold were looked up apart";
}

TEST_F(MainWindowEvents, SameDocumentNavigationIsNoNewContent)
{
    // A fragment or a history entry made by script changes the address of the same document:
    // no new document loads, so the box and GUrl keep what the last one gave them.
    open(url("/start"));
    ASSERT_TRUE(waitForCaption(QStringLiteral("Fetched start")));
    QWebEngineView *view = form->EdgeBrowser1->View();
    const struct
    {
        const char *name;
        QString script;
        QString address;
    } cases[] = {
        { "fragment", QStringLiteral("location.hash = 'part'"), url("/start#part") },
        { "pushState", QStringLiteral("history.pushState({}, '', '/pushed')"), url("/pushed") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        runScript(c.script);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->url() == QUrl(c.address); }, PageTimeout));
        QTest::qWait(300);
        EXPECT_EQ(form->GUrl, url("/start"));
        EXPECT_EQ(form->ComboBox1->Text(), url("/start"));
    }
    // The next document is new content again.
    runScript(QStringLiteral("document.getElementById('link').click()"));
    ASSERT_TRUE(waitForPage(url("/next")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->GUrl == url("/next"); }, PageTimeout));
    EXPECT_EQ(form->ComboBox1->Text(), url("/next"));
    // So is the same address loaded again.
    form->ComboBox1->SetText(QStringLiteral("typed"));
    form->EdgeBrowser1->Refresh();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form->ComboBox1->Text() == url("/next"); }, PageTimeout));
    EXPECT_TRUE(errors.texts.isEmpty()) << errors.texts.join(u'|').toStdString();
}

TEST_F(MainWindowEvents, BackAndForwardBetweenDocumentsLeadTheBox)
{
    // Opened from the view: a page left by script without the user's gesture would be
    // skipped by Back (the engine's guard against history spam).
    open(url("/start"));
    open(url("/next"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->GUrl == url("/next"); }, PageTimeout));
    const struct
    {
        const char *name;
        void (TEdgeBrowser::*step)();
        const char *path;
    } cases[] = { { "back", &TEdgeBrowser::GoBack, "/start" },
                  { "forward", &TEdgeBrowser::GoForward, "/next" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->ComboBox1->SetText(QStringLiteral("typed"));
        (form->EdgeBrowser1->*c.step)();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return form->GUrl == url(c.path) && form->ComboBox1->Text() == url(c.path); },
            PageTimeout))
            << form->ComboBox1->Text().toStdString();
    }
}

TEST_F(MainWindowEvents, BlankPageEmptiesTheAddressAndKeepsTheCaption)
{
    open(url("/next"));
    ASSERT_TRUE(waitForCaption(QStringLiteral("Fetched next")));
    form->EdgeBrowser1->Navigate(QStringLiteral("about:blank"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->GUrl.isEmpty(); }, PageTimeout));
    QTest::qWait(300);
    EXPECT_EQ(form->ComboBox1->Text(), QString());
    EXPECT_EQ(form->Caption(), QStringLiteral("Fetched next"));
}

TEST_F(MainWindowEvents, LocalFileShowsItsAddressAndKeepsTheCaption)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<title>Local file</title>text");
    file.close();
    open(url("/next"));
    ASSERT_TRUE(waitForCaption(QStringLiteral("Fetched next")));
    const QString address = QUrl::fromLocalFile(file.fileName()).toString();
    open(address);
    QTest::qWait(300);
    EXPECT_EQ(form->ComboBox1->Text(), address);
    EXPECT_EQ(form->GUrl, address);
    EXPECT_EQ(form->Caption(), QStringLiteral("Fetched next"));
}

TEST_F(MainWindowEvents, FailedLookupDuringTitleChangeIsShownOnceAndTheViewWorksOn)
{
    std::atomic<bool> failLookups { false };
    server.Route("/flaky", [&](const QByteArray &head) {
        if (head.contains("Indy Library") && failLookups)
            return RouteServer::Response(500, "<title>Broken</title>");
        return RouteServer::Response(200, "<title>Shown</title>");
    });
    open(url("/flaky"));
    ASSERT_TRUE(waitForCaption(QStringLiteral("Shown")));
    form->ComboBox1->SetText(QStringLiteral("typed"));

    failLookups = true;
    runScript(QStringLiteral("document.title = 'Changed'"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.texts.isEmpty(); }, PageTimeout));
    QTest::qWait(300);
    ASSERT_EQ(errors.texts.size(), 1);
    EXPECT_EQ(errors.texts.front(), QStringLiteral("HTTP/1.1 500 Internal Server Error."));
    EXPECT_EQ(form->ComboBox1->Text(), url("/flaky")); // updated before the lookup failed
    EXPECT_EQ(form->GUrl, url("/flaky"));
    EXPECT_EQ(form->Caption(), QStringLiteral("Shown"));

    open(url("/start"));
    EXPECT_TRUE(waitForCaption(QStringLiteral("Fetched start")));
}

// A link for a new window and a button whose click handler opens one, where a click can hit
// them; and a page that tries to open windows on its own as it loads.
const QByteArray OpenerPage = R"html(<html><head><title>Opener</title><style>
html, body { margin: 0; width: 100%; height: 100% }
#blank, #open { position: absolute; left: 10px; width: 160px; height: 40px; display: block }
#blank { top: 10px } #open { top: 70px }</style></head><body>
<a id="blank" href="/next" target="_blank">new window</a>
<button id="open" onclick="window.open('/next')">open</button></body></html>)html";

const QByteArray FloodPage = R"html(<html><head><title>Flood</title><style>
html, body { margin: 0; width: 100%; height: 100% }</style><script>
function flood() { for (let i = 0; i < 50; ++i) window.open('/next'); }
flood();
document.addEventListener('click', flood);
</script></head><body>clicks open windows</body></html>)html";

// Top-level web views other than the main window's: the windows the view opened itself.
QList<QWebEngineView *> popupWindows()
{
    QList<QWebEngineView *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<QWebEngineView *>(w); v && v->isVisible())
            found << v;
    return found;
}

class MainWindowPopups : public MainWindowEvents
{
protected:
    void SetUp() override
    {
        MainWindowEvents::SetUp();
        server.Route("/opener", RouteServer::Response(200, OpenerPage));
        server.Route("/flood", RouteServer::Response(200, FloodPage));
        QObject::connect(form->EdgeBrowser1, &TEdgeBrowser::OnNewWindowRequested, form.get(),
                         [this](NewWindowRequest &) { ++requests; });
    }

    void TearDown() override
    {
        for (QWebEngineView *popup : popupWindows())
            popup->close();
        MainWindowEvents::TearDown();
    }

    QWidget *pageWidget() const
    {
        QWebEngineView *view = form->EdgeBrowser1->View();
        return view->focusProxy() ? view->focusProxy() : view;
    }

    // Opens the page and waits until a click can reach it.
    void openForClicks(const QString &address)
    {
        open(address);
        ASSERT_TRUE(PageInput::WaitUntilPainted(form->EdgeBrowser1->View()->page(), PageTimeout));
    }

    // A real click at `at`, again until the page asks for a window.
    void clickForWindow(QPoint at)
    {
        const int before = requests;
        ASSERT_TRUE(PageInput::ClickUntil(
            pageWidget(), at, Qt::LeftButton, [&] { return requests > before; }, PageTimeout));
    }

    bool waitForPopupAt(const QString &address)
    {
        return QTest::qWaitFor(
            [&] {
                const QList<QWebEngineView *> popups = popupWindows();
                return popups.size() == 1 && popups.front()->url() == QUrl(address);
            },
            PageTimeout);
    }

    int requests = 0;
};

TEST_F(MainWindowPopups, ClickedNewWindowLinksAndButtonsStayInTheViewUnlessTicked)
{
    const struct
    {
        const char *name;
        QPoint at;
    } triggers[] = { { "link with target _blank", { 40, 30 } },
                     { "window.open in a click handler", { 40, 90 } } };
    for (const auto &trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        form->CheckBox2->setChecked(false);
        openForClicks(url("/opener"));
        clickForWindow(trigger.at);
        ASSERT_TRUE(waitForPage(url("/next")));
        EXPECT_TRUE(popupWindows().isEmpty());
        form->EdgeBrowser1->GoBack();
        ASSERT_TRUE(waitForPage(url("/opener")));

        form->CheckBox2->setChecked(true);
        ASSERT_TRUE(PageInput::WaitUntilPainted(form->EdgeBrowser1->View()->page(), PageTimeout));
        clickForWindow(trigger.at);
        ASSERT_TRUE(waitForPopupAt(url("/next")));
        QTest::qWait(200);
        EXPECT_EQ(viewUrl(), QUrl(url("/opener")));
        popupWindows().front()->close();
        ASSERT_TRUE(QTest::qWaitFor([] { return popupWindows().isEmpty(); }, PageTimeout));
    }
}

// Buttons whose click asks for a new window at an address that is not a web address.
const QByteArray OddOpenerPage = R"html(<html><head><title>Odd opener</title><style>
html, body { margin: 0; width: 100%; height: 100% }
button { position: absolute; left: 10px; width: 160px; height: 40px }</style></head><body>
<button style="top: 10px" onclick="window.open('data:text/html,<title>Data</title>in data')">
data</button>
<button style="top: 60px" onclick="window.open('about:blank')">blank</button>
<button style="top: 110px" onclick="window.open('/next')">web</button>
</body></html>)html";

TEST_F(MainWindowPopups, OnlyWebAddressesOpenInPlace)
{
    server.Route("/odd", RouteServer::Response(200, OddOpenerPage));
    form->CheckBox2->setChecked(false);
    const struct
    {
        const char *name;
        QPoint at;
        bool inPlace;
    } cases[] = {
        { "data:", { 40, 30 }, false },
        { "about:blank", { 40, 80 }, false },
        { "http", { 40, 130 }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openForClicks(url("/odd"));
        clickForWindow(c.at);
        if (c.inPlace) {
            ASSERT_TRUE(waitForPage(url("/next")));
        } else {
            QTest::qWait(1000);
            EXPECT_EQ(viewUrl(), QUrl(url("/odd")));
            EXPECT_EQ(form->ComboBox1->Text(), url("/odd"));
            EXPECT_EQ(form->GUrl, url("/odd"));
        }
        EXPECT_TRUE(popupWindows().isEmpty());
    }
    EXPECT_TRUE(errors.texts.isEmpty()) << errors.texts.join(u'|').toStdString();
}

TEST_F(MainWindowPopups, PagesOpenNoWindowsWithoutAClickAndOneWithIt)
{
    for (const bool ticked : { false, true }) {
        SCOPED_TRACE(ticked ? "OpenNewWindow ticked" : "OpenNewWindow clear");
        form->CheckBox2->setChecked(ticked);
        const int before = requests;
        openForClicks(url("/flood"));
        QTest::qWait(1000);
        EXPECT_EQ(requests, before);
        EXPECT_TRUE(popupWindows().isEmpty());
        EXPECT_EQ(viewUrl(), QUrl(url("/flood")));

        // The click handler makes the same fifty calls; the click opens one window.
        clickForWindow({ 300, 150 });
        if (ticked)
            ASSERT_TRUE(waitForPopupAt(url("/next")));
        else
            ASSERT_TRUE(waitForPage(url("/next")));
        QTest::qWait(1000);
        EXPECT_EQ(requests, before + 1);
        EXPECT_EQ(popupWindows().size(), ticked ? 1 : 0);
        EXPECT_EQ(viewUrl(), QUrl(url(ticked ? "/flood" : "/next")));
        for (QWebEngineView *popup : popupWindows())
            popup->close();
        ASSERT_TRUE(QTest::qWaitFor([] { return popupWindows().isEmpty(); }, PageTimeout));
    }
    EXPECT_TRUE(errors.texts.isEmpty()) << errors.texts.join(u'|').toStdString();
}

// A page opened from disk whose button opens a blank window, points it at another local file
// and reads that file's text from it; its title tells what it read.
const QByteArray LocalOpenerPage = R"html(<html><head><title>Local opener</title><style>
html, body { margin: 0; width: 100%; height: 100% }
button { position: absolute; left: 10px; top: 10px; width: 160px; height: 40px }</style>
<script>
function readThrough() {
  const w = window.open('about:blank');
  if (!w) { document.title = 'read:no window'; return; }
  w.location = location.href.replace(/[^/]*$/, 'other.html');
  let tries = 0;
  const poll = setInterval(() => {
    let text = '';
    try { text = w.document.body ? w.document.body.innerText : ''; } catch (e) { text = 'refused'; }
    if (text.includes('SECRET') || text == 'refused' || ++tries == 50) {
      clearInterval(poll);
      document.title = 'read:' + (text || 'nothing');
    }
  }, 100);
}
</script></head><body><button onclick="readThrough()">read</button></body></html>)html";

TEST_F(MainWindowPopups, ALocalPageReadsNoOtherFileThroughAWindowItOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("opener.html", LocalOpenerPage);
    write("other.html", "<html><body>OTHER FILE SECRET</body></html>");
    const QString opener
        = QUrl::fromLocalFile(dir.filePath(QStringLiteral("opener.html"))).toString();
    for (const bool ticked : { true, false }) {
        SCOPED_TRACE(ticked ? "OpenNewWindow ticked" : "OpenNewWindow clear");
        form->CheckBox2->setChecked(ticked);
        openForClicks(opener);
        clickForWindow({ 40, 30 });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form->EdgeBrowser1->View()->title().startsWith(u"read:"); }, PageTimeout));
        EXPECT_FALSE(form->EdgeBrowser1->View()->title().contains(u"SECRET"))
            << form->EdgeBrowser1->View()->title().toStdString();
        EXPECT_TRUE(popupWindows().isEmpty());
        EXPECT_EQ(viewUrl(), QUrl(opener));
        for (QWebEngineView *popup : popupWindows())
            popup->close();
    }
}

TEST_F(MainWindowPopups, AWindowThePageOpenedShowsNoLocalFileAndClosesForOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("other.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>Other</title></head><body>OTHER FILE SECRET</body></html>");
    file.close();
    const QUrl other = QUrl::fromLocalFile(file.fileName());

    form->CheckBox2->setChecked(true);
    openForClicks(url("/opener"));
    clickForWindow({ 40, 90 });
    ASSERT_TRUE(waitForPopupAt(url("/next")));
    QWebEngineView *popup = popupWindows().front();
    // The address of the document the window holds (the view may keep showing an address it
    // refused).
    const auto documentAddress = [&] {
        return PageInput::Evaluate(popup->page(), QStringLiteral("location.href"), PageTimeout)
            .value_or(QStringLiteral("(no answer)"))
            .toString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return documentAddress() == url("/next"); }, PageTimeout));
    // Asked straight, not by a page: the window still refuses the file.
    popup->setUrl(other);
    QTest::qWait(1000);
    EXPECT_EQ(documentAddress(), url("/next"));
    EXPECT_NE(popup->title(), QStringLiteral("Other"));

    // The main view opening a local file closes the windows pages opened beside it.
    open(other.toString());
    EXPECT_TRUE(QTest::qWaitFor([] { return popupWindows().isEmpty(); }, PageTimeout));
}

TEST_F(MainWindowEvents, TypingInTheBoxSurvivesAPageThatKeepsRetitlingItself)
{
    std::atomic<int> lookupsOfTicking { 0 };
    server.Route("/ticking", [&](const QByteArray &head) {
        if (head.contains("Indy Library"))
            ++lookupsOfTicking;
        return byAgent(head, "ticking",
                       "<script>let n = 0;"
                       " setInterval(() => { document.title = 'Tick ' + (++n); }, 300);</script>");
    });
    open(url("/ticking"));
    ASSERT_TRUE(waitForCaption(QStringLiteral("Fetched ticking")));

    form->activateWindow();
    form->ComboBox1->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form->ComboBox1; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // Typed key by key at about a person's pace, over several title changes; the address
    // redirects, so the view ends at another address than the one typed.
    const QString typed = url("/redirect");
    const int lookupsBefore = lookupsOfTicking;
    QTest::keyClicks(QApplication::focusWidget(), typed, Qt::NoModifier, 30);
    ASSERT_GE(lookupsOfTicking - lookupsBefore, 3) << "too few title changes while typing";
    EXPECT_EQ(form->ComboBox1->Text(), typed);
    // GUrl and the caption followed the view all along.
    EXPECT_EQ(form->GUrl, url("/ticking"));
    EXPECT_EQ(form->Caption(), QStringLiteral("Fetched ticking"));

    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(form->Caption(), QStringLiteral("Fetched next"));
    ASSERT_TRUE(waitForPage(url("/next")));
    // Go has taken the text: the box shows the view's address again.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form->ComboBox1->Text() == url("/next"); }, PageTimeout))
        << form->ComboBox1->Text().toStdString();
    EXPECT_EQ(form->GUrl, url("/next"));
    EXPECT_TRUE(errors.texts.isEmpty()) << errors.texts.join(u'|').toStdString();
}

} // namespace
