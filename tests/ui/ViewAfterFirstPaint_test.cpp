// Start-up's order: a view asked for before its window was shown is made once the window has
// painted itself, so the window is on screen before the engine holds the thread; a view that
// already exists, or one asked for later, is not held back.
#include "platform/TEdgeBrowser.h"
#include "support/RouteServer.h"

#include <QEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

constexpr int Timeout = 20000;

// Counts the window's paints, and notes how many there had been when the view was made.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *window) { window->installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

class ViewAfterFirstPaint : public ::testing::Test
{
protected:
    ViewAfterFirstPaint()
    {
        server.Route("/", RouteServer::Response(200, "<title>page</title>"));
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(browser);
        QObject::connect(browser, &TEdgeBrowser::Created, browser,
                         [this] { paintsWhenMade = paints.Paints; });
    }

    bool loadsTitle()
    {
        return QTest::qWaitFor(
            [&] { return browser->View() && browser->View()->title() == u"page"; }, Timeout);
    }

    RouteServer server;
    QWidget window;
    TEdgeBrowser *browser = new TEdgeBrowser(&window);
    PaintCount paints { &window };
    int paintsWhenMade = -1;
};

TEST_F(ViewAfterFirstPaint, AViewAskedForBeforeTheWindowShowsIsMadeAfterItsFirstPaint)
{
    browser->Navigate(server.Url("/"));
    browser->MakeViewAfterFirstPaint();
    // Events run, the window not shown yet: nothing is made.
    QTest::qWait(200);
    EXPECT_EQ(browser->View(), nullptr);

    window.show();
    ASSERT_TRUE(loadsTitle());
    EXPECT_GE(paintsWhenMade, 1);
}

TEST_F(ViewAfterFirstPaint, WithoutItTheViewIsMadeAtOnceAsEver)
{
    browser->Navigate(server.Url("/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->View() != nullptr; }, Timeout));
    EXPECT_EQ(paintsWhenMade, 0);
    window.show();
    EXPECT_TRUE(loadsTitle());
}

// A view made while the start-up lookup waited (Prepare), or nothing asked for yet: the call
// changes nothing, and a later Navigate makes the view as ever.
TEST_F(ViewAfterFirstPaint, LeavesAPreparedViewAndALaterNavigateAlone)
{
    const struct
    {
        const char *name;
        bool prepare;
    } cases[] = { { "prepared", true }, { "nothing asked for", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.resize(400, 300);
        auto *fresh = new TEdgeBrowser(&host);
        if (c.prepare)
            fresh->Prepare();
        fresh->MakeViewAfterFirstPaint();
        fresh->Navigate(server.Url("/"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return fresh->View() && fresh->View()->title() == u"page"; }, Timeout));
    }
}

} // namespace
