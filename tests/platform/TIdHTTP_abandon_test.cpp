// Abandon from another thread ends a Get that waits on a silent server, plain or TLS, and
// every later Get, with EAbort and without a new connection.
#include "core/Exception.h"
#include "platform/net/TIdHTTP.h"
#include "support/TestCa.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

enum class Outcome { Body, Aborted, OtherError };

Outcome GetOutcome(TIdHTTP &http, const QString &address)
{
    try {
        http.Get(address);
        return Outcome::Body;
    } catch (const EAbort &) {
        return Outcome::Aborted;
    } catch (...) {
        return Outcome::OtherError;
    }
}

TEST(TIdHTTPAbandon, EndsAWaitingGetAndEveryLaterOne)
{
    TestCa ca;
    for (const bool tls : { false, true }) {
        SCOPED_TRACE(tls ? "https" : "http");
        std::atomic<int> heads { 0 };
        // Reads the request (after the handshake for TLS) and never answers.
        TestServer::Options options;
        if (tls) {
            const TestCa::Issued cert = ca.ServerCert();
            options.certFile = cert.certFile;
            options.keyFile = cert.keyFile;
        }
        TestServer server(
            [&](TestServer::Connection &c) {
                c.ReadRequestHead();
                ++heads;
                c.WaitForStop(60000);
            },
            options);
        TIdHTTP http;
        if (tls)
            http.SetExtraCaFile(ca.CaFile());
        std::future<Outcome> outcome = std::async(
            std::launch::async, [&] { return GetOutcome(http, server.Url(QStringLiteral("/"))); });
        for (int i = 0; i < 1000 && heads.load() == 0; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(heads.load(), 1);
        http.Abandon();
        // Without Abandon the Get would wait for its 30 s idle limit.
        ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(outcome.get(), Outcome::Aborted);
        EXPECT_EQ(GetOutcome(http, server.Url(QStringLiteral("/"))), Outcome::Aborted);
        EXPECT_EQ(server.AcceptedConnections(), 1);
    }
}

} // namespace
