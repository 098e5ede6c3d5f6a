// The in-process figures, each beside its floor: Go to caption through the window against a
// bare libcurl fetch, the window's own timers while idle, the title lookup against a bare
// libcurl loop (information), body decoding against Qt's own conversions, the title search against
// memmem, one notice on the real timers, an animating page's frames during a slow lookup against
// the same page's frames without one, and the bookmark file read and written through the address
// box.
#include "core/BodyDecoder.h"
#include "core/PageTitle.h"
#include "platform/TEdgeBrowser.h"
#include "platform/files/BookmarkFile.h"
#include "platform/net/TIdHTTP.h"
#include "ui/AddressBox.h"
#include "ui/CursorBlinkRest.h"
#include "ui/FloatingOptions.h"
#include "ui/TApplication.h"
#include "ui/TForm.h"
#include "ui/TTimer.h"
#include "ui/Unit1.h"
#include "ui/uTToastMessage.h"

#include "support/MoveWatch.h"
#include "support/RouteServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// One title lookup of a 1 kB page over a kept-alive loopback connection.

QByteArray SmallPage()
{
    QByteArray page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                      "<title>Quillmoor bench page</title>\n</head><body>\n";
    while (page.size() < 1000)
        page += "<p>Some paragraph text of an ordinary small page.</p>\n";
    page += "</body></html>\n";
    return page;
}

// One server for both sides, each with its own kept connection; every response goes out in
// one write with TCP_NODELAY, so the figures measure the clients.
RouteServer &PageServer()
{
    static RouteServer *server = [] {
        auto *s = new RouteServer;
        s->Route("/", RouteServer::Response(200, SmallPage(), {}, "text/html; charset=utf-8"));
        return s;
    }();
    return *server;
}

// Each repetition times a batch of lookups one by one and reports their median: on a shared
// machine a few lookups that wait for the scheduler would otherwise set the mean.
constexpr int LookupsPerBatch = 2000;

void ReportMedian(benchmark::State &state, std::vector<double> &seconds)
{
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    state.SetIterationTime(seconds[seconds.size() / 2]);
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_FetchTitle_Ours(benchmark::State &state)
{
    TForm1 form;
    const QString url = PageServer().Url("/");
    form.FetchPageTitle(url); // the connection is kept from here on
    std::vector<double> seconds(LookupsPerBatch);
    for (auto _ : state) {
        for (double &s : seconds) {
            const auto start = std::chrono::steady_clock::now();
            const bool found = form.FetchPageTitle(url);
            s = Seconds(std::chrono::steady_clock::now() - start);
            if (!found)
                state.SkipWithError("no title");
        }
        ReportMedian(state, seconds);
    }
}

size_t AppendTo(char *data, size_t size, size_t count, void *user)
{
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}

void BM_FetchTitle_Floor(benchmark::State &state)
{
    CURL *curl = curl_easy_init();
    const QByteArray url = PageServer().Url("/").toLatin1();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    std::vector<double> seconds(LookupsPerBatch);
    for (auto _ : state) {
        for (double &s : seconds) {
            body.clear();
            const auto start = std::chrono::steady_clock::now();
            const CURLcode rc = curl_easy_perform(curl);
            s = Seconds(std::chrono::steady_clock::now() - start);
            if (rc != CURLE_OK || body.size() < 1000)
                state.SkipWithError("fetch failed");
        }
        ReportMedian(state, seconds);
    }
    curl_easy_cleanup(curl);
}

// How many TCP connections 100 lookups of one window take (a fresh server, a fresh window).
void BM_FetchTitle_ConnectionsPer100(benchmark::State &state)
{
    for (auto _ : state) {
        RouteServer server;
        server.Route("/", RouteServer::Response(200, SmallPage(), {}, "text/html; charset=utf-8"));
        TForm1 form;
        for (int i = 0; i < 100; ++i)
            form.FetchPageTitle(server.Url("/"));
        state.counters["connections"] = server.Server().AcceptedConnections();
    }
}

// ---------------------------------------------------------------------------------------------
// Go to caption: an address typed into the window's box and S clicked, as the window system
// delivers them, until the caption shows the page's title, the server answering in 20 ms;
// against the same fetch by a bare libcurl handle plus one round of the event loop.

constexpr int GoAnswerMs = 20;
const QString GoTitle = QStringLiteral("Go to caption");

RouteServer &GoServer()
{
    static RouteServer *server = [] {
        auto *s = new RouteServer;
        s->Route("/go", [](const QByteArray &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(GoAnswerMs));
            return RouteServer::Response(200,
                                         "<html><head><title>" + GoTitle.toUtf8()
                                             + "</title></head><body>go</body></html>",
                                         {}, "text/html; charset=utf-8");
        });
        return s;
    }();
    return *server;
}

void Settle(int ms)
{
    QEventLoop settle;
    QTimer::singleShot(ms, &settle, &QEventLoop::quit);
    settle.exec();
}

constexpr int GoesPerBatch = 10;

void BM_GoToCaption_Ours(benchmark::State &state)
{
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        state.SkipWithError("window not shown");
        return;
    }
    QWindow *window = form.windowHandle();
    const QString address = GoServer().Url("/go");
    const QPoint sButton = form.Button1->mapTo(&form, form.Button1->rect().center());
    std::vector<double> seconds(GoesPerBatch);
    for (auto _ : state) {
        for (double &s : seconds) {
            form.activateWindow();
            form.ComboBox1->setFocus();
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            for (const QChar c : address)
                QTest::keyClick(window, c.toLatin1());
            form.SetCaption(QString());
            // The title reaches the window system the moment the window's title is set (Qt
            // flushes it); what Go does after that (the view starts opening the page) is not
            // waited for.
            std::optional<std::chrono::steady_clock::time_point> shown;
            const QMetaObject::Connection watch
                = QObject::connect(&form, &QWidget::windowTitleChanged, [&](const QString &title) {
                      if (title == GoTitle && !shown)
                          shown = std::chrono::steady_clock::now();
                  });
            const auto start = std::chrono::steady_clock::now();
            QTest::mouseClick(window, Qt::LeftButton, {}, sButton);
            if (!shown) {
                QEventLoop caption;
                QTimer::singleShot(5000, &caption, &QEventLoop::quit);
                QObject::connect(&form, &QWidget::windowTitleChanged, &caption, &QEventLoop::quit);
                caption.exec();
            }
            QObject::disconnect(watch);
            s = Seconds(shown.value_or(std::chrono::steady_clock::now()) - start);
            if (!shown || form.ComboBox1->Text() != address)
                state.SkipWithError("no caption");
            // The view opens the page and looks its title up again: let that pass.
            Settle(300);
        }
        ReportMedian(state, seconds);
    }
}

void BM_GoToCaption_Floor(benchmark::State &state)
{
    CURL *curl = curl_easy_init();
    const QByteArray url = GoServer().Url("/go").toLatin1();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    std::vector<double> seconds(GoesPerBatch);
    for (auto _ : state) {
        for (double &s : seconds) {
            body.clear();
            const auto start = std::chrono::steady_clock::now();
            const CURLcode rc = curl_easy_perform(curl);
            QEventLoop round;
            QTimer::singleShot(0, &round, &QEventLoop::quit);
            round.exec();
            s = Seconds(std::chrono::steady_clock::now() - start);
            if (rc != CURLE_OK || body.find("Go to caption") == std::string::npos)
                state.SkipWithError("fetch failed");
            Settle(300);
        }
        ReportMedian(state, seconds);
    }
    curl_easy_cleanup(curl);
}

// ---------------------------------------------------------------------------------------------
// The window's own timers (anything in the window but the page's view) while it sits idle with
// a static page and the focus in the address box, once the text cursor has stopped blinking.

class WindowTimers : public QObject
{
public:
    explicit WindowTimers(QWidget &window) : window_(window) { }
    int fired = 0;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::Timer)
            return false;
        for (QObject *o = receiver; o; o = o->parent()) {
            if (qobject_cast<QWebEngineView *>(o))
                return false;
            if (o == &window_) {
                ++fired;
                return false;
            }
        }
        return false;
    }

private:
    QWidget &window_;
};

void BM_IdleTimers_Ours(benchmark::State &state)
{
    TForm1 form;
    form.show();
    QEventLoop loaded;
    QObject::connect(form.EdgeBrowser1, &TEdgeBrowser::Created, [&] {
        QObject::connect(form.EdgeBrowser1->View(), &QWebEngineView::loadFinished, &loaded,
                         &QEventLoop::quit);
    });
    QTimer::singleShot(20000, &loaded, &QEventLoop::quit);
    form.EdgeBrowser1->Navigate(PageServer().Url("/"));
    loaded.exec();
    form.activateWindow();
    form.ComboBox1->setFocus();
    for (auto _ : state) {
        Settle(int(std::chrono::milliseconds(CursorBlinkRest::BlinkTime).count()) + 1000);
        WindowTimers timers(form);
        qApp->installEventFilter(&timers);
        Settle(5000);
        qApp->removeEventFilter(&timers);
        state.counters["timers"] = timers.fired;
    }
}

// ---------------------------------------------------------------------------------------------
// Idle with click-through on: the window passes input on and waits for Ctrl+Shift, with no key
// moving. The window's timers that fire (none: the keys come as events) and its main thread's
// wake-ups and CPU time, against the same window idle with click-through off.

struct MainThreadUse
{
    long wakeups = 0; // context switches of the main thread
    double cpuMs = 0;
};

MainThreadUse MainThreadNow()
{
    MainThreadUse use;
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(getpid()));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches:"))
                use.wakeups += line.split(':').last().trimmed().toLong();
    // Time on the CPU in nanoseconds (the scheduler's own count, finer than clock ticks).
    QFile schedstat(QStringLiteral("/proc/self/task/%1/schedstat").arg(getpid()));
    if (schedstat.open(QIODevice::ReadOnly))
        use.cpuMs = schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
    return use;
}

void BM_IdleClickThrough_Ours(benchmark::State &state)
{
    constexpr int MeasureMs = 5000;
    TForm1 form;
    form.show();
    QEventLoop loaded;
    QObject::connect(form.EdgeBrowser1, &TEdgeBrowser::Created, [&] {
        QObject::connect(form.EdgeBrowser1->View(), &QWebEngineView::loadFinished, &loaded,
                         &QEventLoop::quit);
    });
    QTimer::singleShot(20000, &loaded, &QEventLoop::quit);
    form.EdgeBrowser1->Navigate(PageServer().Url("/"));
    loaded.exec();
    form.activateWindow();
    form.ComboBox1->setFocus();
    const auto measure = [&](int &timersFired) {
        WindowTimers timers(form);
        qApp->installEventFilter(&timers);
        const MainThreadUse before = MainThreadNow();
        Settle(MeasureMs);
        const MainThreadUse after = MainThreadNow();
        qApp->removeEventFilter(&timers);
        timersFired = timers.fired;
        return MainThreadUse { after.wakeups - before.wakeups, after.cpuMs - before.cpuMs };
    };
    for (auto _ : state) {
        Settle(int(std::chrono::milliseconds(CursorBlinkRest::BlinkTime).count()) + 1000);
        int firedOff = 0;
        const MainThreadUse off = measure(firedOff);
        form.Floating()->SetClickThrough(true);
        // The notice it shows the first time slides in, waits and slides out.
        Settle(10000);
        int firedOn = 0;
        const MainThreadUse on = measure(firedOn);
        form.Floating()->SetClickThrough(false);
        state.counters["timers"] = firedOn;
        state.counters["wakeups_on"] = double(on.wakeups);
        state.counters["wakeups_off"] = double(off.wakeups);
        state.counters["cpu_ms_on"] = on.cpuMs;
        state.counters["cpu_ms_off"] = off.cpuMs;
        state.counters["measure_ms"] = MeasureMs;
    }
}

// ---------------------------------------------------------------------------------------------
// The frames of an animating local page: the longest gap between two of them while the page's
// title lookup waits 2 s on a slow server, against the longest gap over 2 s without a lookup.

constexpr int SlowAnswerMs = 2000;

const QByteArray &AnimatedPage()
{
    static const QByteArray page
        = "<!DOCTYPE html><html><head><title>Animated</title></head><body style='margin:0'>"
          "<div id='box' style='position:absolute;width:60px;height:60px;background:#1e8c5a'>"
          "</div><script>\n"
          "window.maxGap = 0; window.lastFrame = 0;\n"
          "function frame(t) {\n"
          "  if (window.lastFrame) window.maxGap = Math.max(window.maxGap, t - window.lastFrame);\n"
          "  window.lastFrame = t;\n"
          "  document.getElementById('box').style.left = (t / 5 % 600) + 'px';\n"
          "  requestAnimationFrame(frame);\n"
          "}\n"
          "requestAnimationFrame(frame);\n"
          "</script></body></html>";
    return page;
}

// The page answers the view at once and the program's own lookup after 2 s.
RouteServer &AnimationServer()
{
    static RouteServer *server = [] {
        auto *s = new RouteServer;
        s->Route("/", [](const QByteArray &head) {
            if (head.contains("Indy Library"))
                std::this_thread::sleep_for(std::chrono::milliseconds(SlowAnswerMs));
            return RouteServer::Response(200, AnimatedPage(), {}, "text/html; charset=utf-8");
        });
        return s;
    }();
    return *server;
}

// One window with the animating page loaded, shared by both sides of the figure. It is shown
// only while a frame-gap figure runs: left animating, its frames would take the two cores from
// every figure interleaved after it (a lookup's hand-off to its worker most of all).
class ShownWhileMeasured
{
public:
    explicit ShownWhileMeasured(QWidget &window) : window_(window) { window_.show(); }
    ~ShownWhileMeasured() { window_.hide(); }
    ShownWhileMeasured(const ShownWhileMeasured &) = delete;
    ShownWhileMeasured &operator=(const ShownWhileMeasured &) = delete;

private:
    QWidget &window_;
};

TForm1 &AnimatingWindow()
{
    static TForm1 *form = [] {
        auto *f = new TForm1;
        f->show();
        QEventLoop loaded;
        QObject::connect(f->EdgeBrowser1, &TEdgeBrowser::Created, [&] {
            QObject::connect(f->EdgeBrowser1->View(), &QWebEngineView::loadFinished, &loaded,
                             &QEventLoop::quit);
        });
        QTimer::singleShot(20000, &loaded, &QEventLoop::quit);
        f->EdgeBrowser1->Navigate(AnimationServer().Url("/"));
        loaded.exec();
        return f;
    }();
    return *form;
}

QVariant RunScript(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    QEventLoop done;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done.quit();
    });
    QTimer::singleShot(5000, &done, &QEventLoop::quit);
    done.exec();
    return result;
}

// Runs the wait with a fresh gap counter; gives the longest frame gap in seconds, or < 0.
double LongestFrameGap(TForm1 &form, const std::function<void()> &wait)
{
    QWebEngineView *view = form.EdgeBrowser1->View();
    if (!view)
        return -1;
    // Let the page settle into its frames first.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    RunScript(view->page(), QStringLiteral("window.maxGap = 0; window.lastFrame = 0;"));
    wait();
    const QVariant gap = RunScript(view->page(), QStringLiteral("window.maxGap"));
    return gap.isValid() && gap.toDouble() > 0 ? gap.toDouble() / 1000 : -1;
}

void BM_FrameGap_Lookup(benchmark::State &state)
{
    TForm1 &form = AnimatingWindow();
    const ShownWhileMeasured shown(form);
    for (auto _ : state) {
        bool found = false;
        const double gap = LongestFrameGap(
            form, [&] { found = form.FetchPageTitle(AnimationServer().Url("/")); });
        if (gap < 0 || !found) {
            state.SkipWithError("no frames or no title");
            return;
        }
        state.SetIterationTime(gap);
    }
}

void BM_FrameGap_Idle(benchmark::State &state)
{
    TForm1 &form = AnimatingWindow();
    const ShownWhileMeasured shown(form);
    for (auto _ : state) {
        const double gap = LongestFrameGap(form, [] {
            QEventLoop idle;
            QTimer::singleShot(SlowAnswerMs, &idle, &QEventLoop::quit);
            idle.exec();
        });
        if (gap < 0) {
            state.SkipWithError("no frames");
            return;
        }
        state.SetIterationTime(gap);
    }
}

// ---------------------------------------------------------------------------------------------
// Decoding a 16 MiB body.

constexpr qsizetype BodyBytes = 16 * 1024 * 1024;

QByteArray Filled(QByteArray head, const QByteArray &unit)
{
    head.reserve(BodyBytes);
    while (head.size() + unit.size() <= BodyBytes)
        head += unit;
    while (head.size() < BodyBytes)
        head += ' ';
    return head;
}

const QByteArray &Utf8Body()
{
    static const QByteArray body = Filled(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>\n",
        QStringLiteral(u"<p>日本語のページ、本文の段落です。 An ordinary paragraph.</p>\n")
            .toUtf8());
    return body;
}

const QByteArray &Latin1Body()
{
    static const QByteArray body
        = Filled("<!DOCTYPE html><html><head><title>t</title></head><body>\n",
                 "<p class=\"x\">An ordinary paragraph of <b>text</b>, caf\xe9 cr\xe8me.</p>\n");
    return body;
}

void BM_DecodeUtf8_Ours(benchmark::State &state)
{
    const QByteArray &body = Utf8Body();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeResponseBody(body, "text/html"));
}

void BM_DecodeUtf8_Floor(benchmark::State &state)
{
    const QByteArray &body = Utf8Body();
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromUtf8(body));
}

void BM_DecodeLatin1_Ours(benchmark::State &state)
{
    const QByteArray &body = Latin1Body();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeResponseBody(body, "text/html"));
}

void BM_DecodeLatin1_Floor(benchmark::State &state)
{
    const QByteArray &body = Latin1Body();
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromLatin1(body));
}

// ---------------------------------------------------------------------------------------------
// The title search over 16 Mi characters of text.

constexpr qsizetype TextChars = 16 * 1024 * 1024;

// Ordinary markup on many lines, the title element on the last one.
const QString &TitleAtEnd()
{
    static const QString text = [] {
        const QString tail = QStringLiteral("<title>The title at the end</title>\n");
        const QString line
            = QStringLiteral(u"<p class=\"x\">An ordinary <b>paragraph</b> 日本語の段落。</p>\n");
        QString t;
        t.reserve(TextChars);
        while (t.size() + line.size() + tail.size() <= TextChars)
            t += line;
        while (t.size() + tail.size() < TextChars)
            t += u' ';
        t += tail;
        return t;
    }();
    return text;
}

// One line of the same length and the same markup, its line breaks left out, with 100,000
// opening tags spread over it and no closing tag.
const QString &AdversarialLine()
{
    static const QString text = [] {
        const QString open = QStringLiteral("<title>");
        const QString markup
            = QStringLiteral(u"<p class=\"x\">An ordinary <b>paragraph</b> 日本語の段落。</p>");
        const qsizetype opens = 100000;
        const qsizetype gap = (TextChars - opens * open.size()) / opens;
        QString t;
        t.reserve(TextChars);
        for (qsizetype i = 0; i < opens; ++i) {
            t += open;
            for (qsizetype n = 0; n < gap;) {
                const QString piece = markup.left(gap - n);
                t += piece;
                n += piece.size();
            }
        }
        while (t.size() < TextChars)
            t += u' ';
        return t;
    }();
    return text;
}

void BM_TitleSearch_Ours(benchmark::State &state)
{
    const QString &text = TitleAtEnd();
    for (auto _ : state) {
        const std::optional<QString> title = ExtractPageTitle(text);
        if (!title)
            state.SkipWithError("title not found");
        benchmark::DoNotOptimize(title);
    }
}

void BM_TitleSearch_Floor(benchmark::State &state)
{
    const QString &text = TitleAtEnd();
    const char16_t needle[] = u"<title>";
    for (auto _ : state) {
        const void *at = memmem(text.utf16(), size_t(text.size()) * 2, needle, 14);
        if (!at)
            state.SkipWithError("title not found");
        benchmark::DoNotOptimize(at);
    }
}

void BM_TitleSearchAdversarial_Ours(benchmark::State &state)
{
    const QString &text = AdversarialLine();
    if (text.count(QStringLiteral("<title>")) != 100000 || text.contains(QStringLiteral("</title>"))
        || text.contains(u'\n') || text.size() != TextChars) {
        state.SkipWithError("adversarial text malformed");
        return;
    }
    for (auto _ : state) {
        const std::optional<QString> title = ExtractPageTitle(text);
        if (title)
            state.SkipWithError("a title where none is");
        benchmark::DoNotOptimize(title);
    }
}

// ---------------------------------------------------------------------------------------------
// One undisturbed notice on the real timers, from Toast until the box is out of sight again.

template<class T> T *Find(QObject &root, const char *name)
{
    return root.findChild<T *>(QString::fromLatin1(name));
}

void BM_Notice_Ours(benchmark::State &state)
{
    TForm form;
    form.resize(721, 416);
    auto *page = new QWidget(&form);
    page->setGeometry(0, 0, 721, 416);
    TToastMessage toast(&form);
    form.show();
    QElapsedTimer shown;
    shown.start();
    while (!(form.windowHandle() && form.windowHandle()->isExposed()) && shown.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto *box = Find<QFrame>(form, "PanelBox");
    auto *slide = Find<TTimer>(form, "TimerAnimation");
    auto *waiting = Find<TTimer>(form, "TimerWaiting");
    if (!box || !slide || !waiting) {
        state.SkipWithError("toast controls not found");
        return;
    }
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer clock;
        bool rested = false;
        qint64 elapsed = -1;
        MoveWatch watch;
        watch.OnMove = [&](int y) {
            if (y == 7)
                rested = true;
            if (y == -52 && rested && elapsed < 0) {
                elapsed = clock.nsecsElapsed();
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
            }
        };
        box->installEventFilter(&watch);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        clock.start();
        toast.Toast(tpSuccess, QStringLiteral("Succes"), QStringLiteral("登録しました"));
        loop.exec();
        box->removeEventFilter(&watch);
        // Hidden means out of sight with both timers off; let the last tick switch them off.
        QElapsedTimer settle;
        settle.start();
        while ((slide->Enabled() || waiting->Enabled()) && settle.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (elapsed < 0 || slide->Enabled() || waiting->Enabled()) {
            state.SkipWithError("the notice did not end");
            return;
        }
        state.SetIterationTime(elapsed / 1e9);
    }
}

// ---------------------------------------------------------------------------------------------
// The bookmark file of 100,000 entries, read into and written from the address box.

QString BookmarkPath()
{
    static QTemporaryDir *dir = new QTemporaryDir(QDir::currentPath() + "/bookmarks-XXXXXX");
    return dir->filePath(QStringLiteral("MyApp.dat"));
}

QStringList ManyEntries()
{
    QStringList entries;
    entries.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        if (i % 10 == 0)
            entries << QStringLiteral(u"https://例え.jp/ページ/%1?検索=日本語").arg(i);
        else
            entries << QStringLiteral(
                           "https://www.example%1.com/articles/2026/12/some-page-%2.html")
                           .arg(i % 97)
                           .arg(i);
    }
    return entries;
}

// Each repetition times a few reads or writes one by one and reports their median, as for
// the lookups: a write waits for the disk, which other programs share.
constexpr int FileRunsPerBatch = 5;

void BM_BookmarkRead_Ours(benchmark::State &state)
{
    BookmarkFile(BookmarkPath()).Save(ManyEntries());
    AddressBox box;
    std::vector<double> seconds(FileRunsPerBatch);
    for (auto _ : state) {
        for (double &s : seconds) {
            const auto start = std::chrono::steady_clock::now();
            BookmarkFile file(BookmarkPath());
            box.SetItems(file.Load());
            s = Seconds(std::chrono::steady_clock::now() - start);
        }
        ReportMedian(state, seconds);
    }
    if (box.count() != 100000)
        state.SkipWithError("entries lost");
}

// The save at exit as it runs: the list read at start and changed since is written, after the
// file has been read again to see whether another copy of the program saved it meanwhile.
void BM_BookmarkWrite_Ours(benchmark::State &state)
{
    const QString added = QStringLiteral("https://example.com/added");
    BookmarkFile(BookmarkPath()).Save(ManyEntries());
    BookmarkFile file(BookmarkPath());
    AddressBox box;
    box.SetItems(file.Load());
    std::vector<double> seconds(FileRunsPerBatch);
    for (auto _ : state) {
        for (double &s : seconds) {
            // One entry more or fewer each time: an unchanged list would not be written.
            if (box.count() > 0 && box.itemText(0) == added)
                box.DeleteItem(0);
            else
                box.InsertItem(0, added);
            const auto start = std::chrono::steady_clock::now();
            file.Save(box.Items(), { added });
            s = Seconds(std::chrono::steady_clock::now() - start);
        }
        ReportMedian(state, seconds);
    }
    if (BookmarkFile(BookmarkPath()).Load() != box.Items())
        state.SkipWithError("entries lost");
}

} // namespace

BENCHMARK(BM_GoToCaption_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoToCaption_Floor)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleTimers_Ours)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleClickThrough_Ours)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchTitle_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchTitle_Floor)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchTitle_ConnectionsPer100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameGap_Lookup)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameGap_Idle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeUtf8_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeUtf8_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLatin1_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLatin1_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleSearch_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleSearch_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleSearchAdversarial_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Notice_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookmarkRead_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookmarkWrite_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Results of 32 MiB and more come from reused memory on both sides of a figure, not from
    // fresh pages each time: here the kernel's cost of faulting those in swings tenfold from
    // one run to the next and would drown the conversions being compared.
    if (!mallopt(M_MMAP_MAX, 0) || !mallopt(M_TRIM_THRESHOLD, 1 << 30))
        return 2;
    // The frame-gap figure shows a page; Chromium as root needs its sandbox off.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    app.ShowBoxes = false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
