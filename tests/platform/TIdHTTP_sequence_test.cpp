// The program keeps one client for its whole life: every outcome must be the one a fresh client
// gives for the same address, except where history counts by rule (cookies, the kept
// connection), which the model below predicts. Every kind of failure is followed by every other
// kind, then long random runs mix them.
#include "platform/net/HttpErrors.h"
#include "platform/net/TIdHTTP.h"
#include "support/RouteServer.h"
#include "support/TestCa.h"

#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace std::chrono_literals;

const QString HandshakeFailed = u"SSL で接続する際にエラーが発生しました。\r\n"_s;

struct Outcome
{
    bool failed = false;
    QString text; // the result, or the error's message

    bool operator==(const Outcome &) const = default;
};

std::string Describe(const Outcome &o)
{
    QString text = o.text;
    text.replace(u"\r\n"_s, u"\\r\\n"_s);
    return (o.failed ? "error \"" : "result \"") + text.toStdString() + '"';
}

// The kind of step, by what it leaves behind in the model.
enum class Kind {
    Plain, // leaves nothing a later step can see
    Counter, // answers how many requests its connection has carried
    CookieSet,
    CookieEcho, // answers the Cookie header it received
    NoConnection, // refused before any connection is touched
};

struct Family
{
    const char *name;
    QString address;
    Kind kind = Kind::Plain;
    bool shortIdle = false; // the time-out family waits only briefly
    // Checks the outcome on a fresh client, so the reference itself is known good.
    std::function<void(const Outcome &)> expectFresh;
};

auto FailsWith(const QString &message)
{
    return [message](const Outcome &o) {
        EXPECT_TRUE(o.failed);
        EXPECT_EQ(o.text, message);
    };
}

auto Gives(const QString &result)
{
    return [result](const Outcome &o) {
        EXPECT_FALSE(o.failed) << o.text.toStdString();
        EXPECT_EQ(o.text, result);
    };
}

auto HandshakeFailsWithTlsText()
{
    return [](const Outcome &o) {
        EXPECT_TRUE(o.failed);
        EXPECT_TRUE(o.text.startsWith(HandshakeFailed)) << o.text.toStdString();
        EXPECT_GT(o.text.size(), HandshakeFailed.size());
    };
}

// A TLS failure after the handshake gives the TLS library's own text alone.
void TlsTextAfterTheHandshake(const Outcome &o)
{
    EXPECT_TRUE(o.failed);
    EXPECT_TRUE(o.text.startsWith(u"error:"_s)) << o.text.toStdString();
}

// Answers every request on a connection with the same raw bytes, until the client closes it.
TestServer::Handler Repeating(const QByteArray &raw)
{
    return [raw](TestServer::Connection &c) {
        while (!c.ReadRequestHead().isEmpty()) {
            if (!c.Write(raw))
                return;
        }
    };
}

// One request, one raw answer; then the connection waits for the client to close it.
TestServer::Handler Once(const QByteArray &raw)
{
    return [raw](TestServer::Connection &c) {
        if (c.ReadRequestHead().isEmpty())
            return;
        c.Write(raw);
        while (!c.ReadSome().isEmpty()) { }
    };
}

// The servers every family talks to; they live for the whole suite.
class World
{
public:
    World()
    {
        // A bound socket that never listens: connections to its port are refused, and no other
        // server can take the port meanwhile.
        refusing_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(refusing_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t length = sizeof a;
        ::getsockname(refusing_, reinterpret_cast<sockaddr *>(&a), &length);
        const QString refused = u"http://127.0.0.1:%1/"_s.arg(ntohs(a.sin_port));

        auto plain = [this](TestServer::Handler handler) {
            servers_.push_back(std::make_unique<TestServer>(std::move(handler)));
            return servers_.back().get();
        };
        auto tls = [this](const TestCa::Issued &cert, int maxVersion = 0) {
            TestServer::Options options;
            options.certFile = cert.certFile;
            options.keyFile = cert.keyFile;
            options.maxTlsVersion = maxVersion;
            servers_.push_back(std::make_unique<TestServer>(
                Repeating(RouteServer::Response(200, "<title>secure</title>")), options));
            return servers_.back().get();
        };

        TestServer *reset = plain([](TestServer::Connection &c) {
            c.ReadRequestHead();
            c.Reset();
        });
        TestServer *closed = plain([](TestServer::Connection &c) { c.ReadRequestHead(); });
        TestServer *silent = plain([](TestServer::Connection &c) {
            c.ReadRequestHead();
            while (!c.ReadSome().isEmpty()) { } // until the client gives up and closes
        });
        TestServer *untrusted = tls(ca_.SelfSigned());
        TestServer *wrongName = tls(ca_.ServerCertFor(u"other.example"_s));
        TestServer *oldTls = tls(ca_.ServerCert(), TLS1_1_VERSION);
        TestServer *goodTls = tls(ca_.ServerCert());
        TestServer *closesHandshake = plain([](TestServer::Connection &c) { c.ReadSome(); });
        {
            const TestCa::Issued cert = ca_.ServerCert();
            TestServer::Options options;
            options.certFile = cert.certFile;
            options.keyFile = cert.keyFile;
            servers_.push_back(std::make_unique<TestServer>(
                [](TestServer::Connection &c) {
                    c.ReadRequestHead();
                    c.WriteRaw("HTTP/1.1 200 OK\r\n\r\nplain text inside a TLS stream");
                    while (!c.ReadSome().isEmpty()) { }
                },
                options));
        }
        TestServer *brokenTls = servers_.back().get();
        TestServer *unreadable = plain(Once("HTTP/1.1 abc Bad Code\r\nContent-Length: 0\r\n\r\n"));
        TestServer *noStatus = plain(Once("garbage line\r\n\r\n<title>x</title>"));
        TestServer *longLine = plain(Once("HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(20000, 'a')
                                          + "\r\nContent-Length: 2\r\n\r\nok"));
        TestServer *counter = plain([](TestServer::Connection &c) {
            for (int n = 1; !c.ReadRequestHead().isEmpty(); ++n) {
                if (!c.Write(RouteServer::Response(200, "n=" + QByteArray::number(n))))
                    return;
            }
        });

        routes_.Route("/404", RouteServer::Response(404, "<title>missing</title>"));
        routes_.Route("/500", RouteServer::Response(500, "<title>broken</title>"));
        routes_.Route("/loop", RouteServer::Response(301, {}, "Location: /loop\r\n"));
        routes_.Route("/page", RouteServer::Response(200, "<title>plain</title>"));
        cookies_.Route("/set", RouteServer::Response(200, "set", "Set-Cookie: c=1\r\n"));
        cookies_.Route("/echo", [](const QByteArray &head) {
            QByteArray value;
            for (const QByteArray &line : head.split('\n')) {
                if (line.startsWith("Cookie: "))
                    value = line.mid(8).trimmed();
            }
            return RouteServer::Response(200, value);
        });

        families_ = {
            { "refused", refused, Kind::Plain, false,
              FailsWith(u"Socket エラー # 10061\r\n接続が拒否されました。"_s) },
            { "reset", reset->Url(), Kind::Plain, false,
              FailsWith(u"Socket エラー # 10054\r\nピアにより接続がリセットされました。"_s) },
            { "closedBeforeStatus", closed->Url(), Kind::Plain, false,
              FailsWith(u"接続が正常に閉じられました。"_s) },
            { "timeOut", silent->Url(), Kind::Plain, true,
              FailsWith(u"読み取りがタイム アウトしました。"_s) },
            { "untrustedCertificate", untrusted->Url(), Kind::Plain, false,
              HandshakeFailsWithTlsText() },
            { "wrongName", wrongName->Url(), Kind::Plain, false, HandshakeFailsWithTlsText() },
            { "tls11Only", oldTls->Url(), Kind::Plain, false, HandshakeFailsWithTlsText() },
            { "closeDuringHandshake", u"https://127.0.0.1:%1/"_s.arg(closesHandshake->Port()),
              Kind::Plain, false,
              FailsWith(HandshakeFailed + u"プロトコルに違反する EOF が検出されました"_s) },
            { "brokenTlsStream", brokenTls->Url(), Kind::Plain, false, TlsTextAfterTheHandshake },
            { "notFound", routes_.Url(u"/404"_s), Kind::Plain, false,
              FailsWith(u"HTTP/1.1 404 Not Found"_s) },
            { "serverError", routes_.Url(u"/500"_s), Kind::Plain, false,
              FailsWith(u"HTTP/1.1 500 Internal Server Error"_s) },
            { "unreadableStatusCode", unreadable->Url(), Kind::Plain, false,
              FailsWith(u"接続が正常に閉じられました。"_s) }, // libcurl hides the line
            { "noStatusLine", noStatus->Url(), Kind::Plain, false, FailsWith(u"garbage line"_s) },
            { "lineTooLong", longLine->Url(), Kind::Plain, false,
              FailsWith(u"行の最大サイズを超えています。"_s) },
            { "fifteenthRedirect", routes_.Url(u"/loop"_s), Kind::Plain, false, Gives({}) },
            { "unknownHost", u"http://no-such-host.invalid/"_s, Kind::Plain, false,
              FailsWith(u"Socket エラー # 11001\r\nホストが見つかりません。"_s) },
            { "unknownProtocol", u"xhttp://127.0.0.1/"_s, Kind::NoConnection, false,
              FailsWith(u"プロトコルが不明です"_s) },
            { "success", routes_.Url(u"/page"_s), Kind::Plain, false,
              Gives(u"<title>plain</title>"_s) },
            { "tlsSuccess", goodTls->Url(), Kind::Plain, false, Gives(u"<title>secure</title>"_s) },
            { "keptConnection", counter->Url(), Kind::Counter, false, Gives(u"n=1"_s) },
            { "cookieSet", cookies_.Url(u"/set"_s), Kind::CookieSet, false, Gives(u"set"_s) },
            { "cookieEcho", cookies_.Url(u"/echo"_s), Kind::CookieEcho, false, Gives({}) },
        };
    }

    ~World()
    {
        servers_.clear();
        ::close(refusing_);
    }

    const std::vector<Family> &Families() const { return families_; }

    std::unique_ptr<TIdHTTP> NewClient() const
    {
        auto http = std::make_unique<TIdHTTP>();
        http->SetExtraCaFile(ca_.CaFile());
        return http;
    }

    Outcome Run(TIdHTTP &http, const Family &family) const
    {
        TIdHTTP::Limits limits;
        if (family.shortIdle)
            limits.Idle = 150ms;
        http.SetLimits(limits);
        try {
            return { false, http.Get(family.address) };
        } catch (const Exception &e) {
            return { true, e.Message() };
        }
    }

private:
    TestCa ca_;
    int refusing_ = -1;
    RouteServer routes_;
    RouteServer cookies_;
    std::vector<std::unique_ptr<TestServer>> servers_;
    std::vector<Family> families_;
};

// What history the rules let through: the cookie store and the one kept connection.
class Model
{
public:
    explicit Model(const std::vector<Outcome> &fresh) : fresh_(fresh) { }

    // The outcome step `index` must have now; then the step is recorded.
    Outcome Next(const std::vector<Family> &families, size_t index)
    {
        const Family &family = families.at(index);
        Outcome expected = fresh_.at(index);
        switch (family.kind) {
        case Kind::Counter:
            requestsOnKept_ = keptIsCounter_ ? requestsOnKept_ + 1 : 1;
            expected.text = u"n=%1"_s.arg(requestsOnKept_);
            break;
        case Kind::CookieSet:
            cookieStored_ = true;
            break;
        case Kind::CookieEcho:
            if (cookieStored_)
                expected.text = u"c=1"_s;
            break;
        case Kind::Plain:
        case Kind::NoConnection:
            break;
        }
        // A fetch elsewhere closes the kept connection (a host name that cannot be found is
        // another host too); an address that is refused before any connection leaves it.
        if (family.kind == Kind::Counter)
            keptIsCounter_ = true;
        else if (family.kind != Kind::NoConnection)
            keptIsCounter_ = false;
        return expected;
    }

private:
    const std::vector<Outcome> &fresh_;
    bool keptIsCounter_ = false;
    int requestsOnKept_ = 0;
    bool cookieStored_ = false;
};

class Sequence : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        world_ = new World;
        fresh_ = new std::vector<Outcome>;
        for (const Family &family : world_->Families()) {
            const std::unique_ptr<TIdHTTP> http = world_->NewClient();
            fresh_->push_back(world_->Run(*http, family));
        }
    }
    static void TearDownTestSuite()
    {
        delete fresh_;
        delete world_;
    }

    // Runs the steps on one client; every mismatch names the step and the one before it.
    static void RunOnOneClient(const std::vector<size_t> &steps)
    {
        const std::vector<Family> &families = world_->Families();
        const std::unique_ptr<TIdHTTP> http = world_->NewClient();
        Model model(*fresh_);
        int mismatches = 0;
        for (size_t i = 0; i < steps.size() && mismatches < 20; ++i) {
            const Outcome expected = model.Next(families, steps[i]);
            const Outcome got = world_->Run(*http, families.at(steps[i]));
            if (got != expected) {
                ++mismatches;
                ADD_FAILURE() << "step " << i << ": " << families.at(steps[i]).name << " after "
                              << (i > 0 ? families.at(steps[i - 1]).name : "nothing")
                              << "\n  got      " << Describe(got) << "\n  expected "
                              << Describe(expected);
            }
        }
    }

    static World *world_;
    static std::vector<Outcome> *fresh_;
};

World *Sequence::world_ = nullptr;
std::vector<Outcome> *Sequence::fresh_ = nullptr;

TEST_F(Sequence, FreshClientGivesTheRuledOutcomeOfEachFamily)
{
    const std::vector<Family> &families = world_->Families();
    for (size_t i = 0; i < families.size(); ++i) {
        SCOPED_TRACE(families[i].name);
        families[i].expectFresh(fresh_->at(i));
    }
}

// One walk through which every family is directly followed by every family, itself included
// (an Euler circuit of the complete graph with loops): n * n + 1 steps on one client.
TEST_F(Sequence, EveryFamilyFollowedByEveryFamily)
{
    const size_t n = world_->Families().size();
    std::vector<std::vector<size_t>> unused(n);
    for (size_t from = 0; from < n; ++from) {
        for (size_t to = 0; to < n; ++to)
            unused[from].push_back(to);
    }
    // Hierholzer's algorithm.
    std::vector<size_t> stack { 0 };
    std::vector<size_t> circuit;
    while (!stack.empty()) {
        const size_t at = stack.back();
        if (unused[at].empty()) {
            circuit.push_back(at);
            stack.pop_back();
        } else {
            stack.push_back(unused[at].back());
            unused[at].pop_back();
        }
    }
    std::reverse(circuit.begin(), circuit.end());
    ASSERT_EQ(circuit.size(), n * n + 1);
    std::vector<bool> seen(n * n, false);
    for (size_t i = 1; i < circuit.size(); ++i)
        seen[circuit[i - 1] * n + circuit[i]] = true;
    ASSERT_EQ(std::count(seen.begin(), seen.end(), true), qsizetype(n * n));

    RunOnOneClient(circuit);
}

// Long random runs; QUILLMOOR_SEQUENCE_SEED repeats one run.
TEST_F(Sequence, RandomRunsOnOneClient)
{
    std::vector<unsigned> seeds;
    if (const char *given = std::getenv("QUILLMOOR_SEQUENCE_SEED"))
        seeds.push_back(unsigned(std::strtoul(given, nullptr, 10)));
    else
        seeds = { 1, 20261217, std::random_device {}() };
    for (const unsigned seed : seeds) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << " (QUILLMOOR_SEQUENCE_SEED=" << seed << " repeats it)");
        std::mt19937 random(seed);
        std::uniform_int_distribution<size_t> pick(0, world_->Families().size() - 1);
        std::vector<size_t> steps(200);
        for (size_t &step : steps)
            step = pick(random);
        RunOnOneClient(steps);
    }
}

} // namespace
