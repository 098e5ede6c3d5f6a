// The window's stay-on-top state and opacity on a real X server with a window manager that
// honours the "above" state, read back by a client of the test's own.
#include "platform/WindowOpacity.h"
#include "platform/WindowStacking.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <qguiapplication_platform.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Xlib's macros clash with Qt's names, so it comes last.
#include "support/PageInput.h"
#include "support/XServer.h"

namespace {

constexpr int WaitMs = 5000;

// Polls the server without letting Qt run: what the program asked for must be on its way when
// the call returns, not whenever Qt next happens to talk to the server.
bool ServerShows(const std::function<bool()> &condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > WaitMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

Window IdOf(QWidget *window)
{
    return static_cast<Window>(window->winId());
}

// Makes sure every request Qt has queued has reached the X server.
void SyncQt()
{
    QCoreApplication::processEvents();
    if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XSync(x11->display(), False);
}

// What the web view holds; a re-created window or view loses it.
struct PageState
{
    QUrl url;
    int historyCount = 0;
    bool canGoBack = false;
    QString marker;
    bool operator==(const PageState &) const = default;
};

class WindowStackingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.Open()) << "no X server";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

        window = std::make_unique<QWidget>();
        window->resize(721, 416);
        view = new QWebEngineView(window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        WindowStacking::SetStayOnTop(window.get(), true);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return x.Viewable(IdOf(window.get())); }, WaitMs));

        ASSERT_TRUE(Load(QStringLiteral("data:text/html,<title>one</title><p>one")));
        ASSERT_TRUE(Load(QStringLiteral("data:text/html,<title>two</title><p>two")));
        view->page()->runJavaScript(QStringLiteral("window.marker = 'kept'"));

        // Another ordinary window, shown later and active: the one ours must stay above.
        other = std::make_unique<QWidget>();
        other->resize(300, 200);
        other->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
        x.Activate(Other());
        ASSERT_TRUE(QTest::qWaitFor([&] { return x.ActiveWindow() == IdOf(other.get()); }, WaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ReadPage().marker == u"kept"; }, WaitMs));
    }

    bool Load(const QString &address)
    {
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        view->load(QUrl(address));
        return finished.wait(WaitMs * 4) && finished.front().front().toBool();
    }

    PageState ReadPage()
    {
        PageState state {
            view->url(), int(view->history()->count()), view->history()->canGoBack(), {}
        };
        const auto marker
            = PageInput::Evaluate(view->page(), QStringLiteral("String(window.marker)"), WaitMs);
        EXPECT_TRUE(marker.has_value()) << "the page did not answer";
        state.marker = marker.value_or(QVariant()).toString();
        return state;
    }

    Window Ours() { return IdOf(window.get()); }
    Window Other() { return IdOf(other.get()); }
    bool IsAbove() { return x.HasState(Ours(), "_NET_WM_STATE_ABOVE"); }

    XServer x;
    std::unique_ptr<QWidget> window;
    QWebEngineView *view = nullptr;
    std::unique_ptr<QWidget> other;
};

TEST_F(WindowStackingTest, AskedBeforeShowTheWindowMapsAboveTheActiveWindow)
{
    // The window manager may still be settling the new window's state on a busy machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsAbove(); }, WaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return WindowStacking::StaysOnTop(window.get()); }, WaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.StackedAbove(Ours(), Other()); }, WaitMs));
    EXPECT_EQ(x.ActiveWindow(), Other());
}

TEST_F(WindowStackingTest, UntickAndTickChangeOnlyTheLayer)
{
    const WId id = window->winId();
    const QRect frame = window->frameGeometry();
    const QPoint onScreen = x.RootPosition(Ours());
    const PageState page = ReadPage();
    ASSERT_EQ(page.historyCount, 2);
    ASSERT_TRUE(page.canGoBack);
    x.Watch(Ours());

    // Every switch must leave the window where and as it was, and leave the focus alone.
    const auto expectUndisturbed = [&](const char *step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(window->winId(), id);
        EXPECT_EQ(window->frameGeometry(), frame);
        EXPECT_EQ(x.RootPosition(Ours()), onScreen);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(x.Viewable(Ours()));
        EXPECT_EQ(x.Disruptions(), 0) << "unmapped, re-framed or destroyed";
        EXPECT_EQ(x.ActiveWindow(), Other());
        EXPECT_FALSE(window->isActiveWindow());
        EXPECT_EQ(ReadPage(), page);
    };

    WindowStacking::SetStayOnTop(window.get(), false);
    ASSERT_TRUE(ServerShows([&] { return !IsAbove(); }));
    EXPECT_FALSE(WindowStacking::StaysOnTop(window.get()));
    expectUndisturbed("untick");

    // Out of the top layer, an ordinary window can now come over it.
    other->raise();
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.StackedAbove(Other(), Ours()); }, WaitMs));

    WindowStacking::SetStayOnTop(window.get(), true);
    ASSERT_TRUE(ServerShows([&] { return IsAbove(); }));
    EXPECT_TRUE(WindowStacking::StaysOnTop(window.get()));
    EXPECT_TRUE(ServerShows([&] { return x.StackedAbove(Ours(), Other()); }));
    expectUndisturbed("tick");
}

TEST_F(WindowStackingTest, OpacityPropertyFollowsTheValue)
{
    // Never made translucent: no property, which a compositor reads as opaque.
    EXPECT_EQ(x.Opacity(Ours()), std::nullopt);
    EXPECT_EQ(WindowOpacity::AlphaBlendValue(window.get()), 255);

    // The property is full scale (0xFFFFFFFF) times value / 255, that is value × 0x01010101.
    const struct
    {
        int value;
        unsigned long property;
    } cases[] = {
        { 50, 0x32323232UL },
        { 128, 0x80808080UL },
        { 254, 0xFEFEFEFEUL },
        { 255, 0xFFFFFFFFUL },
    };
    for (const auto &c : cases) {
        WindowOpacity::SetAlphaBlendValue(window.get(), c.value);
        EXPECT_TRUE(ServerShows([&] { return x.Opacity(Ours()) == c.property; }))
            << c.value << " gave " << x.Opacity(Ours()).value_or(0);
        EXPECT_EQ(WindowOpacity::AlphaBlendValue(window.get()), c.value);
    }
}

TEST_F(WindowStackingTest, SameOpacityAgainDoesNothing)
{
    WindowOpacity::SetAlphaBlendValue(window.get(), 100);
    ASSERT_TRUE(ServerShows([&] { return x.Opacity(Ours()) == 100 * 0x01010101UL; }));

    // A mark written behind the program's back stays unless the program writes again.
    x.SetOpacity(Ours(), 7);
    WindowOpacity::SetAlphaBlendValue(window.get(), 100);
    SyncQt();
    EXPECT_EQ(x.Opacity(Ours()), 7UL);

    WindowOpacity::SetAlphaBlendValue(window.get(), 101);
    EXPECT_TRUE(ServerShows([&] { return x.Opacity(Ours()) == 101 * 0x01010101UL; }));
}

TEST_F(WindowStackingTest, EachOptionLeavesTheOtherAlone)
{
    WindowOpacity::SetAlphaBlendValue(window.get(), 50);
    ASSERT_TRUE(ServerShows([&] { return x.Opacity(Ours()) == 50 * 0x01010101UL; }));
    SyncQt();
    EXPECT_TRUE(IsAbove()) << "opacity changed the layer";

    WindowStacking::SetStayOnTop(window.get(), false);
    ASSERT_TRUE(ServerShows([&] { return !IsAbove(); }));
    EXPECT_EQ(x.Opacity(Ours()), 50 * 0x01010101UL);
    EXPECT_EQ(WindowOpacity::AlphaBlendValue(window.get()), 50);

    WindowOpacity::SetAlphaBlendValue(window.get(), 200);
    ASSERT_TRUE(ServerShows([&] { return x.Opacity(Ours()) == 200 * 0x01010101UL; }));
    SyncQt();
    EXPECT_FALSE(IsAbove()) << "opacity changed the layer";
}

TEST(WindowStackingBeforeShow, LastRequestBeforeShowDecides)
{
    XServer x;
    ASSERT_TRUE(x.Open());
    QWidget window;
    window.resize(200, 100);
    WindowStacking::SetStayOnTop(&window, true);
    WindowStacking::SetStayOnTop(&window, false);
    EXPECT_FALSE(WindowStacking::StaysOnTop(&window));
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return x.Viewable(IdOf(&window)); }, WaitMs));
    SyncQt();
    EXPECT_FALSE(x.HasState(IdOf(&window), "_NET_WM_STATE_ABOVE"));
    EXPECT_FALSE(WindowStacking::StaysOnTop(&window));
}

} // namespace
