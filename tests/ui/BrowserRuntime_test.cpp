// The browser runtime on the real view against local pages: downloads, find, zoom and keys,
// full screen, logins, script dialogs, permissions, certificate errors, a killed page process
// and the context menu's new window.
#include "platform/DownloadSaver.h"
#include "platform/TEdgeBrowser.h"
#include "platform/WindowStacking.h"
#include "support/PageInput.h"
#include "support/RouteServer.h"
#include "support/TestCa.h"
#include "ui/AuthDialog.h"
#include "ui/BrowserRuntime.h"
#include "ui/CrashNotice.h"
#include "ui/DownloadNotice.h"
#include "ui/FindBar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

// Milliseconds. The waits end as soon as their condition holds, so this long limit costs time only
// when a case fails. answerDialog counts in it too, up to twice its length.
constexpr int Timeout = 20000;

// Other cases depend on this layout and wording. The find case needs "fox" once and "dog" twice in
// the visible text, and the context menu case right-clicks at (30, 210), inside the link's box of
// x 10 to 130 and y 200 to 230. The zero body margin and absolute position keep the link there
// whatever the font.
const QByteArray StartPage = R"html(<html><head><title>Start</title>
<style>body { margin: 0 } #link { position: absolute; left: 10px; top: 200px; width: 120px;
height: 30px; display: block }</style></head>
<body><p>The quick brown fox jumps over the lazy dog, and the dog sleeps.</p>
<a id="link" href="/second" target="_blank">second page</a></body></html>)html";

const QByteArray SecondPage = "<html><head><title>Second</title></head><body>two</body></html>";

// A page that fills the view and asks for full screen when clicked (a user gesture).
const QByteArray FullScreenPage = R"html(<html><head><title>Video</title>
<style>html, body { margin: 0; width: 100%; height: 100% }</style></head>
<body onclick="document.documentElement.requestFullscreen()">click</body></html>)html";

// The fixed seed makes each call give the same sequence, so a failure can be repeated. A shorter
// result equals the start of a longer one; the contents are not unique per call.
QByteArray randomBytes(int size)
{
    // The bytes hold nothing defined until the loop below has written each one.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// The profile, the download folder and every standard place live in one temporary home, so
// the tests never touch the user's own.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        // The member dir is constructed before this body runs, so its path exists here. The
        // variables change the environment of the whole process and must be set before the
        // application asks for its standard places, which is why the suite does this ahead of the
        // first SetUp.
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (dir.path() + "/cache").toUtf8());
    }
    // Its destructor removes the folder with all that the cases left in it.
    QTemporaryDir dir;
};

class BrowserRuntimeTest : public ::testing::Test
{
protected:
    // GoogleTest calls this once for each suite, and BrowserDownloads inherits it, so that suite
    // gets a home of its own. Cases within one suite share the folder and must clear what would
    // disturb the next.
    static void SetUpTestSuite() { home = new TemporaryHome; }
    static void TearDownTestSuite()
    {
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the case's body but still run TearDown.
        ASSERT_TRUE(home->dir.isValid());
        server.Route("/", RouteServer::Response(200, StartPage));
        server.Route("/second", RouteServer::Response(200, SecondPage));
        server.Route("/video", RouteServer::Response(200, FullScreenPage));

        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        address = new QLineEdit(QStringLiteral("typed text"), window.get());
        // The view inside does not have to exist yet: view() may return null until the first
        // Navigate, so cases call open() before they touch the view or its page.
        browser = new TEdgeBrowser(window.get());
        bottomBar = new QLabel(QStringLiteral("bar"), window.get());
        layout->addWidget(address);
        layout->addWidget(browser, 1);
        layout->addWidget(bottomBar);
        // Created before the first page is opened. The fixture keeps no pointer to it; the cases
        // observe it through the view's children, the window and the address box.
        new BrowserRuntime(browser, address);
        window->setGeometry(120, 90, 700, 450);
        window->show();
        // Key presses, clicks and painting all need a window that is really on the screen, so no
        // case starts before that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // Dialogs a failed case left open must not block the next one.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(widget) && widget->isVisible())
                widget->close();
        // Destroys the address box, the browser and the bar as children, and also the timers
        // answerDialog gave this window as parent. Their callbacks can refer to local variables of
        // the case that has just ended, so they must not outlive it.
        window.reset();
    }

    QWebEngineView *view() const { return browser->View(); }
    QWebEnginePage *page() const { return view()->page(); }

    // Opens address and waits until it has loaded; false when it failed to load.
    bool open(const QString &address)
    {
        // The spy has to listen before the load can end. With a view already there it is attached
        // ahead of Navigate; on the first navigation there is no page to listen to, so it is
        // attached as soon as the view appears.
        std::optional<QSignalSpy> finished;
        if (view())
            finished.emplace(page(), &QWebEnginePage::loadFinished);
        browser->Navigate(address);
        if (!finished) {
            if (!QTest::qWaitFor([&] { return view() != nullptr; }, Timeout))
                return false;
            finished.emplace(page(), &QWebEnginePage::loadFinished);
        }
        // The conditions run in order: the load has ended, it reported success, and something is
        // painted. A failed load returns false without waiting for paint, and the last condition
        // keeps later clicks from reaching a page not yet drawn.
        return QTest::qWaitFor([&] { return !finished->isEmpty(); }, Timeout)
            && finished->last().at(0).toBool() && PageInput::WaitUntilPainted(page(), Timeout);
    }

    QVariant runJs(const QString &script)
    {
        // When no result arrives, the case is marked failed but goes on with an invalid QVariant,
        // which reads as false, 0 or an empty string. Scripts whose own value is of no use end in
        // "; 1" so that they still yield a plain value.
        const auto result = PageInput::Evaluate(page(), script, Timeout);
        EXPECT_TRUE(result.has_value()) << script.toStdString();
        return result.value_or(QVariant());
    }

    // Keys as the user types them with the page focused, through the window's shortcuts.
    void pressOnPage(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Shortcuts are matched only in the active window, so activation comes first. The ASSERT
        // leaves just this helper: the case is marked failed, yet its next lines still run.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        view()->setFocus();
        // Qt WebEngine takes input in an inner widget that the view names as its focus proxy.
        // Events sent to the view itself would miss the page, so the view is only the fallback
        // when there is no proxy.
        QWidget *target = view()->focusProxy() ? view()->focusProxy() : view();
        QTest::keyClick(target, key, modifiers);
    }

    // Clicks until done holds; false when it never did.
    bool clickOnPage(QPoint at, const std::function<bool()> &done,
                     Qt::MouseButton button = Qt::LeftButton)
    {
        // The point is in the coordinates of the widget chosen here. Since the click may be
        // repeated, done should test something that stays true once the click has worked.
        QWidget *target = view()->focusProxy() ? view()->focusProxy() : view();
        return PageInput::ClickUntil(target, at, button, done, Timeout);
    }

    // Answers the first modal dialog of type Dialog that shows, from inside its own loop. A
    // dialog still open a while after its answer, or any other dialog left open, would hold
    // the test inside that loop for ever: it is closed and the case fails instead.
    template<class Dialog> void answerDialog(std::function<void(Dialog *)> answer)
    {
        // The clock has two uses. Until the answer it measures the wait for the dialog; at the
        // answer it restarts and measures how long the dialog takes to close. The QPointer turns
        // null if the dialog is deleted, which counts as closed.
        struct State
        {
            QElapsedTimer clock;
            bool answered = false;
            QPointer<QWidget> dialog;
        };
        auto *timer = new QTimer(window.get());
        // Shared, because the timer's callback goes on using the state long after this method has
        // returned.
        auto state = std::make_shared<State>();
        state->clock.start();
        QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, state] {
            QWidget *modal = QApplication::activeModalWidget();
            const bool late = state->clock.hasExpired(Timeout);
            // For the first 20 seconds a modal dialog of another type is left alone, since the
            // expected one may still follow. Each tick ends here until the answer is given or the
            // time is up.
            if (!state->answered && !late) {
                if (auto *dialog = qobject_cast<Dialog *>(modal)) {
                    // The state is complete before answer runs, because answer normally closes the
                    // dialog and may cause its deletion. The flag also limits this timer to one
                    // dialog, so a case that expects two must call answerDialog twice.
                    state->answered = true;
                    state->dialog = dialog;
                    state->clock.restart();
                    answer(dialog);
                }
                return;
            }
            // Reached 20 seconds after the start without an answer, or 20 seconds after the answer
            // with a modal dialog still open. Closing it ends its nested loop, so the case can go
            // on to report its failure.
            if (modal && late) {
                ADD_FAILURE() << "dialog " << modal->metaObject()->className()
                              << (state->answered ? " stayed open after its answer"
                                                  : " was not the one expected");
                modal->close();
                return;
            }
            // After an answer the timer normally stops at the next tick, about 50 ms later. If no
            // dialog ever showed, it stops after 40 seconds without a failure of its own; noticing
            // that is left to the case's own checks.
            const bool closed = state->answered && (!state->dialog || !state->dialog->isVisible());
            if (closed || state->clock.hasExpired(2 * Timeout)) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(50);
    }

    // One pointer for this fixture and those derived from it, set and cleared by the suite
    // functions, not by single cases.
    static TemporaryHome *home;
    // Every case has its own server, so a route added or replaced in one case does not reach the
    // next. Being declared before the window, it is also destroyed after it.
    RouteServer server;
    // Owns the widgets below through Qt's parent relation; the raw pointers must not be used once
    // TearDown has reset it.
    std::unique_ptr<QWidget> window;
    QLineEdit *address = nullptr;
    TEdgeBrowser *browser = nullptr;
    QLabel *bottomBar = nullptr;
};

TemporaryHome *BrowserRuntimeTest::home = nullptr;

// ---- downloads

class BrowserDownloads : public BrowserRuntimeTest
{
protected:
    void SetUp() override
    {
        // The base comes first: it sets up the window and the server that the lines below and the
        // cases rely on.
        BrowserRuntimeTest::SetUp();
        folder = DownloadSaver::Folder();
        // Never let a test write into a real download folder.
        ASSERT_TRUE(folder.startsWith(home->dir.path())) << folder.toStdString();
        // An earlier case may have left a folder or, after the refusal case, a plain file at this
        // path. The first call handles a folder and the second a file, so each case starts with
        // nothing there and the download code has to make the folder itself.
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        // The attachment header makes the engine download the body instead of showing it, and
        // gives the name data.bin that the cases look for.
        server.Route("/file",
                     RouteServer::Response(200, payload,
                                           "Content-Disposition: attachment; "
                                           "filename=\"data.bin\"\r\n",
                                           "application/octet-stream"));
    }

    // Starts a download from the page and waits for its end.
    QWebEngineDownloadRequest *download(const QString &address)
    {
        // Downloads are announced on the profile, not on the page. The spy is set up before the
        // navigation so that a quick answer is not missed.
        QSignalSpy requested(TEdgeBrowser::Profile(), &QWebEngineProfile::downloadRequested);
        browser->Navigate(address);
        if (!QTest::qWaitFor([&] { return !requested.isEmpty(); }, Timeout)) {
            ADD_FAILURE() << "no download requested";
            return nullptr;
        }
        auto *request = requested.last().at(0).value<QWebEngineDownloadRequest *>();
        // An interrupted download could still be resumed: it ends there without finishing. A
        // refused one is finished at once, but Qt WebEngine 6.11 still reports the engine's
        // "in progress" before the engine's own end: the state is read once it is final.
        const auto ended = [&] {
            const auto state = request->state();
            return (request->isFinished() && state != QWebEngineDownloadRequest::DownloadInProgress)
                || state == QWebEngineDownloadRequest::DownloadInterrupted;
        };
        if (!QTest::qWaitFor(ended, Timeout)) {
            ADD_FAILURE() << "download still running, state " << request->state() << ", "
                          << request->receivedBytes() << " bytes";
            return nullptr;
        }
        // Ended does not mean succeeded: the request may be completed, cancelled or interrupted,
        // and the caller checks which. A null pointer comes back only when no download was
        // requested or it was still running at the time limit, with the failure already recorded.
        return request;
    }

    QByteArray contents(const QString &name) const
    {
        QFile file(QDir(folder).filePath(name));
        // A file that cannot be opened gives this text rather than empty bytes, so a comparison
        // cannot mistake a missing file for an empty one and the failure message shows the reason.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Needs a page opened before, since it searches among the view's children.
    DownloadNotice *notice() const { return view()->findChild<DownloadNotice *>(); }

    // 307200 bytes of arbitrary values, so that a cut, a text conversion or a mixed-up block shows
    // in the comparison.
    const QByteArray payload = randomBytes(300 * 1024);
    QString folder;
};

TEST_F(BrowserDownloads, LandInTheDownloadFolderTwiceWithoutOverwriting)
{
    ASSERT_TRUE(open(server.Url("/")));
    QWebEngineDownloadRequest *first = download(server.Url("/file"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->state(), QWebEngineDownloadRequest::DownloadCompleted);
    EXPECT_EQ(contents("data.bin"), payload);

    // The same address again, with data.bin already in the folder. The new file must step aside to
    // "data (1).bin" and the first must keep its bytes, so both are compared with the payload.
    QWebEngineDownloadRequest *second = download(server.Url("/file"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->state(), QWebEngineDownloadRequest::DownloadCompleted);
    EXPECT_EQ(second->downloadFileName(), QStringLiteral("data (1).bin"));
    EXPECT_EQ(contents("data (1).bin"), payload);
    EXPECT_EQ(contents("data.bin"), payload);
    // Exactly the two finished files: a leftover partial file would make the count 3.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    // The page stays where it was, and the notice tells the end of both.
    EXPECT_EQ(view()->url(), QUrl(server.Url("/")));
    ASSERT_NE(notice(), nullptr);
    EXPECT_FALSE(notice()->isHidden());
    // Compares a whole line, so the notice must give the final file name, including the "(1)" of
    // the second download.
    EXPECT_TRUE(notice()->Lines().contains(QStringLiteral("ダウンロード完了: data.bin")));
    EXPECT_TRUE(notice()->Lines().contains(QStringLiteral("ダウンロード完了: data (1).bin")));
}

TEST_F(BrowserDownloads, ABrokenTransferIsShownAsFailed)
{
    // The head and a part of the body, then the connection breaks.
    const QByteArray part = randomBytes(1000);
    // The head promises 100000 bytes and 1000 are sent, so the engine can tell that the body is
    // incomplete. The pause before Reset leaves time for the head to arrive and the download to
    // begin; a connection broken sooner could end as a failed page load, with no download
    // requested.
    TestServer cutting([&](TestServer::Connection &c) {
        c.ReadRequestHead();
        c.Write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                "Content-Disposition: attachment; filename=\"cut.bin\"\r\n"
                "Content-Length: 100000\r\n\r\n"
                + part);
        c.WaitForStop(500);
        c.Reset();
    });
    ASSERT_TRUE(open(server.Url("/")));
    QWebEngineDownloadRequest *request = download(cutting.Url("/cut.bin"));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->state(), QWebEngineDownloadRequest::DownloadInterrupted);
    ASSERT_NE(notice(), nullptr);
    ASSERT_EQ(notice()->Lines().size(), 1);
    // Only the text up to the opening bracket is compared, so the reason inside it may be worded
    // in different ways.
    EXPECT_TRUE(notice()->Lines().first().startsWith(QStringLiteral("ダウンロード失敗: cut.bin (")))
        << notice()->Lines().first().toStdString();
}

TEST_F(BrowserDownloads, AFolderThatCannotBeMadeRefusesTheDownloadVisibly)
{
    // A plain file where the folder should be.
    QDir().mkpath(QFileInfo(folder).path());
    // A folder cannot be created where a file of that name stands, so the download code's attempt
    // fails whatever rights the user running the tests has.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ASSERT_TRUE(open(server.Url("/")));
    QWebEngineDownloadRequest *request = download(server.Url("/file"));
    ASSERT_NE(request, nullptr);
    // Cancelled, not interrupted: the download is turned down when it is requested, while in the
    // case above the transfer starts and then breaks.
    EXPECT_EQ(request->state(), QWebEngineDownloadRequest::DownloadCancelled);
    ASSERT_NE(notice(), nullptr);
    ASSERT_EQ(notice()->Lines().size(), 1);
    EXPECT_TRUE(notice()->Lines().first().startsWith(QStringLiteral("ダウンロード失敗: data.bin")));
    QFile::remove(folder);
}

// ---- find and keys

TEST_F(BrowserRuntimeTest, CtrlFFindsAWordAndEscapeClosesTheBar)
{
    ASSERT_TRUE(open(server.Url("/")));
    pressOnPage(Qt::Key_F, Qt::ControlModifier);
    auto *bar = view()->findChild<FindBar *>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->Edit()->hasFocus());
    EXPECT_TRUE(bar->Edit()->isClearButtonEnabled()) << "the bar opened without its clear button";

    // Attached before the typing, so that the wait below can ask for a reported result as well as
    // the right count. Results arrive asynchronously, which is why each check of them waits.
    QSignalSpy found(bar, &FindBar::Found);
    QTest::keyClicks(bar->Edit(), QStringLiteral("fox"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bar->LastResult().numberOfMatches() == 1 && !found.isEmpty(); }, Timeout));
    EXPECT_EQ(bar->LastResult().activeMatch(), 1);

    // Two matches: Enter steps to the second, Shift+Enter back to the first.
    bar->Edit()->clear();
    QTest::keyClicks(bar->Edit(), QStringLiteral("dog"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->LastResult().numberOfMatches() == 2; }, Timeout));
    // The search starts on match 1 of 2. Enter moves to 2 and Shift+Enter returns to 1; each step
    // waits for its result before the next key is sent.
    QTest::keyClick(bar->Edit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->LastResult().activeMatch() == 2; }, Timeout));
    QTest::keyClick(bar->Edit(), Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->LastResult().activeMatch() == 1; }, Timeout));

    QTest::keyClick(bar->Edit(), Qt::Key_Escape);
    EXPECT_TRUE(bar->isHidden());
    // Had the typed letters gone to the address box instead of the find bar, its text would have
    // changed.
    EXPECT_EQ(address->text(), QStringLiteral("typed text"));
}

// The factor moves along fixed steps: two steps up give 1.1 and 1.25, three down give 1.1, 1.0 and
// 0.9, and Ctrl+0 returns to 1.0. The check of devicePixelRatio expects 1.25 exactly from the
// zoom, so it assumes a screen whose own scale is 1.
TEST_F(BrowserRuntimeTest, ZoomKeysAndCtrlWheelStepTheZoomFactor)
{
    ASSERT_TRUE(open(server.Url("/")));
    pressOnPage(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view()->zoomFactor(), 1.1);
    pressOnPage(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view()->zoomFactor(), 1.25);
    // The page itself lays out at the new scale.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return qAbs(runJs("window.devicePixelRatio").toDouble() - 1.25) < 0.01; }, Timeout));
    pressOnPage(Qt::Key_Minus, Qt::ControlModifier);
    pressOnPage(Qt::Key_Minus, Qt::ControlModifier);
    pressOnPage(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view()->zoomFactor(), 0.9);
    pressOnPage(Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view()->zoomFactor(), 1.0);
    // The number pad's keys do the same.
    const Qt::KeyboardModifiers pad = Qt::ControlModifier | Qt::KeypadModifier;
    // Number pad keys carry an extra modifier, so a shortcut for Ctrl and plus need not match them
    // by itself; they are tested separately for that reason.
    pressOnPage(Qt::Key_Plus, pad);
    EXPECT_DOUBLE_EQ(view()->zoomFactor(), 1.1);
    pressOnPage(Qt::Key_Minus, pad);
    pressOnPage(Qt::Key_Minus, pad);
    EXPECT_DOUBLE_EQ(view()->zoomFactor(), 0.9);
    pressOnPage(Qt::Key_0, pad);
    EXPECT_DOUBLE_EQ(view()->zoomFactor(), 1.0);

    QWidget *target = view()->focusProxy();
    ASSERT_NE(target, nullptr);
    const QPoint at(100, 100);
    // The event is delivered directly and handled before sendEvent returns, so the factor can be
    // read on the next line. A delta of 120 is one notch of a usual wheel: from 1.0, one notch up
    // gives 1.1 and two down give 0.9.
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view()->zoomFactor(), 1.1);
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view()->zoomFactor(), 0.9);
    // A plain wheel scrolls and leaves the zoom alone.
    wheel(-120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(view()->zoomFactor(), 0.9);
}

TEST_F(BrowserRuntimeTest, ReloadBackForwardAndAddressKeys)
{
    int startRequests = 0;
    // Counts the requests for the start page. With no-store the engine may not keep the answer, so
    // a reload has to reach this handler.
    server.Route("/", [&](const QByteArray &) {
        ++startRequests;
        return RouteServer::Response(200, StartPage, "Cache-Control: no-store\r\n");
    });
    ASSERT_TRUE(open(server.Url("/")));
    ASSERT_TRUE(open(server.Url("/second")));

    // One spy covers the whole sequence and its size tells which load is awaited: 1 for back, 2
    // for forward, 3 for back again and 4 for the reload.
    QSignalSpy loads(page(), &QWebEnginePage::loadFinished);
    pressOnPage(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loads.isEmpty(); }, Timeout));
    EXPECT_EQ(view()->url(), QUrl(server.Url("/")));
    pressOnPage(Qt::Key_Right, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.size() == 2; }, Timeout));
    EXPECT_EQ(view()->url(), QUrl(server.Url("/second")));

    pressOnPage(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.size() == 3; }, Timeout));
    // Taken after the second step back, because going back may itself request the page again. Only
    // the request caused by F5 is then counted.
    const int before = startRequests;
    pressOnPage(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.size() == 4; }, Timeout));
    EXPECT_EQ(startRequests, before + 1);

    pressOnPage(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(address->hasFocus());
    EXPECT_EQ(address->selectedText(), QStringLiteral("typed text"));
    // The keys never navigate from the address box's text.
    EXPECT_EQ(view()->url(), QUrl(server.Url("/")));
}

TEST_F(BrowserRuntimeTest, CtrlPAndThePagesPrintCallAskAndPrint)
{
    QTemporaryDir out;
    ASSERT_TRUE(open(server.Url("/")));
    QSignalSpy printed(view(), &QWebEngineView::printFinished);

    // Ctrl+P: the print dialog, here accepted with printing to a file.
    answerDialog<QPrintDialog>([&](QPrintDialog *dialog) {
        // The box is found by the object name Qt gives it inside its own print dialog, so this
        // depends on Qt's internals. If it is missing, the ASSERT leaves only this callback; the
        // dialog stays open until answerDialog closes it at its time limit.
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        ASSERT_NE(fileName, nullptr);
        fileName->setText(out.filePath("page.pdf"));
        dialog->accept();
    });
    // The answer is prepared before the key is pressed, because the dialog runs its own event loop
    // and the key press may not return until it has closed.
    pressOnPage(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printed.isEmpty(); }, Timeout));
    EXPECT_TRUE(printed.first().at(0).toBool());
    QFile pdf(out.filePath("page.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly))
        << QDir(out.path()).entryList(QDir::Files).join(u' ').toStdString();
    // These five characters open every PDF file, so this shows that a document was written and not
    // just an empty file.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    // window.print(): the same dialog; cancelled, nothing is printed.
    bool asked = false;
    answerDialog<QPrintDialog>([&](QPrintDialog *dialog) {
        asked = true;
        dialog->reject();
    });
    runJs("window.print(); 1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked; }, Timeout));
    // Nothing signals that a print did not happen, so the case allows a moment for one to appear.
    // The count must stay at 1, the print from Ctrl+P.
    QTest::qWait(300);
    EXPECT_EQ(printed.size(), 1);
}

TEST_F(BrowserRuntimeTest, AFileInputAsksForTheFileToUpload)
{
    server.Route("/upload", RouteServer::Response(200, R"html(<html><head><title>Upload</title>
<style>body { margin: 0 } #file { position: absolute; left: 0; top: 0; width: 200px;
height: 40px }</style></head><body><input id="file" type="file"></body></html>)html"));
    QTemporaryDir dir;
    QFile chosen(dir.filePath("notes.txt"));
    ASSERT_TRUE(chosen.open(QIODevice::WriteOnly));
    // Ten bytes, which the page later reports as the size in "notes.txt:10".
    chosen.write("some notes");
    chosen.close();
    ASSERT_TRUE(open(server.Url("/upload")));

    bool asked = false;
    answerDialog<QFileDialog>([&](QFileDialog *dialog) {
        asked = true;
        // The folder chosen, then the name typed into the name box as a person would:
        // selectFile() leaves the box alone once it has the focus, and the dialog then waits
        // for ever; a full path typed there races with the dialog's own completion.
        dialog->setDirectory(dir.path());
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("notes.txt"));
        // The accept of QFileDialog is protected while that of QDialog is public. The cast makes
        // the call possible, and as the method is virtual the file dialog's own version still
        // runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    // The point lies inside the 200 by 40 input at the page's corner. The clicks stop once the
    // dialog has been seen.
    ASSERT_TRUE(clickOnPage(QPoint(20, 20), [&] { return asked; }));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Gives an empty string until a file is set. The page learns of the choice only after
            // the dialog has closed, so the script is repeated until the name and size appear.
            return runJs("(f => f.files.length ? f.files[0].name + ':' + f.files[0].size : '')"
                         "(document.getElementById('file'))")
                       .toString()
                == QStringLiteral("notes.txt:10");
        },
        Timeout));
}

// ---- full screen

TEST_F(BrowserRuntimeTest, FullScreenOnRequestAndEscapeRestoresTheWindow)
{
    // Both passes use the same window, so the second also shows that the first left it fit for
    // another round of full screen.
    for (const bool onTop : { true, false }) {
        SCOPED_TRACE(onTop ? "on top" : "not on top");
        ASSERT_TRUE(open(server.Url("/video")));
        WindowStacking::SetStayOnTop(window.get(), onTop);
        window->setWindowOpacity(0.6);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return WindowStacking::StaysOnTop(window.get()) == onTop; }, Timeout));
        // Read only after the stacking change has taken effect, since that can be carried out by
        // the window system later. This is the rectangle that leaving full screen must restore.
        const QRect before = window->geometry();

        ASSERT_TRUE(clickOnPage(QPoint(50, 50), [&] { return window->isFullScreen(); }));
        const QRect screen = window->screen()->geometry();
        // The state flag can change before the window has its new size, so both are awaited
        // together.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window->isFullScreen() && window->geometry() == screen; }, Timeout));
        EXPECT_TRUE(runJs("document.fullscreenElement !== null").toBool());
        EXPECT_TRUE(address->isHidden());
        EXPECT_TRUE(bottomBar->isHidden());
        EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
        // The view must begin at the window's own corner, with no strip left from the hidden
        // address box or a margin.
        EXPECT_EQ(view()->mapTo(window.get(), QPoint(0, 0)), QPoint(0, 0));

        pressOnPage(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !window->isFullScreen() && window->geometry() == before; }, Timeout))
            << "geometry " << window->geometry().x() << "," << window->geometry().y() << " "
            << window->geometry().width() << "x" << window->geometry().height();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return WindowStacking::StaysOnTop(window.get()) == onTop; }, Timeout));
        // A tolerance, because the window system may store the opacity in coarser steps than a
        // double.
        EXPECT_NEAR(window->windowOpacity(), 0.6, 0.01);
        EXPECT_FALSE(address->isHidden());
        EXPECT_FALSE(bottomBar->isHidden());
        // The page has to be told as well. If only the window were restored, the page would still
        // believe it was in full screen.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !runJs("document.fullscreenElement !== null").toBool(); }, Timeout));
    }
}

// ---- questions a page asks

TEST_F(BrowserRuntimeTest, ABasicAuthPageAsksAndTheAnswerLogsIn)
{
    server.Route("/private", [](const QByteArray &head) {
        // The line breaks on both sides make this match a complete header line. The first request
        // has no such line and gets the 401 with its realm, which leads to the dialog; the
        // repeated request with the typed login is let in.
        if (head.contains("\r\nAuthorization: Basic dXNlcjpzM2NyZXQ=\r\n"))
            return RouteServer::Response(200, "<title>Welcome</title>inside");
        return RouteServer::Response(401, "<title>Denied</title>no",
                                     "WWW-Authenticate: Basic realm=\"Staff only\"\r\n");
    });
    QString shownText;
    answerDialog<AuthDialog>([&](AuthDialog *dialog) {
        // The dialog's parts are found by object name, so renaming AuthMessage, AuthUser or
        // AuthPassword breaks this case.
        shownText = dialog->findChild<QLabel *>(QStringLiteral("AuthMessage"))->text();
        dialog->findChild<QLineEdit *>(QStringLiteral("AuthUser"))->setText(QStringLiteral("user"));
        dialog->findChild<QLineEdit *>(QStringLiteral("AuthPassword"))
            ->setText(QStringLiteral("s3cret"));
        dialog->accept();
    });
    ASSERT_TRUE(open(server.Url("/private")));
    EXPECT_EQ(view()->title(), QStringLiteral("Welcome"));
    EXPECT_TRUE(shownText.contains(QStringLiteral("127.0.0.1"))) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains(QStringLiteral("Staff only"))) << shownText.toStdString();
}

TEST_F(BrowserRuntimeTest, CancellingTheLoginShowsTheServersRefusal)
{
    server.Route("/private",
                 RouteServer::Response(401, "<title>Denied</title>no",
                                       "WWW-Authenticate: Basic realm=\"x\"\r\n"));
    bool asked = false;
    answerDialog<AuthDialog>([&](AuthDialog *dialog) {
        asked = true;
        dialog->reject();
    });
    // The result is not used: what matters is that the question came up and that the server's own
    // 401 page is shown afterwards, which the title below tells.
    open(server.Url("/private"));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view()->title() == QStringLiteral("Denied"); }, Timeout));
}

TEST_F(BrowserRuntimeTest, ScriptDialogsAreShownAndAnswered)
{
    ASSERT_TRUE(open(server.Url("/")));
    answerDialog<QMessageBox>([](QMessageBox *box) {
        EXPECT_EQ(box->text(), QStringLiteral("Go on?"));
        box->button(QMessageBox::Ok)->click();
    });
    // The script stands still inside confirm() until the dialog is answered, and runJs waits for
    // the script. The answer therefore has to be prepared before each call.
    EXPECT_EQ(runJs("confirm('Go on?')").toBool(), true);

    // The previous timer may still be running for a tick, but it has given its one answer and
    // cannot take this dialog.
    answerDialog<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Cancel)->click(); });
    EXPECT_EQ(runJs("confirm('Again?')").toBool(), false);

    answerDialog<QInputDialog>([](QInputDialog *dialog) {
        EXPECT_EQ(dialog->textValue(), QStringLiteral("default"));
        dialog->setTextValue(QStringLiteral("typed"));
        dialog->accept();
    });
    EXPECT_EQ(runJs("prompt('Name?', 'default')").toString(), QStringLiteral("typed"));

    bool alerted = false;
    answerDialog<QMessageBox>([&](QMessageBox *box) {
        alerted = box->text() == QStringLiteral("Hello");
        box->accept();
    });
    runJs("alert('Hello'); 1");
    EXPECT_TRUE(alerted);
}

// A request is put to the user, names the site and what it wants, and the answer reaches the
// page. A no is never kept: the page's next request is asked again. A yes holds for the page:
// its later requests of that kind are granted without a question (the newer engines keep it;
// taking back a yes for position while the page uses it crashed Qt WebEngine 6.8).
TEST_F(BrowserRuntimeTest, PermissionRequestsAreAskedUntilTheUserSaysYes)
{
    ASSERT_TRUE(open(server.Url("/")));
    QString question;
    const auto answerWith = [&](QMessageBox::StandardButton button) {
        auto *timer = new QTimer(window.get());
        // Finds the question by its object name among the window's children, so it need not be
        // modal as answerDialog requires. The text is copied before the click, since the box may
        // be gone after it.
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer, button] {
            auto *box = window->findChild<QMessageBox *>(QStringLiteral("PermissionQuestion"));
            if (box && box->isVisible()) {
                timer->deleteLater();
                question = box->text();
                box->button(button)->click();
            }
        });
        timer->start(50);
        return timer;
    };
    // Each script writes the page's answer into the title.
    const char *const notifications
        = "Notification.requestPermission().then(p => document.title = 'answer:' + p); 1";
    // Any error other than a refusal counts as granted. A machine with no source of position
    // reports unavailable, or a timeout after 3 seconds, and either means that the permission
    // itself was given.
    const char *const position
        = "navigator.geolocation.getCurrentPosition(() => document.title = 'answer:granted',"
          " e => document.title = 'answer:' + (e.code == e.PERMISSION_DENIED ? 'denied'"
          " : 'granted'), { timeout: 3000 }); 1";
    // A position watched from the first yes on, as a map page would.
    const char *const watchPosition = "navigator.geolocation.watchPosition(() => {}, () => {}); 1";
    // Marks the steps in which no question may appear.
    constexpr QMessageBox::StandardButton NotAsked = QMessageBox::NoButton;
    // The order matters, because all steps share one page and each builds on the answers before
    // it: a no must be followed by a new question, a yes by none. A null answer means the script
    // writes no title to wait for, as with the watched position.
    const struct
    {
        const char *what;
        const char *script;
        QMessageBox::StandardButton button;
        const char *named;
        const char *answer;
    } steps[] = {
        { "notifications, no", notifications, QMessageBox::No, "通知の表示", "answer:denied" },
        { "notifications, no again", notifications, QMessageBox::No, "通知の表示",
          "answer:denied" },
        { "notifications, yes", notifications, QMessageBox::Yes, "通知の表示", "answer:granted" },
        { "notifications once more", notifications, NotAsked, nullptr, "answer:granted" },
        { "position, no", position, QMessageBox::No, "位置情報", "answer:denied" },
        { "position, yes", position, QMessageBox::Yes, "位置情報", "answer:granted" },
        { "position watched", watchPosition, NotAsked, nullptr, nullptr },
        { "position once more", position, NotAsked, nullptr, "answer:granted" },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        question.clear();
        // Clears the previous step's answer. Two steps in a row expect "answer:denied", and the
        // second would otherwise pass before the page had asked anything.
        runJs("document.title = 'asking'; 1");
        // The timer deletes itself once it has clicked, and the QPointer then turns null, so the
        // delete at the end of the step does nothing in that case.
        QPointer<QTimer> answering = step.button == NotAsked ? nullptr : answerWith(step.button);
        runJs(QString::fromLatin1(step.script));
        if (step.answer) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return view()->title() == QLatin1String(step.answer); }, Timeout))
                << view()->title().toStdString();
        }
        if (step.button == NotAsked) {
            QTest::qWait(300); // a question would have come with the answer
            EXPECT_TRUE(question.isEmpty()) << question.toStdString();
            EXPECT_EQ(window->findChild<QMessageBox *>(QStringLiteral("PermissionQuestion")),
                      nullptr);
        } else {
            EXPECT_TRUE(question.contains(QString::fromUtf8(step.named))) << question.toStdString();
            EXPECT_TRUE(question.contains(QStringLiteral("127.0.0.1"))) << question.toStdString();
        }
        delete answering.data(); // not asked: nothing is left to answer the next request
    }
}

TEST_F(BrowserRuntimeTest, AnUntrustedCertificateIsRefusedWithTheErrorPage)
{
    TestCa ca;
    // No authority the engine knows has signed this certificate, so the connection must be refused
    // although the server itself works.
    const TestCa::Issued cert = ca.SelfSigned();
    RouteServer secure(TestServer::Options { .certFile = cert.certFile, .keyFile = cert.keyFile });
    secure.Route("/", RouteServer::Response(200, "<title>Secret</title>secret"));
    // A plain page first, so that there is a page object whose certificateError signal can be
    // watched.
    ASSERT_TRUE(open(server.Url("/")));

    QSignalSpy errors(page(), &QWebEnginePage::certificateError);
    EXPECT_FALSE(open(secure.Url("/")));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_NE(view()->title(), QStringLiteral("Secret"));
    // Checks the body as well as the title, so that no part of the refused answer is shown under
    // another title.
    EXPECT_FALSE(runJs("document.body ? document.body.innerText : ''")
                     .toString()
                     .contains(QStringLiteral("secret")));
}

// ---- a lost page process

TEST_F(BrowserRuntimeTest, AKilledPageProcessShowsAMessageAndReloadBringsThePageBack)
{
    ASSERT_TRUE(open(server.Url("/")));
    auto *notice = view()->findChild<CrashNotice *>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->Message().isEmpty());
    const qint64 pid = page()->renderProcessPid();
    // Also guards the kill below: a pid of 0 would send the signal to the whole process group of
    // the test program.
    ASSERT_GT(pid, 0);

    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notice->Message().isEmpty(); }, Timeout));
    EXPECT_TRUE(notice->Message().contains(QStringLiteral("強制終了")))
        << notice->Message().toStdString();
    EXPECT_TRUE(notice->isVisible());
    // The notice must cover the entire view, leaving nothing of the dead page visible or
    // clickable.
    EXPECT_EQ(notice->geometry(), view()->rect());

    // Attached after the crash, so the load it records is the one started by the reload button.
    QSignalSpy loads(page(), &QWebEnginePage::loadFinished);
    QTest::mouseClick(notice->findChild<QPushButton *>(QStringLiteral("CrashReload")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loads.isEmpty(); }, Timeout));
    EXPECT_TRUE(loads.last().at(0).toBool());
    EXPECT_TRUE(notice->Message().isEmpty());
    EXPECT_EQ(runJs("document.title").toString(), QStringLiteral("Start"));
    // A different process id shows that the engine started a new process for the page.
    EXPECT_NE(page()->renderProcessPid(), pid);
}

// ---- context menu

TEST_F(BrowserRuntimeTest, OpenLinkInNewWindowGoesThroughTheNewWindowRequest)
{
    ASSERT_TRUE(open(server.Url("/")));
    for (const bool handled : { true, false }) {
        SCOPED_TRACE(handled ? "handled by the window" : "left to the view");
        QStringList asked;
        // Connected anew in each pass, because the callback refers to variables of that pass. The
        // disconnect at the end keeps it from being called after they are gone.
        const auto connection = QObject::connect(browser, &TEdgeBrowser::OnNewWindowRequested,
                                                 [&](NewWindowRequest &args) {
                                                     asked << args.Get_uri();
                                                     args.Set_Handled(handled);
                                                 });
        // Lets the spy store the view pointer carried by the signal, so that it can be read back
        // as a QWebEngineView further down.
        qRegisterMetaType<QWebEngineView *>();
        QSignalSpy popups(browser, &TEdgeBrowser::PopupOpened);

        ASSERT_TRUE(clickOnPage(
            QPoint(30, 210), [] { return PageInput::VisibleMenu() != nullptr; }, Qt::RightButton));
        QMenu *menu = PageInput::VisibleMenu();
        QAction *openNew = page()->action(QWebEnginePage::OpenLinkInNewWindow);
        // Compares the action object itself, not its text, so the entry is recognised in any
        // language.
        ASSERT_TRUE(menu->actions().contains(openNew));
        // The usual entries stay.
        EXPECT_TRUE(menu->actions().contains(page()->action(QWebEnginePage::CopyLinkToClipboard)));
        // Triggering the action does not close the menu as a click on it would, so the menu is
        // closed by hand.
        openNew->trigger();
        menu->close();

        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, Timeout));
        // Exactly one request with the link's full address; a second one for the same click would
        // make the lists differ.
        EXPECT_EQ(asked, QStringList { server.Url("/second") });
        if (handled) {
            // A handled request must open nothing, so the case waits briefly for a popup that
            // should not come.
            QTest::qWait(300);
            EXPECT_TRUE(popups.isEmpty());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !popups.isEmpty(); }, Timeout));
            auto *popup = popups.first().at(0).value<QWebEngineView *>();
            // The popup gets the same runtime as the page area.
            EXPECT_NE(popup->findChild<FindBar *>(), nullptr);
            EXPECT_NE(popup->findChild<CrashNotice *>(), nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return popup->url() == QUrl(server.Url("/second")); },
                                        Timeout));
            // The popup is a separate window and would otherwise stay open into the cases that
            // follow.
            popup->close();
        }
        QObject::disconnect(connection);
    }
}

} // namespace
