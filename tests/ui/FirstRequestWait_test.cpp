// The start-up wait for the view's first page: it ends once the engine starts the
// page's request, while the server still holds the answer, and never waits for nothing.
#include "platform/TEdgeBrowser.h"
#include "support/RouteServer.h"
#include "support/ServerGate.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

constexpr std::chrono::milliseconds Limit { 20000 };

class FirstRequestWaitTest : public ::testing::Test
{
protected:
    FirstRequestWaitTest()
    {
        server.Route("/held", [this](const QByteArray &) {
            gate.Pass();
            return RouteServer::Response(200, "<title>held</title>");
        });
        server.Route("/plain", RouteServer::Response(200, "<title>plain</title>"));
        server.Route("/quick", RouteServer::Response(200, "<title>quick</title>"));
        browser.resize(400, 300);
        browser.show();
    }
    ~FirstRequestWaitTest() override { gate.Open(); }

    bool loadsTitle(const QString &title)
    {
        return QTest::qWaitFor([&] { return browser.View() && browser.View()->title() == title; },
                               20000);
    }

    ServerGate gate;
    RouteServer server;
    TEdgeBrowser browser;
};

// Whether the view was prepared while the engine could start early, or is first asked to open
// the page (it is then made at once, not after the window's first paint).
class FirstRequestWaitOnView : public FirstRequestWaitTest,
                               public ::testing::WithParamInterface<bool>
{
};

TEST_P(FirstRequestWaitOnView, EndsWhenTheRequestStartsNotWhenTheAnswerComes)
{
    if (GetParam())
        browser.Prepare();
    browser.Navigate(server.Url("/held"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(browser.AwaitFirstRequest(Limit));
    EXPECT_LT(clock.elapsed(), Limit.count()) << "the wait ran to its limit";
    EXPECT_FALSE(gate.IsOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return gate.Arrived() == 1; }, 20000));

    // Only the first page is waited for; the page then loads as any other.
    EXPECT_FALSE(browser.AwaitFirstRequest(Limit));
    gate.Open();
    EXPECT_TRUE(loadsTitle("held"));
}

INSTANTIATE_TEST_SUITE_P(Views, FirstRequestWaitOnView, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "Prepared" : "MadeOnNavigate";
                         });

TEST_F(FirstRequestWaitTest, NothingToWaitForEndsAtOnce)
{
    struct Case
    {
        const char *name;
        bool prepare;
        QString address;
    };
    const Case cases[] = {
        { "a view made on a first navigation to a blank address", false, QString() },
        { "a prepared view opened on a blank address", true, QString() },
    };
    for (const Case &c : cases) {
        TEdgeBrowser fresh;
        fresh.show();
        if (c.prepare)
            fresh.Prepare();
        fresh.Navigate(c.address);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(fresh.AwaitFirstRequest(Limit)) << c.name;
        EXPECT_LT(clock.elapsed(), Limit.count()) << c.name;
    }
}

TEST_F(FirstRequestWaitTest, ANavigationWithoutARequestEndsTheWaitAtItsLimit)
{
    browser.Prepare();
    // The engine opens about:blank itself: no request ever starts.
    browser.Navigate(QStringLiteral("about:blank"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(browser.AwaitFirstRequest(std::chrono::milliseconds(300)));
    EXPECT_GE(clock.elapsed(), 300);
}

} // namespace
