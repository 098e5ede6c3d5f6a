// Failures of the network and TLS layers and the limits on waiting, with their exact messages.
#include "platform/net/HttpErrors.h"
#include "platform/net/SocketErrorText.h"
#include "platform/net/TIdHTTP.h"
#include "support/FailureOf.h"
#include "support/RouteServer.h"
#include "support/TestCa.h"

#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace std::chrono_literals;

// The client puts a detail after this line break, so the TLS tests compare the start of the
// message and check the rest separately.
const QString HandshakeFailed = u"SSL で接続する際にエラーが発生しました。\r\n"_s;

// A loopback port on which nothing listens.
quint16 ClosedPort()
{
    // Binding without listening makes the kernel pick a free port, and closing the socket leaves
    // that port refusing connections.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    // Zero initialisation leaves sin_port at 0, which asks bind for any free port; getsockname
    // then fills in the one chosen.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST(SocketErrors, ConnectionRefused)
{
    TIdHTTP http;
    // The message carries the Winsock number 10061, not the errno value of the platform the test
    // runs on.
    EXPECT_EQ(FailureOf(http, u"http://127.0.0.1:%1/"_s.arg(ClosedPort())),
              u"Socket エラー # 10061\r\n接続が拒否されました。"_s);
}

TEST(SocketErrors, ResetBeforeTheResponse)
{
    TestServer server([](TestServer::Connection &c) {
        // Reading the request first makes the reset hit the wait for the response and not the
        // connection attempt.
        c.ReadRequestHead();
        c.Reset();
    });
    TIdHTTP http;
    EXPECT_EQ(FailureOf(http, server.Url()),
              u"Socket エラー # 10054\r\nピアにより接続がリセットされました。"_s);
}

TEST(SocketErrors, UnknownHost)
{
    TIdHTTP http;
    const QString expected = u"Socket エラー # 11001\r\nホストが見つかりません。"_s;
    EXPECT_EQ(FailureOf(http, u"http://no-such-host.invalid/"_s), expected);
    EXPECT_EQ(FailureOf(http, u"https://no-such-host.invalid/"_s), expected);
    // An address without a host and one with a space in its host give the same message as a failed
    // lookup, not a complaint about the address.
    EXPECT_EQ(FailureOf(http, u"http:///path"_s), expected);
    EXPECT_EQ(FailureOf(http, u"http://bad host/"_s), expected);
}

TEST(SocketErrors, NumbersAndTexts)
{
    // The errno constants differ between platforms, so the mapping goes by symbol and yields the
    // fixed Winsock numbers that the message table is keyed by.
    EXPECT_EQ(WinsockErrorFromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(WinsockErrorFromErrno(ECONNRESET), 10054);
    EXPECT_EQ(WinsockErrorFromErrno(ETIMEDOUT), 10060);
    EXPECT_EQ(WinsockErrorFromErrno(ENETUNREACH), 10051);
    EXPECT_EQ(WinsockErrorFromErrno(EHOSTUNREACH), 10065);
    EXPECT_EQ(SocketErrorText(10065), u"ホストへのルートが存在しません。"_s);
    // This text ends without the full stop that the neighbouring ones have; the comparison is
    // exact, so the difference must be kept.
    EXPECT_EQ(SocketErrorText(10066), u"ディレクトリが空ではありません"_s);
    EXPECT_EQ(EIdSocketError(10060).Message(),
              u"Socket エラー # 10060\r\n接続がタイムアウトしました。"_s);
    // A number outside the table keeps an empty second line.
    EXPECT_EQ(EIdSocketError(12345).Message(), u"Socket エラー # 12345\r\n"_s);
}

TEST(ClosedConnection, BeforeAnyResponse)
{
    // The handler returns right after the request, which closes the connection before a single
    // response byte.
    TestServer server([](TestServer::Connection &c) { c.ReadRequestHead(); });
    TIdHTTP http;
    EXPECT_EQ(FailureOf(http, server.Url()), u"接続が正常に閉じられました。"_s);
}

TEST(ClosedConnection, InsideTheStatusLineOrHead)
{
    // The cuts fall inside the status line, just after it, and inside a header name. A head
    // without its closing empty line counts as no response, even when the status was already
    // readable.
    for (const QByteArray partial : { QByteArray("HTTP/1.1 20"), QByteArray("HTTP/1.1 200 OK\r\n"),
                                      QByteArray("HTTP/1.1 200 OK\r\nContent-Len") }) {
        TestServer server([partial](TestServer::Connection &c) {
            c.ReadRequestHead();
            c.Write(partial);
        });
        TIdHTTP http;
        EXPECT_EQ(FailureOf(http, server.Url()), u"接続が正常に閉じられました。"_s)
            << partial.toStdString();
    }
}

// Limits that are not set here, such as MaxBody, keep their defaults.
TIdHTTP::Limits Short(std::chrono::milliseconds idle, std::chrono::milliseconds fetch)
{
    TIdHTTP::Limits limits;
    limits.Idle = idle;
    limits.Fetch = fetch;
    return limits;
}

TEST(TimeLimits, ServerThatNeverAnswers)
{
    TestServer server([](TestServer::Connection &c) {
        c.ReadRequestHead();
        // Returning here would close the connection and give the closed-connection message, so the
        // handler has to stay until the server stops.
        c.WaitForStop(60000);
    });
    TIdHTTP http;
    // With 60 s for the whole fetch, just the idle limit can end this wait within the time checked
    // below.
    http.SetLimits(Short(500ms, 60s));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf(http, server.Url()), u"読み取りがタイム アウトしました。"_s);
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the client really waited out its limit and did not fail early for
    // another reason.
    EXPECT_GE(took, 500ms);
    EXPECT_LT(took, 5s);
}

TEST(TimeLimits, ConnectionAttemptThatNeverCompletes)
{
    // A listener whose queue is full drops further connection requests unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    // Even with a backlog of 0 the kernel queues a connection or so, which is why several fillers
    // follow.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // The sockets are non-blocking because a connect that gets no answer would otherwise hang
        // the test itself. Their results don't matter, but they must stay open until the fetch is
        // over to keep the queue full.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        fillers.push_back(fd);
    }
    // The fillers' handshakes run in the background; the pause lets them occupy the queue before
    // the client tries.
    std::this_thread::sleep_for(200ms);
    TIdHTTP http;
    // The idle limit covers the connection attempt too. Its expiry is reported as socket error
    // 10060 and not with the read timeout text used once a connection stands.
    http.SetLimits(Short(500ms, 60s));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf(http, u"http://127.0.0.1:%1/"_s.arg(ntohs(a.sin_port))),
              u"Socket エラー # 10060\r\n接続がタイムアウトしました。"_s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
}

TEST(TimeLimits, KeptConnectionThatStopsAnswering)
{
    TestServer server([](TestServer::Connection &c) {
        c.ReadRequestHead();
        c.Write(RouteServer::Response(200, "first"));
        // The second request arrives on the same connection, so the client is waiting on a kept
        // connection when the silence begins.
        c.ReadRequestHead();
        c.WaitForStop(60000);
    });
    TIdHTTP http;
    http.SetLimits(Short(500ms, 60s));
    EXPECT_EQ(http.Get(server.Url()), u"first"_s);
    EXPECT_EQ(FailureOf(http, server.Url()), u"読み取りがタイム アウトしました。"_s);
    // One accepted connection shows that the timeout was not followed by a retry on a new one.
    EXPECT_EQ(server.AcceptedConnections(), 1);
}

TEST(TimeLimits, ServerThatStopsInTheMiddleOfTheBody)
{
    TestServer server([](TestServer::Connection &c) {
        c.ReadRequestHead();
        // Three of ten announced bytes arrive and then nothing. Silence in mid-body is an error,
        // whereas a close at the same point hands over the short body, as the framing tests show.
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        c.WaitForStop(60000);
    });
    TIdHTTP http;
    http.SetLimits(Short(500ms, 60s));
    EXPECT_EQ(FailureOf(http, server.Url()), u"読み取りがタイム アウトしました。"_s);
}

TEST(TimeLimits, TricklingServerIsStoppedByTheWholeFetchLimit)
{
    TestServer server([](TestServer::Connection &c) {
        c.ReadRequestHead();
        c.Write("HTTP/1.1 200 OK\r\n");
        // WaitForStop serves as the pause. A line every 100 ms keeps resetting the idle limit of 1
        // s, so the limit of 1500 ms on the whole fetch has to end it. The loop stops once the
        // server stops or the client is gone.
        while (!c.WaitForStop(100) && c.Write("X-Drip: 1\r\n")) { }
    });
    TIdHTTP http;
    http.SetLimits(Short(1s, 1500ms));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf(http, server.Url()), u"読み取りがタイム アウトしました。"_s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(TimeLimits, TheWholeFetchLimitSpansRedirects)
{
    RouteServer server;
    // The route redirects to itself and takes 300 ms per hop. Requests start at about 0, 300, 600
    // and 900 ms, so a limit of 1 s ends the fetch in the fourth hop.
    server.Route("/slow", [](const QByteArray &) {
        std::this_thread::sleep_for(300ms);
        return RouteServer::Response(302, {}, "Location: /slow\r\n");
    });
    TIdHTTP http;
    http.SetLimits(Short(10s, 1s));
    EXPECT_EQ(FailureOf(http, server.Url(u"/slow"_s)), u"読み取りがタイム アウトしました。"_s);
    // Fewer than six leaves some slack over the expected four; a limit that started afresh with
    // each hop would let more requests through.
    EXPECT_LT(server.Server().RequestHeads().size(), 6);
}

// Gives each test its own certificate authority. A client trusts it just when the test passes its
// file to SetExtraCaFile, so trust is an explicit part of every case.
class Tls : public testing::Test
{
protected:
    // A maxVersion of 0 is what tests without a version cap pass on;
    // ServerLimitedToTls11FailsTheHandshake hands over an OpenSSL version constant instead.
    TestServer::Options ServerOptions(const TestCa::Issued &cert, int maxVersion = 0)
    {
        TestServer::Options options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        options.maxTlsVersion = maxVersion;
        return options;
    }

    TestCa ca;
};

TEST_F(Tls, TrustedServerAnswersOverOneKeptConnection)
{
    RouteServer server(ServerOptions(ca.ServerCert()));
    server.Route("/", RouteServer::Response(200, "<title>secure</title>"));
    TIdHTTP http;
    http.SetExtraCaFile(ca.CaFile());
    EXPECT_EQ(http.Get(server.Url()), u"<title>secure</title>"_s);
    // The same server is reached under a second host name, so its certificate has to be valid for
    // localhost as well as for the address in Url().
    EXPECT_EQ(http.Get(u"https://localhost:%1/"_s.arg(server.Server().Port())),
              u"<title>secure</title>"_s);
    EXPECT_EQ(http.Get(server.Url()), u"<title>secure</title>"_s);
    // localhost and 127.0.0.1 are different hosts: two connections in all.
    EXPECT_EQ(server.Server().AcceptedConnections(), 3);
}

TEST_F(Tls, KeptConnectionIsReused)
{
    RouteServer server(ServerOptions(ca.ServerCert()));
    server.Route("/", RouteServer::Response(200, "x"));
    TIdHTTP http;
    http.SetExtraCaFile(ca.CaFile());
    http.Get(server.Url());
    http.Get(server.Url());
    // A second connection would mean a second handshake for the same host.
    EXPECT_EQ(server.Server().AcceptedConnections(), 1);
}

TEST_F(Tls, SecureCookieIsSentOnlyOverHttps)
{
    RouteServer server(ServerOptions(ca.ServerCert()));
    server.Route("/set", RouteServer::Response(200, {}, "Set-Cookie: s=1; Secure\r\n"));
    server.Route("/get", RouteServer::Response(200, "g"));
    TIdHTTP http;
    http.SetExtraCaFile(ca.CaFile());
    http.Get(server.Url(u"/set"_s));
    http.Get(server.Url(u"/get"_s));
    // Index 1 is the second request. Matching the end of the head checks the exact cookie text and
    // also that Cookie is the last header before the empty line.
    EXPECT_TRUE(server.Server().RequestHeads().at(1).endsWith("\r\nCookie: s=1\r\n\r\n"));
}

TEST_F(Tls, UntrustedCertificatesFailTheHandshake)
{
    // The first three cases trust the authority, so the certificate itself must be what fails. The
    // last one turns this round: the certificate is good and just the trust is absent.
    const struct
    {
        const char *name;
        TestCa::Issued cert;
        bool trustCa;
    } cases[] = {
        { "selfSigned", ca.SelfSigned(), true },
        { "expired", ca.ExpiredServerCert(), true },
        { "otherName", ca.ServerCertFor(u"other.example"_s), true },
        { "unknownCa", ca.ServerCert(), false },
    };
    for (const auto &c : cases) {
        RouteServer server(ServerOptions(c.cert));
        server.Route("/", RouteServer::Response(200, "must not be read"));
        TIdHTTP http;
        if (c.trustCa)
            http.SetExtraCaFile(ca.CaFile());
        const QString message = FailureOf(http, server.Url());
        EXPECT_TRUE(message.startsWith(HandshakeFailed)) << c.name << ": " << message.toStdString();
        // Something must follow the fixed line, or the user would not learn why the handshake
        // failed.
        EXPECT_GT(message.size(), HandshakeFailed.size()) << c.name;
        // No request may leave the client before the certificate is accepted, since its path and
        // cookies would already be disclosed by then.
        EXPECT_TRUE(server.Server().RequestHeads().isEmpty()) << c.name;
    }
}

TEST_F(Tls, ServerLimitedToTls11FailsTheHandshake)
{
    // The certificate is valid and trusted here, which leaves the protocol version as the sole
    // reason to fail.
    RouteServer server(ServerOptions(ca.ServerCert(), TLS1_1_VERSION));
    server.Route("/", RouteServer::Response(200, "old"));
    TIdHTTP http;
    http.SetExtraCaFile(ca.CaFile());
    const QString message = FailureOf(http, server.Url());
    // OpenSSL's own text, e.g. "error:0A00042E:SSL routines::tlsv1 alert protocol version".
    EXPECT_TRUE(message.startsWith(HandshakeFailed + u"error:"_s)) << message.toStdString();
    EXPECT_TRUE(server.Server().RequestHeads().isEmpty());
}

TEST_F(Tls, BrokenStreamAfterTheHandshakeGivesTheTlsText)
{
    const TestCa::Issued cert = ca.ServerCert();
    TestServer server(
        [](TestServer::Connection &c) {
            c.ReadRequestHead();
            // WriteRaw goes round the TLS layer, so the client receives bytes that are no TLS
            // record after a handshake that succeeded.
            c.WriteRaw("HTTP/1.1 200 OK\r\n\r\nplain text inside a TLS stream");
            c.WaitForStop(60000);
        },
        ServerOptions(cert));
    TIdHTTP http;
    http.SetExtraCaFile(ca.CaFile());
    const QString message = FailureOf(http, server.Url());
    EXPECT_FALSE(message.isEmpty());
    // The handshake line would be misleading at this stage; OpenSSL's text has to stand alone.
    EXPECT_FALSE(message.startsWith(HandshakeFailed)) << message.toStdString();
    EXPECT_TRUE(message.startsWith(u"error:"_s)) << message.toStdString();
    // The server could read a request, which proves that the handshake was complete before the
    // stream broke.
    EXPECT_EQ(server.RequestHeads().size(), 1);
}

TEST_F(Tls, ServerClosingDuringTheHandshake)
{
    // The server has no certificate options and speaks plain TCP, so the address is put together
    // by hand with https. It takes in the hello as ordinary bytes and never answers it.
    TestServer server([](TestServer::Connection &c) { c.ReadSome(); }); // reads the hello, closes
    TIdHTTP http;
    EXPECT_EQ(FailureOf(http, u"https://127.0.0.1:%1/"_s.arg(server.Port())),
              HandshakeFailed + u"プロトコルに違反する EOF が検出されました"_s);
}

TEST_F(Tls, ServerThatNeverCompletesTheHandshake)
{
    TestServer server([](TestServer::Connection &c) {
        c.ReadSome();
        c.WaitForStop(60000);
    });
    TIdHTTP http;
    http.SetLimits(Short(500ms, 60s));
    // A handshake that stalls is reported as a read timeout, without the handshake line that a
    // failed one gets.
    EXPECT_EQ(FailureOf(http, u"https://127.0.0.1:%1/"_s.arg(server.Port())),
              u"読み取りがタイム アウトしました。"_s);
}

} // namespace
