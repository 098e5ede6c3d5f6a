// Outcomes by status, redirects and the cookie store.
#include "platform/net/HttpErrors.h"
#include "platform/net/TIdHTTP.h"
#include "support/RouteServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

const QByteArray TitledPage = "<html><head><title>Page</title></head><body>x</body></html>";

// Serves one canned raw response per connection, then holds the connection open.
TestServer::Handler Canned(const QByteArray &raw)
{
    return [raw](TestServer::Connection &c) {
        if (c.ReadRequestHead().isEmpty())
            return;
        c.Write(raw);
        c.WaitForStop(60000);
    };
}

struct StatusCase
{
    const char *name;
    QByteArray response;
    const char16_t *result; // null when the fetch must fail
    const char16_t *message; // the error's message when it fails
};

void PrintTo(const StatusCase &c, std::ostream *out)
{
    *out << c.name;
}

class Outcome : public testing::TestWithParam<StatusCase>
{
};

TEST_P(Outcome, ByStatus)
{
    const StatusCase &c = GetParam();
    TestServer server(Canned(c.response));
    TIdHTTP http;
    if (c.result) {
        EXPECT_EQ(http.Get(server.Url()), QString::fromUtf16(c.result));
        return;
    }
    try {
        http.Get(server.Url());
        ADD_FAILURE() << "no error";
    } catch (const EIdHTTPProtocolException &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf16(c.message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, Outcome,
    testing::Values(
        StatusCase { "ok", RouteServer::Response(200, TitledPage),
                     u"<html><head><title>Page</title></head><body>x</body></html>" },
        StatusCase { "other2xx", RouteServer::Response(203, "b"), u"b" },
        StatusCase { "noContent", "HTTP/1.1 204 No Content\r\n\r\n", u"" },
        StatusCase { "switching", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nzz", u"" },
        StatusCase { "interim100",
                     "HTTP/1.1 100 Continue\r\n\r\n" + RouteServer::Response(200, "after"),
                     u"after" },
        StatusCase { "interim102Twice",
                     "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: "
                     "</s.css>\r\n\r\n"
                         + RouteServer::Response(200, "late"),
                     u"late" },
        StatusCase { "notFoundWithTitle", RouteServer::Response(404, TitledPage), nullptr,
                     u"HTTP/1.1 404 Not Found" },
        StatusCase { "serverErrorWithTitle", RouteServer::Response(500, TitledPage), nullptr,
                     u"HTTP/1.1 500 Internal Server Error" },
        StatusCase { "reasonAsReceived",
                     "HTTP/1.0 404 Nicht  gefunden\r\nContent-Length: 0\r\n\r\n", nullptr,
                     u"HTTP/1.0 404 Nicht  gefunden" },
        StatusCase { "codeBeyondTheKnownRange", "HTTP/1.1 600 Beyond\r\nContent-Length: 0\r\n\r\n",
                     nullptr, u"HTTP/1.1 600 Beyond" },
        StatusCase { "noStatusLineAtAll", "garbage line\r\n\r\n<title>x</title>", nullptr,
                     u"garbage line" },
        StatusCase { "notModified", "HTTP/1.1 304 Not Modified\r\n\r\n", nullptr,
                     u"HTTP/1.1 304 Not Modified" },
        StatusCase { "notModifiedWithLocation", "HTTP/1.1 304 Not Modified\r\nLocation: /x\r\n\r\n",
                     nullptr, u"HTTP/1.1 304 Not Modified" },
        StatusCase { "redirectWithoutLocation", RouteServer::Response(302, "moved"), nullptr,
                     u"HTTP/1.1 302 Found" },
        StatusCase { "authenticationDemand",
                     RouteServer::Response(401, "no", "WWW-Authenticate: Basic realm=\"r\"\r\n"),
                     nullptr, u"HTTP/1.1 401 Unauthorized" },
        StatusCase { "proxyAuthenticationDemand",
                     "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n",
                     nullptr, u"HTTP/1.1 407 Proxy Authentication Required" }));

TEST(Outcome, SwitchingProtocolsEndsWithoutWaitingForTheServer)
{
    TestServer server(Canned("HTTP/1.1 101 Switching Protocols\r\n\r\n"));
    TIdHTTP http;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http.Get(server.Url()), QString());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Outcome, FinalBodyIsDecodedByItsCharset)
{
    // "日本" in Shift_JIS, declared by the header only.
    TestServer server(Canned(RouteServer::Response(200, "<title>\x93\xfa\x96\x7b</title>", {},
                                                   "text/html; charset=Shift_JIS")));
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url()), u"<title>日本</title>"_qs);
}

// "/chain?n=K" redirects to "/chain?n=K-1" until K is 0, which is the page.
void AddChain(RouteServer &server)
{
    server.Route("/chain", [](const QByteArray &head) {
        const QByteArray target = head.split(' ').at(1);
        const int n = target.mid(target.indexOf("n=") + 2).toInt();
        if (n == 0)
            return RouteServer::Response(200, "<title>End</title>");
        return RouteServer::Response(302, "<title>Hop</title>",
                                     "Location: /chain?n=" + QByteArray::number(n - 1) + "\r\n");
    });
}

TEST(Redirects, FourteenAreFollowed)
{
    RouteServer server;
    AddChain(server);
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url(u"/chain?n=14"_qs)), u"<title>End</title>"_qs);
    EXPECT_EQ(server.Server().RequestHeads().size(), 15);
}

TEST(Redirects, FifteenthRedirectEndsEmptyWithoutError)
{
    RouteServer server;
    AddChain(server);
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url(u"/chain?n=15"_qs)), QString());
    EXPECT_EQ(server.Server().RequestHeads().size(), 15);
    // The count starts afresh with every fetch.
    EXPECT_EQ(http.Get(server.Url(u"/chain?n=14"_qs)), u"<title>End</title>"_qs);
}

TEST(Redirects, LoopEndsEmptyWithoutError)
{
    RouteServer server;
    server.Route("/loop", RouteServer::Response(301, {}, "Location: /loop\r\n"));
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url(u"/loop"_qs)), QString());
    EXPECT_EQ(server.Server().RequestHeads().size(), 15);
}

TEST(Redirects, LocationIsResolvedAgainstTheCurrentAddress)
{
    RouteServer other;
    other.Route("/elsewhere", RouteServer::Response(200, "done"));
    RouteServer server;
    server.Route("/a/b", RouteServer::Response(302, {}, "Location: c?x=1\r\n"));
    server.Route("/a/c?x=1", RouteServer::Response(303, {}, "Location: ../d/./e\r\n"));
    server.Route("/d/e", RouteServer::Response(307, {}, "Location: /abs\r\n"));
    server.Route("/abs",
                 RouteServer::Response(
                     308, {}, "Location: " + other.Url(u"/elsewhere"_qs).toLatin1() + "\r\n"));
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url(u"/a/b"_qs)), u"done"_qs);
    QByteArrayList lines;
    for (const QByteArray &head : server.Server().RequestHeads())
        lines.append(head.left(head.indexOf("\r\n")));
    EXPECT_EQ(lines,
              QByteArrayList({ "GET /a/b HTTP/1.1", "GET /a/c?x=1 HTTP/1.1", "GET /d/e HTTP/1.1",
                               "GET /abs HTTP/1.1" }));
    ASSERT_EQ(other.Server().RequestHeads().size(), 1);
    EXPECT_TRUE(other.Server().RequestHeads().at(0).startsWith("GET /elsewhere HTTP/1.1\r\n"));
}

TEST(Redirects, RedirectToAnotherSchemeFails)
{
    RouteServer server;
    server.Route("/", RouteServer::Response(302, {}, "Location: file:///etc/passwd\r\n"));
    TIdHTTP http;
    EXPECT_THROW(http.Get(server.Url()), EIdUnknownProtocol);
}

QByteArray CookieLine(const QByteArray &head)
{
    for (const QByteArray &line : head.split('\n')) {
        if (line.startsWith("Cookie: "))
            return line.trimmed();
    }
    return {};
}

TEST(Cookies, CookieOfARedirectIsSentOnTheNextRequestAndLaterFetches)
{
    RouteServer server;
    server.Route("/login",
                 RouteServer::Response(302, {},
                                       "Set-Cookie: session=abc; Path=/\r\n"
                                       "Location: /home\r\n"));
    server.Route("/home", RouteServer::Response(200, "home"));
    server.Route("/later", RouteServer::Response(200, "later"));
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url(u"/login"_qs)), u"home"_qs);
    EXPECT_EQ(http.Get(server.Url(u"/later"_qs)), u"later"_qs);
    const QList<QByteArray> heads = server.Server().RequestHeads();
    ASSERT_EQ(heads.size(), 3);
    EXPECT_EQ(CookieLine(heads.at(0)), QByteArray());
    const QByteArray origin = "127.0.0.1:" + QByteArray::number(server.Server().Port());
    // The Cookie header comes last, after the fixed ones.
    EXPECT_EQ(heads.at(1),
              "GET /home HTTP/1.1\r\nHost: " + origin
                  + "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"
                    "\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)"
                    "\r\nCookie: session=abc\r\n\r\n");
    EXPECT_EQ(CookieLine(heads.at(2)), "Cookie: session=abc");
}

TEST(Cookies, StoreFollowsPathExpiryAndSecureRules)
{
    RouteServer server;
    server.Route("/set",
                 RouteServer::Response(200, {},
                                       "Set-Cookie: a=1\r\n"
                                       "Set-Cookie: b=2; Path=/app\r\n"
                                       "Set-Cookie: s=3; Secure\r\n"
                                       "Set-Cookie: old=4; Max-Age=0\r\n"));
    server.Route("/app/x", RouteServer::Response(200, "app"));
    server.Route("/other", RouteServer::Response(200, "other"));
    TIdHTTP http;
    http.Get(server.Url(u"/set"_qs));
    http.Get(server.Url(u"/app/x"_qs));
    http.Get(server.Url(u"/other"_qs));
    const QList<QByteArray> heads = server.Server().RequestHeads();
    ASSERT_EQ(heads.size(), 3);
    EXPECT_EQ(CookieLine(heads.at(1)), "Cookie: b=2; a=1");
    EXPECT_EQ(CookieLine(heads.at(2)), "Cookie: a=1");
}

TEST(Cookies, FailedStatusStillStoresItsCookies)
{
    RouteServer server;
    server.Route("/fail", RouteServer::Response(500, {}, "Set-Cookie: f=1\r\n"));
    server.Route("/next", RouteServer::Response(200, "n"));
    TIdHTTP http;
    EXPECT_THROW(http.Get(server.Url(u"/fail"_qs)), EIdHTTPProtocolException);
    http.Get(server.Url(u"/next"_qs));
    EXPECT_EQ(CookieLine(server.Server().RequestHeads().at(1)), "Cookie: f=1");
}

TEST(Cookies, EachClientHasItsOwnStore)
{
    RouteServer server;
    server.Route("/set", RouteServer::Response(200, {}, "Set-Cookie: mine=1\r\n"));
    server.Route("/get", RouteServer::Response(200, "g"));
    TIdHTTP first;
    TIdHTTP second;
    first.Get(server.Url(u"/set"_qs));
    second.Get(server.Url(u"/get"_qs));
    EXPECT_EQ(CookieLine(server.Server().RequestHeads().at(1)), QByteArray());
}

} // namespace
