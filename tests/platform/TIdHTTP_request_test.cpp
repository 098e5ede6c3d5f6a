// The bytes a fetch puts on the wire, and the reuse of its one kept-alive connection.
#include "platform/net/HttpErrors.h"
#include "platform/net/TIdHTTP.h"
#include "support/RouteServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Starts a small HTTP server per test, fetches from it with TIdHTTP and compares what the server
// recorded: request heads byte for byte, and the number of accepted connections. The RequestBytes
// tests feed addresses in and check the head that ExpectedHead builds around these fixed headers.
// The ConnectionReuse tests fetch repeatedly with one client, so the connection count tells
// whether a connection was kept or replaced.
const QByteArray FixedHeaders
    = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
      "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

QByteArray ExpectedHead(const QByteArray &target, const QByteArray &host)
{
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + FixedHeaders + "\r\n";
}

// One address and the request target it must turn into; the port is known only once the server
// runs, so the case holds just the part after it.
struct RequestCase
{
    const char16_t *pathAndRest; // appended to "http://<user info>127.0.0.1:<port>"
    const char *target;
};

// googletest finds this by argument lookup and names a failing case with it; otherwise it would
// dump the struct's raw bytes.
void PrintTo(const RequestCase &c, std::ostream *out)
{
    *out << QString::fromUtf16(c.pathAndRest).toStdString();
}

// Answers every request with 200 "ok", keeping the connection.
void AnswerOk(TestServer::Connection &c)
{
    while (!c.ReadRequestHead().isEmpty())
        c.Write(RouteServer::Response(200, "ok"));
}

class RequestBytes : public testing::TestWithParam<RequestCase>
{
};

TEST_P(RequestBytes, RequestLineAndHeadersAreExact)
{
    TestServer server(AnswerOk);
    TIdHTTP http;
    const QByteArray origin = "127.0.0.1:" + QByteArray::number(server.Port());
    EXPECT_EQ(http.Get(QStringLiteral("http://") + QString::fromLatin1(origin)
                       + QString::fromUtf16(GetParam().pathAndRest)),
              u"ok"_s);
    // A single recorded head also shows that the fetch was not repeated.
    const QList<QByteArray> heads = server.RequestHeads();
    ASSERT_EQ(heads.size(), 1);
    EXPECT_EQ(heads.at(0), ExpectedHead(GetParam().target, origin));
}

// Escapes and "+" already present stay as they are, while spaces and non-ASCII characters become
// UTF-8 escapes. An empty query loses its "?", a fragment is dropped and backslashes turn into
// slashes. In the last case CR LF becomes %0D%0A, so the text stays inside the request line and
// cannot begin a header of its own.
INSTANTIATE_TEST_SUITE_P(
    Addresses, RequestBytes,
    testing::Values(RequestCase { u"", "/" }, RequestCase { u"/", "/" },
                    RequestCase { u"/a/b.html", "/a/b.html" },
                    RequestCase { u"/s?q=a+b&x=%E3%81%82", "/s?q=a+b&x=%E3%81%82" },
                    RequestCase { u"/p?", "/p" }, RequestCase { u"/p#section", "/p" },
                    RequestCase { u"/p?q#section", "/p?q" }, RequestCase { u"\\a\\b", "/a/b" },
                    RequestCase { u"/a b?c d", "/a%20b?c%20d" },
                    RequestCase { u"/\u65e5\u672c\u8a9e", "/%E6%97%A5%E6%9C%AC%E8%AA%9E" },
                    RequestCase { u"/a\r\nX-Injected: 1", "/a%0D%0AX-Injected:%201" }));

TEST(RequestBytes, UserInformationIsNeverSent)
{
    RouteServer server;
    server.Route("/p", RouteServer::Response(200, "ok"));
    TIdHTTP http;
    const QByteArray origin = "127.0.0.1:" + QByteArray::number(server.Server().Port());
    // The whole head is compared below, so neither the Host line nor an extra header may carry the
    // name or password.
    http.Get(QStringLiteral("http://alice:secret@") + QString::fromLatin1(origin) + u"/p"_s);
    ASSERT_EQ(server.Server().RequestHeads().size(), 1);
    EXPECT_EQ(server.Server().RequestHeads().at(0), ExpectedHead("/p", origin));
}

TEST(RequestBytes, Ipv6LiteralIsUsedDirectlyAndBracketedInHost)
{
    TestServer::Options options;
    options.ipv6 = true;
    RouteServer server(options);
    server.Route("/six", RouteServer::Response(200, "ok"));
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url(u"/six"_s)), u"ok"_s);
    ASSERT_EQ(server.Server().RequestHeads().size(), 1);
    EXPECT_EQ(server.Server().RequestHeads().at(0),
              ExpectedHead("/six", "[::1]:" + QByteArray::number(server.Server().Port())));
}

// The first and third texts contain the running server's real port, so a client that guessed at
// the address could reach it and the final count of zero would fail.
TEST(RequestBytes, UnknownSchemeFailsAndSendsNothing)
{
    RouteServer server;
    TIdHTTP http;
    for (const QString &text : { u"see "_s + server.Url(), u"ftp://127.0.0.1/"_s,
                                 u"127.0.0.1:"_s + QString::number(server.Server().Port()) }) {
        try {
            http.Get(text);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining addresses
            // are still tried.
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const EIdUnknownProtocol &e) {
            EXPECT_EQ(e.Message(), u"プロトコルが不明です"_s);
        }
    }
    EXPECT_EQ(server.Server().AcceptedConnections(), 0);
}

TEST(ConnectionReuse, SameOriginReusesOneConnection)
{
    RouteServer server;
    server.Route("/a", RouteServer::Response(200, "a"));
    server.Route("/b", RouteServer::Response(200, "b"));
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url(u"/a"_s)), u"a"_s);
    EXPECT_EQ(http.Get(server.Url(u"/b"_s)), u"b"_s);
    EXPECT_EQ(http.Get(server.Url(u"/a"_s)), u"a"_s);
    EXPECT_EQ(server.Server().AcceptedConnections(), 1);
    EXPECT_EQ(server.Server().RequestHeads().size(), 3);
}

TEST(ConnectionReuse, ConnectionCloseMakesTheNextFetchConnectAnew)
{
    RouteServer server;
    server.Route("/close", RouteServer::Response(200, "c", "Connection: close\r\n"));
    server.Route("/keep", RouteServer::Response(200, "k"));
    TIdHTTP http;
    http.Get(server.Url(u"/close"_s));
    http.Get(server.Url(u"/keep"_s));
    // The second connection belongs to /keep; the third fetch reuses it, so the count stays at 2.
    EXPECT_EQ(server.Server().AcceptedConnections(), 2);
    http.Get(server.Url(u"/keep"_s));
    EXPECT_EQ(server.Server().AcceptedConnections(), 2);
}

TEST(ConnectionReuse, AnotherOriginClosesTheKeptConnection)
{
    // Declared before the server whose handler increments it from another thread, so it outlives
    // that handler.
    std::atomic<int> closedByClient { 0 };
    TestServer first([&closedByClient](TestServer::Connection &c) {
        while (!c.ReadRequestHead().isEmpty())
            c.Write(RouteServer::Response(200, "1"));
        // The read loop also ends when the test server itself shuts down; such an end must not
        // count as a close by the client.
        if (!c.Stopping())
            ++closedByClient;
    });
    RouteServer second;
    second.Route("/", RouteServer::Response(200, "2"));
    TIdHTTP http;
    // Each round returns to the first origin after visiting the second. In round 2 both servers
    // must reach 2 connections, which shows that the client keeps one connection in total and not
    // one per origin.
    for (int round = 1; round <= 3; ++round) {
        http.Get(first.Url());
        http.Get(second.Url());
        // The server notices the close a little later on its own thread, so this waits up to 200 ×
        // 10 ms = 2 s before judging.
        for (int i = 0; i < 200 && closedByClient.load() < round; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(closedByClient.load(), round);
        EXPECT_EQ(first.AcceptedConnections(), round);
        EXPECT_EQ(second.Server().AcceptedConnections(), round);
    }
}

TEST(ConnectionReuse, ServerClosingMeanwhileIsNotAnError)
{
    // The server drops the idle connection after its first answer without saying so.
    TestServer server([](TestServer::Connection &c) {
        if (!c.ReadRequestHead().isEmpty())
            c.Write(RouteServer::Response(200, "once"));
    });
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url()), u"once"_s);
    // The client still holds the dead connection here; it must connect again by itself and deliver
    // the page, hence two accepted connections.
    EXPECT_EQ(http.Get(server.Url()), u"once"_s);
    EXPECT_EQ(server.AcceptedConnections(), 2);
}

} // namespace
