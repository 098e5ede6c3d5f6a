// The loopback test server itself: many concurrent keep-alive clients, prompt shutdown.
#include "platform/net/TIdHTTP.h"
#include "support/RouteServer.h"
#include "support/TestCa.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Drives the loopback server with real HTTP clients on several threads, once in plain HTTP and
// once over TLS, then measures how long shutdown takes while connections are open. The concurrent
// cases share one helper, which registers an echo route, gives each thread its own client and
// joins them all before it reads the server's counters. The shutdown case relies on scope: both
// servers are destroyed at the inner closing brace, before the clock is read.
void FetchConcurrently(RouteServer &server, const QString &caFile, int clients, int fetches)
{
    server.Route("/n", [](const QByteArray &head) {
        const QByteArray target = head.split(' ').at(1);
        // Echoes what follows the first '=': /n?v=3-7 answers 3-7, so a reply that reaches the
        // wrong client or request fails the comparison.
        return RouteServer::Response(200, target.mid(target.indexOf('=') + 1), {}, "text/plain");
    });
    std::atomic<int> right { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            TIdHTTP http;
            if (!caFile.isEmpty())
                http.SetExtraCaFile(caFile);
            for (int i = 0; i < fetches; ++i) {
                const QString expected = QStringLiteral("%1-%2").arg(t).arg(i);
                if (http.Get(server.Url(QStringLiteral("/n?v=") + expected)) == expected)
                    ++right;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(right.load(), clients * fetches);
    // One connection per client proves reuse: 6 clients with 25 fetches make 150 requests over 6
    // connections.
    EXPECT_EQ(server.Server().AcceptedConnections(), clients);
    EXPECT_EQ(server.Server().RequestHeads().size(), clients * fetches);
}

TEST(TestServer, ServesConcurrentKeepAliveClients)
{
    RouteServer server;
    FetchConcurrently(server, {}, 6, 25);
}

TEST(TestServer, ServesConcurrentKeepAliveClientsOverTls)
{
    TestCa ca;
    const TestCa::Issued cert = ca.ServerCert();
    TestServer::Options options;
    options.certFile = cert.certFile;
    options.keyFile = cert.keyFile;
    RouteServer server(options);
    FetchConcurrently(server, ca.CaFile(), 4, 10);
}

TEST(TestServer, StopsPromptlyWhileClientsHoldConnections)
{
    TIdHTTP http;
    const auto start = std::chrono::steady_clock::now();
    {
        RouteServer server;
        server.Route("/", RouteServer::Response(200, "kept"));
        EXPECT_EQ(http.Get(server.Url()), u"kept"_s); // the client keeps its connection open
        // This handler writes no answer, so the client has to give up by its 200 ms idle limit.
        TestServer silent([](TestServer::Connection &c) { c.WaitForStop(60000); });
        TIdHTTP::Limits limits;
        limits.Idle = std::chrono::milliseconds(200);
        TIdHTTP other;
        other.SetLimits(limits);
        EXPECT_ANY_THROW(other.Get(silent.Url()));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
