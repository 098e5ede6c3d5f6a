// Where a fetch may connect: through the proxy of the environment when the web view would use
// it, directly otherwise, and never to a port of a mail, shell or file service.
#include "platform/net/HttpErrors.h"
#include "platform/net/TIdHTTP.h"
#include "support/FailureOf.h"
#include "support/RouteServer.h"
#include "support/TestCa.h"
#include "support/TestProxy.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Checks which way TIdHTTP takes to a server by setting proxy variables, fetching, and asking both
// the proxy and the origin what they saw. ProxyEnvironment isolates each test from the variables
// of the machine, and is set up before the client that should follow it. HTTP proxies, CONNECT
// tunnels, proxy logins and a small SOCKS5 server are covered first, then a table of variable
// combinations, and last the ports that must be refused on every route. Different page titles and
// error texts reveal which route was taken.
const QByteArray FixedHeaders
    = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
      "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

// The proxy variables of the process for one test: the given ones set, every other unset; the
// old values come back at the end.
class ProxyEnvironment
{
public:
    // Clears every listed name before setting the given ones, so a proxy configured on the machine
    // cannot alter a result. A name passed in values must also be in the list below, because the
    // destructor restores just the names saved there.
    explicit ProxyEnvironment(const std::map<std::string, QByteArray> &values)
    {
        for (const char *name :
             { "all_proxy", "ALL_PROXY", "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
               "ftp_proxy", "FTP_PROXY", "no_proxy", "NO_PROXY", "SOCKS_SERVER", "socks_server",
               "SOCKS_VERSION", "socks_version", "auto_proxy", "AUTO_PROXY" }) {
            // The value is copied into saved_ before unsetenv, since the pointer from getenv need
            // not stay valid after the variable is removed.
            if (const char *old = std::getenv(name))
                saved_[name] = old;
            else
                saved_[name] = std::nullopt;
            unsetenv(name);
        }
        for (const auto &[name, value] : values)
            setenv(name.c_str(), value.constData(), 1);
    }
    ~ProxyEnvironment()
    {
        for (const auto &[name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    // nullopt marks a variable that was not set, which differs from one set to an empty value and
    // is removed again at the end.
    std::map<std::string, std::optional<std::string>> saved_;
};

// Gives the same page for any request; its title tells the tests that the answer came from the
// proxy and not from an origin.
QByteArray AnswerViaProxy(const QByteArray &)
{
    return RouteServer::Response(200, "<title>via proxy</title>");
}

TEST(Proxy, PlainRequestNamesTheWholeAddressToTheProxy)
{
    TestProxy proxy;
    proxy.SetResponder(AnswerViaProxy);
    const ProxyEnvironment environment({ { "http_proxy", "http://" + proxy.HostAndPort() } });
    TIdHTTP http;
    EXPECT_EQ(http.Get(u"http://user:pw@Example.test/a/b?q=1#part"_s),
              u"<title>via proxy</title>"_s);
    EXPECT_EQ(http.Get(u"http://example.test:8080/"_s), u"<title>via proxy</title>"_s);
    const QList<QByteArray> heads = proxy.Server().RequestHeads();
    ASSERT_EQ(heads.size(), 2);
    // User information and fragment are gone and the host keeps its spelling. The default port is
    // left out, whereas 8080 in the next head appears in both the address and the Host line.
    EXPECT_EQ(heads.at(0),
              "GET http://Example.test/a/b?q=1 HTTP/1.1\r\nHost: Example.test\r\n" + FixedHeaders
                  + "\r\n");
    EXPECT_EQ(heads.at(1),
              "GET http://example.test:8080/ HTTP/1.1\r\nHost: example.test:8080\r\n" + FixedHeaders
                  + "\r\n");
}

// An https origin behind a proxy, with a certificate for example.test from a test authority that
// the client is told to accept.
class ProxyTunnel : public testing::Test
{
protected:
    ProxyTunnel()
    {
        const TestCa::Issued cert = ca_.ServerCertFor(u"example.test"_s);
        TestServer::Options options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        origin_ = std::make_unique<RouteServer>(options);
        origin_->Route("/secure", RouteServer::Response(200, "<title>tunnelled</title>"));
        // The client asks for example.test:443, but the origin listens on some free port, so the
        // proxy is told where tunnels really end.
        proxy_.SetTunnelPort(origin_->Server().Port());
        http_.SetExtraCaFile(ca_.CaFile());
    }

    TestCa ca_;
    std::unique_ptr<RouteServer> origin_;
    TestProxy proxy_;
    // Must follow proxy_, whose port it reads, and precede http_, so that the variable is set
    // before the client exists. The value has no scheme, just host and port.
    ProxyEnvironment environment_ { { { "HTTPS_PROXY", proxy_.HostAndPort() } } };
    TIdHTTP http_;
};

TEST_F(ProxyTunnel, HttpsGoesThroughConnectAndKeepsTheTunnel)
{
    EXPECT_EQ(http_.Get(u"https://example.test/secure"_s), u"<title>tunnelled</title>"_s);
    EXPECT_EQ(http_.Get(u"https://example.test/secure"_s), u"<title>tunnelled</title>"_s);
    const QList<QByteArray> proxyHeads = proxy_.Server().RequestHeads();
    ASSERT_EQ(proxyHeads.size(), 1);
    // The proxy learns the host and port, nothing of the request inside the tunnel.
    EXPECT_EQ(proxyHeads.at(0),
              "CONNECT example.test:443 HTTP/1.1\r\nHost: example.test:443\r\n"
              "Proxy-Connection: Keep-Alive\r\n\r\n");
    const QList<QByteArray> originHeads = origin_->Server().RequestHeads();
    ASSERT_EQ(originHeads.size(), 2);
    // Inside the tunnel the origin gets a plain path, as on a direct connection. This is the
    // second request, so the form also holds on the reused tunnel.
    EXPECT_EQ(originHeads.at(1),
              "GET /secure HTTP/1.1\r\nHost: example.test\r\n" + FixedHeaders + "\r\n");
    EXPECT_EQ(proxy_.Server().AcceptedConnections(), 1);
}

// The proxy's status line becomes the error text unchanged. The origin must stay without requests,
// so a refused tunnel may not lead to a direct attempt.
TEST_F(ProxyTunnel, RefusalShowsTheProxysStatusLine)
{
    for (const QByteArray status : { QByteArray("HTTP/1.1 403 Forbidden"),
                                     QByteArray("HTTP/1.1 407 Proxy Authentication Required") }) {
        proxy_.SetConnectAnswer(status + "\r\nContent-Length: 0\r\n\r\n");
        EXPECT_EQ(FailureOf(http_, u"https://example.test/secure"_s), QString::fromLatin1(status));
    }
    EXPECT_TRUE(origin_->Server().RequestHeads().isEmpty());
}

// Without a status line to show, the fetch reports the closed connection instead.
TEST_F(ProxyTunnel, ProxyClosingBeforeItAnswers)
{
    proxy_.SetConnectAnswer("");
    EXPECT_EQ(FailureOf(http_, u"https://example.test/secure"_s),
              u"接続が正常に閉じられました。"_s);
}

// ---- A proxy that asks for a password ----------------------------------------------------------

bool SaysProxyAuthorization(const QByteArray &head)
{
    // Lower-casing makes the spelling of the header name irrelevant, and the leading newline ties
    // the match to the start of a header line, so the same words within the request line do not
    // count.
    return head.toLower().contains("\nproxy-authorization:");
}

// The credentials of the proxy's address in the environment, percent-decoded, reach the proxy
// on both routes through it: a plain request, and the CONNECT of an https tunnel. The origin
// at the tunnel's end never sees them.
class ProxyLogin : public testing::Test
{
protected:
    // The same tunnel setup as ProxyTunnel, but the proxy also answers plain requests and demands
    // a login. User "us:er@x" and password "p@ss%" contain characters that have to be escaped in
    // an address, so a client that forgets to decode them is refused.
    ProxyLogin()
    {
        const TestCa::Issued cert = ca_.ServerCertFor(u"example.test"_s);
        TestServer::Options options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        origin_ = std::make_unique<RouteServer>(options);
        origin_->Route("/secure", RouteServer::Response(200, "<title>tunnelled</title>"));
        proxy_.SetTunnelPort(origin_->Server().Port());
        proxy_.SetResponder(AnswerViaProxy);
        proxy_.RequireCredentials("us:er@x:p@ss%");
    }

    // Takes user information that is already percent-encoded, and creates the environment before
    // the client. Each test must call this first, since http_ is empty until then.
    void UseProxy(const QByteArray &userInformation)
    {
        const QByteArray url = "http://" + userInformation + '@' + proxy_.HostAndPort();
        environment_.emplace(
            std::map<std::string, QByteArray> { { "http_proxy", url }, { "https_proxy", url } });
        http_.emplace();
        http_->SetExtraCaFile(ca_.CaFile());
    }

    TestCa ca_;
    std::unique_ptr<RouteServer> origin_;
    TestProxy proxy_;
    // Optional because the credentials differ per test; being declared after proxy_, it and http_
    // are destroyed before the proxy goes away.
    std::optional<ProxyEnvironment> environment_;
    std::optional<TIdHTTP> http_;
};

TEST_F(ProxyLogin, BothRoutesSendTheDecodedCredentialsToTheProxyAlone)
{
    // The one bare colon separates name from password: us%3Aer%40x decodes to us:er@x, and
    // p%40ss%25 to p@ss%.
    UseProxy("us%3Aer%40x:p%40ss%25");
    EXPECT_EQ(http_->Get(u"http://example.test/page"_s), u"<title>via proxy</title>"_s);
    EXPECT_EQ(http_->Get(u"https://example.test/secure"_s), u"<title>tunnelled</title>"_s);
    const QList<QByteArray> proxyHeads = proxy_.Server().RequestHeads();
    // One head per fetch shows that the credentials go out with the first request, not after a 407
    // and a retry.
    ASSERT_EQ(proxyHeads.size(), 2);
    EXPECT_TRUE(proxyHeads.at(0).startsWith("GET http://example.test/page HTTP/1.1\r\n"));
    EXPECT_TRUE(proxyHeads.at(1).startsWith("CONNECT example.test:443 HTTP/1.1\r\n"));
    const QList<QByteArray> originHeads = origin_->Server().RequestHeads();
    ASSERT_EQ(originHeads.size(), 1);
    // Comparing the entire head rules out any additional header, including the proxy's
    // credentials.
    EXPECT_EQ(originHeads.at(0),
              "GET /secure HTTP/1.1\r\nHost: example.test\r\n" + FixedHeaders + "\r\n");
}

// Credentials the proxy refuses: its 407 is shown like any other failure status, on both
// routes, and nothing of them shows in it.
TEST_F(ProxyLogin, RefusedCredentialsShowTheProxysStatusLine)
{
    UseProxy("us%3Aer%40x:wrong");
    const QString refused = u"HTTP/1.1 407 Proxy Authentication Required"_s;
    EXPECT_EQ(FailureOf(*http_, u"http://example.test/page"_s), refused);
    EXPECT_EQ(FailureOf(*http_, u"https://example.test/secure"_s), refused);
    EXPECT_TRUE(origin_->Server().RequestHeads().isEmpty());
    // Every request must have carried a login, so the 407 came from wrong credentials and not from
    // missing ones.
    for (const QByteArray &head : proxy_.Server().RequestHeads())
        EXPECT_TRUE(SaysProxyAuthorization(head)) << head.constData();
}

// A request the environment sends past the proxy (loopback, or named in no_proxy), and a
// redirect that leaves the proxy's route, carry no credentials to the server.
TEST(ProxyLoginBypassed, DirectRequestsCarryNoCredentials)
{
    RouteServer origin;
    origin.Route("/page", RouteServer::Response(200, "<title>direct</title>"));
    TestProxy proxy;
    // The proxy sends whatever it is asked for to the loopback origin. Following that redirect
    // leaves the proxy, because loopback addresses go direct. The lambda refers to origin, which
    // is declared earlier and so outlives the proxy.
    proxy.SetResponder([&origin](const QByteArray &) {
        return RouteServer::Response(302, {},
                                     "Location: " + origin.Url("/page").toLatin1() + "\r\n");
    });
    const ProxyEnvironment environment(
        { { "http_proxy", "http://user:secret@" + proxy.HostAndPort() } });
    TIdHTTP http;
    EXPECT_EQ(http.Get(origin.Url("/page")), u"<title>direct</title>"_s);
    EXPECT_EQ(http.Get(u"http://example.test/away"_s), u"<title>direct</title>"_s);
    // The first fetch bypassed the proxy; the second asked it once and then went to the origin
    // directly, which makes one head here and two at the origin.
    ASSERT_EQ(proxy.Server().RequestHeads().size(), 1);
    EXPECT_TRUE(SaysProxyAuthorization(proxy.Server().RequestHeads().at(0)));
    const QList<QByteArray> originHeads = origin.Server().RequestHeads();
    ASSERT_EQ(originHeads.size(), 2);
    for (const QByteArray &head : originHeads)
        EXPECT_FALSE(SaysProxyAuthorization(head)) << head.constData();
}

TEST(Proxy, ProxyThatDoesNotListen)
{
    QByteArray address;
    {
        // Creating and destroying a proxy yields a port on which nothing listens any more.
        TestProxy gone;
        address = gone.HostAndPort();
    }
    const ProxyEnvironment environment({ { "http_proxy", address } });
    TIdHTTP http;
    // A direct attempt at example.test would report an unknown host instead, so this text shows
    // that the client tried the proxy and did not fall back.
    EXPECT_EQ(FailureOf(http, u"http://example.test/"_s),
              u"Socket エラー # 10061\r\n接続が拒否されました。"_s);
}

// A SOCKS5 server without authentication that keeps the host and port each client asks for
// and tunnels every connection to one loopback port.
class Socks5Server
{
public:
    // The handler captures this and runs on the server's thread; server_ is the last member, so
    // the mutex and the list exist before it can be called.
    explicit Socks5Server(quint16 backendPort)
        : server_([this, backendPort](TestServer::Connection &c) { Serve(c, backendPort); })
    {
    }
    QByteArray HostAndPort() const { return "127.0.0.1:" + QByteArray::number(server_.Port()); }
    QList<QByteArray> Requested() const
    {
        // Returns a copy made under the lock, because Serve may append from another thread at the
        // same time.
        std::lock_guard lock(mutex_);
        return requested_;
    }

private:
    // Plays the server's side of the handshake in order: greeting, choice of method, request,
    // reply, then relaying. A greeting of another version or a command other than 1 ends the
    // connection without a reply.
    void Serve(TestServer::Connection &c, quint16 backendPort)
    {
        const QByteArray hello = c.Read(2);
        if (hello.size() != 2 || hello.at(0) != 5)
            return;
        // Even though the offered methods are ignored, they must be taken off the stream, or the
        // next read would mistake them for the request.
        c.Read(quint8(hello.at(1))); // the client's methods: "none" is taken
        // The length is passed explicitly because the data contains a zero byte, at which a plain
        // string would end.
        c.Write(QByteArray("\x05\x00", 2));
        const QByteArray request = c.Read(4); // version, command, reserved, address type
        if (request.size() != 4 || request.at(1) != 1)
            return;
        QByteArray host;
        // A host name comes with a length byte in front: example.test arrives as 12 followed by
        // its 12 characters.
        if (request.at(3) == 3)
            host = c.Read(quint8(c.Read(1).at(0)));
        else
            host = "address of " + QByteArray::number(request.at(3) == 1 ? 4 : 16) + " bytes "
                + c.Read(request.at(3) == 1 ? 4 : 16).toHex();
        const QByteArray port = c.Read(2);
        {
            std::lock_guard lock(mutex_);
            // The port arrives high byte first: 0 and 80 give 0 * 256 + 80 = 80. The quint8 casts
            // matter where char is signed; the low byte of 443 is 187 and would otherwise count as
            // -69.
            requested_.append(host + ':'
                              + QByteArray::number(quint8(port.at(0)) * 256 + quint8(port.at(1))));
        }
        c.Write(QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
        // The connection goes to the loopback backend whatever host was requested, so example.test
        // never has to resolve.
        const int backend = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(backendPort);
        if (::connect(backend, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            c.Relay(backend);
        ::close(backend);
    }

    mutable std::mutex mutex_;
    QList<QByteArray> requested_;
    TestServer server_; // last: stops first
};

TEST(Proxy, SocksServerGetsTheHostName)
{
    RouteServer origin;
    origin.Route("/page", RouteServer::Response(200, "<title>socks</title>"));
    Socks5Server socks(origin.Server().Port());
    const ProxyEnvironment environment({ { "SOCKS_SERVER", socks.HostAndPort() } });
    TIdHTTP http;
    EXPECT_EQ(http.Get(u"http://example.test/page"_s), u"<title>socks</title>"_s);
    // The name itself reaches the SOCKS server, so the client leaves resolving to it.
    EXPECT_EQ(socks.Requested(), QList<QByteArray> { "example.test:80" });
    ASSERT_EQ(origin.Server().RequestHeads().size(), 1);
    // Unlike an HTTP proxy, a SOCKS server is invisible to the request: the origin gets a path,
    // not the whole address.
    EXPECT_EQ(origin.Server().RequestHeads().at(0),
              "GET /page HTTP/1.1\r\nHost: example.test\r\n" + FixedHeaders + "\r\n");
}

// One set of variables, an address, and whether the fetch must pass through the proxy.
struct RouteCase
{
    const char *what;
    std::map<std::string, QByteArray> environment; // "PROXY" stands for the test proxy
    const char *address; // "LOCAL" stands for the loopback server's origin
    bool viaProxy;
};

void PrintTo(const RouteCase &c, std::ostream *out)
{
    *out << c.what;
}

class ProxyRoute : public testing::TestWithParam<RouteCase>
{
};

// Through the proxy, the proxy's answer comes back; directly, the loopback server's, or for
// example.test (which no resolver here knows) "host not found". Either way the other side
// sees nothing.
TEST_P(ProxyRoute, FollowsTheViewsRoute)
{
    const RouteCase &c = GetParam();
    TestProxy proxy;
    proxy.SetResponder(AnswerViaProxy);
    RouteServer local;
    local.Route("/", RouteServer::Response(200, "<title>direct</title>"));
    // Url() ends in a slash, which is cut off because the addresses in the table bring their own:
    // "LOCAL/" must not end in two.
    const QString localOrigin = local.Url().chopped(1);
    std::map<std::string, QByteArray> variables = c.environment;
    for (auto &[name, value] : variables)
        value.replace("PROXY", proxy.HostAndPort());
    const ProxyEnvironment environment(variables);
    TIdHTTP http;
    const QString address = QString::fromLatin1(c.address).replace(u"LOCAL"_s, localOrigin);
    // Turns an error into its message, so that a page and a failure can be compared in the same
    // way below.
    const QString result = [&] {
        try {
            return http.Get(address);
        } catch (const Exception &e) {
            return e.Message();
        }
    }();
    if (c.viaProxy) {
        EXPECT_EQ(result, u"<title>via proxy</title>"_s);
        EXPECT_EQ(local.Server().AcceptedConnections(), 0);
    } else {
        // Going direct means the page for the loopback server, but a failed lookup for the
        // example.test hosts; that failure is the expected proof that the proxy was left out.
        EXPECT_EQ(result,
                  address.startsWith(localOrigin)
                      ? u"<title>direct</title>"_s
                      : u"Socket エラー # 11001\r\nホストが見つかりません。"_s);
        EXPECT_EQ(proxy.Server().AcceptedConnections(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environment, ProxyRoute,
    testing::Values(
        RouteCase { "no variables", {}, "http://example.test/", false },
        RouteCase { "http_proxy", { { "http_proxy", "PROXY" } }, "http://example.test/", true },
        RouteCase {
            "HTTP_PROXY", { { "HTTP_PROXY", "http://PROXY/" } }, "http://example.test/", true },
        RouteCase { "all_proxy", { { "all_proxy", "PROXY" } }, "http://example.test/", true },
        RouteCase { "https_proxy leaves http direct",
                    { { "https_proxy", "PROXY" } },
                    "http://example.test/",
                    false },
        RouteCase { "no_proxy",
                    { { "http_proxy", "PROXY" }, { "no_proxy", "other.test,example.test" } },
                    "http://example.test/",
                    false },
        RouteCase { "NO_PROXY by suffix",
                    { { "all_proxy", "PROXY" }, { "NO_PROXY", ".test" } },
                    "http://www.example.test/",
                    false },
        RouteCase { "loopback stays direct", { { "all_proxy", "PROXY" } }, "LOCAL/", false },
        RouteCase { "<-loopback> sends loopback to the proxy",
                    { { "all_proxy", "PROXY" }, { "no_proxy", "<-loopback>" } },
                    "LOCAL/",
                    true }));

// A port on which a listener stands, ready to be reached. Empty when the port is taken (or,
// below 1024, when the test does not run as root).
std::unique_ptr<TestServer> ListenerOn(quint16 port)
{
    TestServer::Options options;
    options.port = port;
    // A port that cannot be bound makes the constructor throw; returning nullptr lets the caller
    // skip the test instead of failing it.
    try {
        return std::make_unique<TestServer>(
            [](TestServer::Connection &c) {
                c.ReadRequestHead();
                c.Write(RouteServer::Response(200, "<title>reached</title>"));
            },
            options);
    } catch (const std::runtime_error &) {
        return nullptr;
    }
}

// Differs from the text for a proxy that does not listen, so a port refused by the client is not
// confused with a connection refused by the other side.
const QString Refused = u"Socket エラー # 10013\r\nアクセスが拒否されました。"_s;

class RefusedPort : public testing::TestWithParam<int>
{
};

TEST_P(RefusedPort, TypedRedirectedOrProxiedNeverConnects)
{
    // With a real listener on the port, a client that did connect would receive a page and be
    // counted; without one, the attempt would fail anyway and prove less.
    const std::unique_ptr<TestServer> listener = ListenerOn(quint16(GetParam()));
    if (!listener)
        GTEST_SKIP() << "port " << GetParam() << " cannot be listened on here";
    const QString target = u"http://127.0.0.1:%1/"_s.arg(GetParam());
    RouteServer redirecting;
    redirecting.Route("/mail",
                      RouteServer::Response(302, {}, "Location: " + target.toLatin1() + "\r\n"));
    redirecting.Route(
        "/tls",
        RouteServer::Response(
            302, {}, "Location: https://127.0.0.1:" + QByteArray::number(GetParam()) + "/\r\n"));
    TIdHTTP http;
    EXPECT_EQ(FailureOf(http, target), Refused);
    EXPECT_EQ(FailureOf(http, redirecting.Url(u"/mail"_s)), Refused);
    EXPECT_EQ(FailureOf(http, redirecting.Url(u"/tls"_s)), Refused);
    // Both redirects were really fetched, so the refusal applied to their targets and not to the
    // redirecting server.
    EXPECT_EQ(redirecting.Server().RequestHeads().size(), 2);
    {
        // The host is not a loopback name, so this fetch would go to the proxy. The port must be
        // refused before the proxy is contacted, hence its count of zero.
        TestProxy proxy;
        proxy.SetResponder(AnswerViaProxy);
        const ProxyEnvironment environment({ { "all_proxy", proxy.HostAndPort() } });
        TIdHTTP proxied;
        EXPECT_EQ(FailureOf(proxied, u"http://mail.example.test:%1/"_s.arg(GetParam())), Refused);
        EXPECT_EQ(proxy.Server().AcceptedConnections(), 0);
    }
    EXPECT_EQ(listener->AcceptedConnections(), 0);
}

// SMTP and SSH need root to listen on; the others any user.
INSTANTIATE_TEST_SUITE_P(Ports, RefusedPort, testing::Values(25, 22, 587, 6000, 6667, 10080));

// 10081 lies directly after the refused 10080, which shows that the latter is matched by itself
// and not as the start of a range.
TEST(RefusedPort, NeighbouringPortsStillWork)
{
    const std::unique_ptr<TestServer> listener = ListenerOn(10081);
    if (!listener)
        GTEST_SKIP() << "port 10081 cannot be listened on here";
    TIdHTTP http;
    EXPECT_EQ(http.Get(u"http://127.0.0.1:10081/"_s), u"<title>reached</title>"_s);
}

} // namespace
