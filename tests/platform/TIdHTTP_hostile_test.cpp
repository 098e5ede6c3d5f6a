// Hostile servers against the page title client, with its limits shortened: every case ends with
// a defined result or message, within a bounded time and with bounded growth of memory.
#include "core/PageTitle.h"
#include "platform/net/HttpErrors.h"
#include "platform/net/TIdHTTP.h"
#include "support/RouteServer.h"
#include "support/TestCa.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QUrl>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Expiry of the idle limit and of the whole fetch limit give this same text, so a case tells them
// apart by its limits and its time bound.
const QString ReadTimedOut = u"読み取りがタイム アウトしました。"_s;
const QString UnknownProtocol = u"プロトコルが不明です"_s;
const QString HostNotFound = u"Socket エラー # 11001\r\nホストが見つかりません。"_s;
// A single long line and a head with too many lines both end with this message.
const QString LineTooLong = u"行の最大サイズを超えています。"_s;
const QString ClosedGracefully = u"接続が正常に閉じられました。"_s;
const QString HandshakeFailed = u"SSL で接続する際にエラーが発生しました。\r\n"_s;

// The highest resident set size of the process while it lives, above the one at its start.
// A sampling thread sees the growth of this case alone, whatever earlier cases reached; the
// kernel's own high-water mark catches a peak between two samples once it is a new maximum.
class PeakRssGrowth
{
public:
    PeakRssGrowth() : baseline_(CurrentRss()), startMax_(MaxRss()), peak_(baseline_)
    {
        // The thread starts in the constructor body, when all members it uses have been
        // initialised.
        sampler_ = std::thread([this] {
            while (!stop_.load()) {
                const qint64 now = CurrentRss();
                // The sampler is the sole writer of peak_, so a separate load and store cannot
                // lose a higher value.
                if (now > peak_.load())
                    peak_.store(now);
                std::this_thread::sleep_for(2ms);
            }
        });
    }
    // Covers a scope left without a call to Bytes; destroying a std::thread that is still joinable
    // would terminate the process.
    ~PeakRssGrowth() { Stop(); }

    // Ends the sampling first so that the peak is final. Say a case starts at 50 MiB in a process
    // that once reached 80: a sample of 60 gives 10 MiB of growth, while the kernel's maximum
    // stays at 80 and adds nothing.
    qint64 Bytes()
    {
        Stop();
        return std::max({ qint64(0), peak_.load() - baseline_, MaxRss() - startMax_ });
    }

private:
    static qint64 CurrentRss()
    {
        long pages = 0;
        long resident = 0;
        // The second field of statm is the resident size in pages. If the file cannot be opened or
        // parsed, the result is 0.
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(statm);
        }
        return qint64(resident) * sysconf(_SC_PAGESIZE);
    }
    static qint64 MaxRss()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        // Linux gives ru_maxrss in KiB, hence the factor.
        return qint64(usage.ru_maxrss) * 1024;
    }
    void Stop()
    {
        // The check lets Bytes and then the destructor call this in turn. The flag has to be set
        // before the join, or the sampler would loop on and the join would never return.
        if (sampler_.joinable()) {
            stop_.store(true);
            sampler_.join();
        }
    }

    // Must stay declared before peak_, which is initialised from it; members are initialised in
    // order of declaration.
    const qint64 baseline_;
    const qint64 startMax_;
    std::atomic<qint64> peak_;
    std::atomic<bool> stop_ { false };
    std::thread sampler_;
};

// What one Get ended with: its result, or the message of its error.
struct Outcome
{
    bool failed = false;
    // Holds the page when failed is false and the error message when it is true, so a check has to
    // look at failed first.
    QString text;
};

Outcome Fetch(TIdHTTP &http, const QString &address)
{
    // Catching the base class turns the client's errors into text that a case can compare. An
    // exception of an unrelated type passes through and fails the test.
    try {
        return { false, http.Get(address) };
    } catch (const Exception &e) {
        return { true, e.Message() };
    }
}

// The default of 1 MiB for the body is the figure that MemoryBound is measured against.
TIdHTTP::Limits Shortened(std::chrono::milliseconds idle, std::chrono::milliseconds fetch,
                          qint64 maxBody = 1024 * 1024)
{
    TIdHTTP::Limits limits;
    limits.Idle = idle;
    limits.Fetch = fetch;
    limits.MaxBody = maxBody;
    return limits;
}

// Each hostile server reads the request first; the exchanges below then write what they want.
TestServer::Handler AfterRequest(std::function<void(TestServer::Connection &)> then)
{
    return [then](TestServer::Connection &c) {
        // A client that leaves without a request, as after a refused certificate, gets no answer
        // and then is not run.
        if (!c.ReadRequestHead().isEmpty())
            then(c);
    };
}

TestServer::Handler Redirect(const QByteArray &location)
{
    return AfterRequest([location](TestServer::Connection &c) {
        // The response is complete with its length of 0, so the client has all it needs to act on
        // Location. Holding the connection keeps a close from being the cause of the failure.
        c.Write("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
        c.WaitForStop(60000);
    });
}

// Writes bytes one at a time with a pause between them until the server stops or the peer
// is gone.
void Trickle(TestServer::Connection &c, const QByteArray &bytes, int pauseMs)
{
    for (char byte : bytes) {
        // WaitForStop doubles as the pause and returns true once the server stops. A failed write
        // means that the client has given up.
        if (!c.Write(QByteArray(1, byte)) || c.WaitForStop(pauseMs))
            return;
    }
    // After the last byte the connection stays open, so the client never sees a close as the end
    // of the response.
    c.WaitForStop(60000);
}

// Both TLS variants present a certificate that the client must refuse; there is none here for a
// handshake that succeeds.
enum class Transport { Plain, TlsForOtherName, TlsExpired };

// Describes one server together with the limits of the client that meets it, the check on the
// result and the longest time the fetch may take.
struct HostileCase
{
    const char *name;
    TestServer::Handler serve;
    TIdHTTP::Limits limits;
    // Checks the outcome; the result must be the text the caption would be built from.
    std::function<void(const Outcome &)> expect;
    // An upper bound on wall time, kept well above the limit expected to end the case so that a
    // slow machine does not fail it.
    std::chrono::milliseconds within;
    Transport transport = Transport::Plain;
};

void PrintTo(const HostileCase &c, std::ostream *out)
{
    *out << c.name;
}

auto FailsWith(const QString &message)
{
    // The message is copied into the returned check, which lives in the table and runs much later.
    return [message](const Outcome &o) {
        // A fetch that wrongly succeeds may return a megabyte of text, so the failure output shows
        // 200 characters at most.
        EXPECT_TRUE(o.failed) << "result: " << o.text.left(200).toStdString();
        EXPECT_EQ(o.text, message);
    };
}

auto HandshakeFailsWith(const char *detail)
{
    return [detail](const Outcome &o) {
        EXPECT_TRUE(o.failed);
        EXPECT_TRUE(o.text.startsWith(HandshakeFailed)) << o.text.toStdString();
        // The rest of the message is OpenSSL's wording, so just one telling word is looked for, in
        // either case.
        EXPECT_TRUE(o.text.contains(QLatin1String(detail), Qt::CaseInsensitive))
            << o.text.toStdString();
    };
}

// The title is complete at the start while body and html stay open, so a page cut off later still
// gives its title.
const QByteArray TitlePage = "<html><head><title>endless</title></head><body>";

// The checks copy the message constants while this table is initialised. Objects in one source
// file are initialised in order of definition, so those constants and TitlePage have to stay above
// it.
const HostileCase Cases[] = {
    { "slowlorisSlowerThanTheIdleLimit", AfterRequest([](TestServer::Connection &c) {
          // The pause of 1500 ms is longer than the idle limit of 400 ms, so the wait for the
          // second byte already ends the fetch.
          Trickle(c, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 1500);
      }),
      Shortened(400ms, 30s), FailsWith(ReadTimedOut), 5s },
    { "slowlorisFasterThanTheIdleLimit", AfterRequest([](TestServer::Connection &c) {
          // A byte every 150 ms never trips the idle limit of 1 s, and sending all of them would
          // take about 25 minutes. The limit of 2 s on the whole fetch has to end it.
          Trickle(c, "HTTP/1.1 200 OK\r\nX-Slow: " + QByteArray(10000, 'a'), 150);
      }),
      Shortened(1s, 2s), FailsWith(ReadTimedOut), 7s },
    { "silentServer", AfterRequest([](TestServer::Connection &c) { c.WaitForStop(60000); }),
      Shortened(400ms, 30s), FailsWith(ReadTimedOut), 5s },
    { "closesWithoutAnswer", AfterRequest([](TestServer::Connection &) {}), Shortened(5s, 30s),
      FailsWith(ClosedGracefully), 5s },
    { "answersWithoutStatusLine", AfterRequest([](TestServer::Connection &c) {
          // A first line that is no status line becomes the error message itself, without its line
          // break.
          c.Write("SSH-2.0-OpenSSH_9.2p1\r\n");
          c.WaitForStop(60000);
      }),
      Shortened(5s, 30s), FailsWith(u"SSH-2.0-OpenSSH_9.2p1"_s), 5s },
    { "endlessChunkedBody", AfterRequest([](TestServer::Connection &c) {
          c.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
          // The chunk size is written in hexadecimal: the page has 47 bytes, which gives 2f.
          c.Write(QByteArray::number(TitlePage.size(), 16) + "\r\n" + TitlePage + "\r\n");
          // The size line says 1000 in hexadecimal, which is the 4096 bytes that follow.
          const QByteArray chunk = "1000\r\n" + QByteArray(0x1000, 'x') + "\r\n";
          while (!c.Stopping() && c.Write(chunk)) { }
      }),
      Shortened(5s, 30s, 1024 * 1024),
      [](const Outcome &o) {
          EXPECT_FALSE(o.failed) << o.text.left(200).toStdString();
          // The limit applies to the decoded body, without chunk sizes and line breaks, and
          // reaching it is no error.
          EXPECT_EQ(o.text.size(), 1024 * 1024);
          EXPECT_EQ(ExtractPageTitle(o.text), u"endless"_s);
      },
      10s },
    { "gibibyteContentLengthWithSmallBody", AfterRequest([](TestServer::Connection &c) {
          // The server sends 47 bytes of the announced gibibyte and closes. The short body is the
          // result, and a client that filled memory to the announced size would break MemoryBound.
          c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n" + TitlePage);
      }),
      Shortened(5s, 30s),
      [](const Outcome &o) {
          EXPECT_FALSE(o.failed) << o.text.toStdString();
          EXPECT_EQ(o.text, QString::fromLatin1(TitlePage));
      },
      5s },
    { "chunkSizeBeyondSixtyFourBits", AfterRequest([](TestServer::Connection &c) {
          // The size needs more than 64 bits. The bytes after it must not be handed over as a body
          // cut short; the fetch fails although the server keeps the connection open.
          c.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "1FFFFFFFFFFFFFFFFF\r\nabc");
          c.WaitForStop(60000);
      }),
      Shortened(5s, 30s), FailsWith(ClosedGracefully), 5s },
    { "chunkSizeOfSixteenHexDigits", AfterRequest([](TestServer::Connection &c) {
          // Sixteen digits of F are 2^64 - 1, which fits an unsigned 64-bit number but not a
          // signed one, and is refused like the larger size.
          c.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "FFFFFFFFFFFFFFFF\r\nabc");
          c.WaitForStop(60000);
      }),
      Shortened(5s, 30s), FailsWith(ClosedGracefully), 5s },
    { "hugeChunkThenClose", AfterRequest([](TestServer::Connection &c) {
          // This size is 2^63 - 1, the largest signed 64-bit value, and is accepted. The close
          // then makes it an ordinary short body.
          c.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "7FFFFFFFFFFFFFFF\r\n"
                  + TitlePage);
      }),
      Shortened(5s, 30s),
      [](const Outcome &o) {
          EXPECT_FALSE(o.failed) << o.text.toStdString();
          EXPECT_EQ(o.text, QString::fromLatin1(TitlePage));
      },
      5s },
    { "invalidChunkSyntax", AfterRequest([](TestServer::Connection &c) {
          // The size line has no hexadecimal digit at all, so the valid end chunk further on must
          // not rescue the response.
          c.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n");
          c.WaitForStop(60000);
      }),
      Shortened(5s, 30s), FailsWith(ClosedGracefully), 5s },
    { "headerLineOfTenMebibytes", AfterRequest([](TestServer::Connection &c) {
          c.Write("HTTP/1.1 200 OK\r\nX-Huge: ");
          const QByteArray block(64 * 1024, 'a');
          // 160 blocks of 64 KiB make the 10 MiB. The first block alone is over the limit of 16384
          // bytes for a line, so the client may hang up early, and the loop ends when a write
          // fails.
          for (int i = 0; i < 160 && c.Write(block); ++i) { }
          c.Write("\r\nContent-Length: 2\r\n\r\nok");
          c.WaitForStop(60000);
      }),
      Shortened(5s, 30s), FailsWith(LineTooLong), 5s },
    { "endlessHeaderLines", AfterRequest([](TestServer::Connection &c) {
          c.Write("HTTP/1.1 200 OK\r\n");
          // None of these lines is too long by itself; the limits on the head as a whole have to
          // stop them.
          const QByteArray lines
              = QByteArray("X-More: aaaaaaaaaaaaaaaaaaaaaaaa\r\n").repeated(1000);
          while (!c.Stopping() && c.Write(lines)) { }
      }),
      Shortened(5s, 30s), FailsWith(LineTooLong), 10s },
    { "redirectToFtp", Redirect("ftp://127.0.0.1/pub/"), Shortened(5s, 30s),
      FailsWith(UnknownProtocol), 5s },
    { "redirectToJavascript", Redirect("javascript:alert(1)"), Shortened(5s, 30s),
      FailsWith(UnknownProtocol), 5s },
    { "redirectToFile", Redirect("file:///etc/passwd"), Shortened(5s, 30s),
      FailsWith(UnknownProtocol), 5s },
    { "redirectToFileWithHost", Redirect("file://localhost/etc/hostname"), Shortened(5s, 30s),
      FailsWith(UnknownProtocol), 5s },
    { "redirectToUnresolvableHost", Redirect("http://no-such-host.invalid/"), Shortened(5s, 30s),
      FailsWith(HostNotFound), 10s },
    { "certificateForAnotherName", AfterRequest([](TestServer::Connection &) {}),
      Shortened(5s, 30s), HandshakeFailsWith("certificate"), 5s, Transport::TlsForOtherName },
    { "expiredCertificate", AfterRequest([](TestServer::Connection &) {}), Shortened(5s, 30s),
      HandshakeFailsWith("expired"), 5s, Transport::TlsExpired },
};

class Hostile : public testing::TestWithParam<HostileCase>
{
};

// The worst growth of memory any case caused, printed when the suite ends.
qint64 worstGrowth = 0;
const char *worstCase = "";

// Generous beside the body limit of 1 MiB: the sanitizers' shadow memory and allocator caches
// count too.
constexpr qint64 MemoryBound = 64 * 1024 * 1024;

TEST_P(Hostile, EndsDefinedWithinBoundedTimeAndMemory)
{
    const HostileCase &c = GetParam();
    TestCa ca;
    TestServer::Options options;
    // Each certificate has a single flaw, either a foreign name or its expiry, since the authority
    // that issued it is trusted below.
    if (c.transport != Transport::Plain) {
        const TestCa::Issued cert = c.transport == Transport::TlsExpired
            ? ca.ExpiredServerCert()
            : ca.ServerCertFor(u"other.example"_s);
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
    }
    TestServer server(c.serve, options);
    TIdHTTP http;
    http.SetLimits(c.limits);
    http.SetExtraCaFile(ca.CaFile());

    // Measurement starts after the authority, the server and the client are set up, so their
    // memory belongs to the baseline. The server's handler runs in this process, and what it
    // allocates during the fetch counts too.
    PeakRssGrowth growth;
    const Clock::time_point start = Clock::now();
    const Outcome outcome = Fetch(http, server.Url(u"/page"_s));
    // The time is taken before Bytes, which waits for the sampling thread to finish. Both come
    // before the checks, so the work of comparing a large text counts towards neither.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    const qint64 grown = growth.Bytes();

    c.expect(outcome);
    EXPECT_LT(took, c.within);
    EXPECT_LT(grown, MemoryBound);
    // The figures go into GoogleTest's report, so they are kept even when the case passes.
    RecordProperty("peak_rss_growth_kib", int(grown / 1024));
    RecordProperty("milliseconds", int(took.count()));
    std::cout << c.name << ": " << took.count() << " ms, peak RSS growth " << grown / 1024
              << " KiB\n";
    if (grown > worstGrowth) {
        worstGrowth = grown;
        worstCase = c.name;
    }
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Servers, Hostile, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<HostileCase> &info) {
                             return std::string(info.param.name);
                         });

class WorstGrowthReport : public testing::Environment
{
public:
    // Runs once after the last test. Nothing is printed if no case of Hostile ran or none of them
    // grew.
    void TearDown() override
    {
        if (worstGrowth > 0)
            std::cout << "worst peak RSS growth: " << worstGrowth / 1024 << " KiB (" << worstCase
                      << ")\n";
    }
};
// GoogleTest takes ownership of the environment and deletes it, so this pointer must not be.
// Initialising a variable at namespace scope registers it before the tests run.
const auto *const report = testing::AddGlobalTestEnvironment(new WorstGrowthReport);

// A one-shot server on 127.0.0.2, another host as far as cookies go, that answers "ok" and
// keeps the request head it read.
class OtherLoopbackHost
{
public:
    OtherLoopbackHost()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(0x7f000002);
        // On failure port_ stays 0 and no thread is started; the test checks the port before it
        // uses the object.
        if (::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(fd_, 1) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            // Blocks until the single client arrives or the destructor shuts the listener down, in
            // which case accept fails and the thread ends.
            const int peer = ::accept(fd_, nullptr, nullptr);
            if (peer < 0)
                return;
            char buffer[4096];
            // The head may come in several pieces, so reading goes on until its empty line has
            // arrived, the peer closes or an error occurs.
            while (!head_.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                head_.append(buffer, qsizetype(n));
            }
            // Connection: close matches the close that follows, so the client does not keep the
            // connection. MSG_NOSIGNAL keeps a client that is already gone from ending the process
            // with SIGPIPE.
            const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: "
                                      "close\r\n\r\nok";
            ::send(peer, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            ::close(peer);
        });
    }
    // The shutdown wakes a thread still waiting in accept, without which the join would hang. The
    // descriptor is closed after the join so that its number cannot be reused while the thread
    // still works with it.
    ~OtherLoopbackHost()
    {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }

    quint16 Port() const { return port_; }
    // Valid once a fetch from it has returned.
    QByteArray Head()
    {
        // The join guarantees that the thread has finished writing head_ before it is read here.
        // With no fetch made, the thread would still sit in accept and this call would block.
        if (thread_.joinable())
            thread_.join();
        return head_;
    }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    QByteArray head_;
    std::thread thread_;
};

bool SendsCookie(const QByteArray &head)
{
    // The leading line break ties the match to the start of a header line, so a name that merely
    // ends in Cookie does not count.
    return head.contains("\r\nCookie:");
}

// A server that sends thousands of cookies: within the head's line bound they are stored up to
// the store's bounds; beyond it the lookup fails as a too long head. Either way the next fetch
// works and carries a bounded Cookie header.
TEST(HostileCookies, ThousandsOfSetCookieHeadersAreBounded)
{
    const struct
    {
        int count;
        // 3990 lines plus the response's own headers stay within the limit on head lines, while
        // 10000 do not.
        bool firstFails;
    } cases[] = { { 3990, false }, { 10000, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        QByteArray lines;
        // The names differ, so no cookie replaces an earlier one and the store's bounds are really
        // reached.
        for (int i = 0; i < c.count; ++i)
            lines += "Set-Cookie: c" + QByteArray::number(i) + "=v\r\n";
        RouteServer server;
        server.Route("/set", RouteServer::Response(200, "<title>cookies</title>", lines));
        server.Route("/next", RouteServer::Response(200, "<title>next</title>"));
        TIdHTTP http;
        http.SetLimits(Shortened(5s, 30s));

        PeakRssGrowth growth;
        const Clock::time_point start = Clock::now();
        const Outcome first = Fetch(http, server.Url(u"/set"_s));
        // The same client is used again, which shows that a refused head leaves it fit for the
        // next fetch.
        const Outcome second = Fetch(http, server.Url(u"/next"_s));
        const auto took = Clock::now() - start;
        const qint64 grown = growth.Bytes();

        if (c.firstFails) {
            EXPECT_TRUE(first.failed);
            EXPECT_EQ(first.text, LineTooLong);
        } else {
            EXPECT_FALSE(first.failed) << first.text.toStdString();
            EXPECT_EQ(ExtractPageTitle(first.text), u"cookies"_s);
        }
        EXPECT_FALSE(second.failed) << second.text.toStdString();
        EXPECT_EQ(ExtractPageTitle(second.text), u"next"_s);
        const QList<QByteArray> heads = server.Server().RequestHeads();
        // An assertion, because the lines below index the second head. The count also shows that
        // the failed fetch was not repeated.
        ASSERT_EQ(heads.size(), 2);
        // All 3990 cookies joined as "c1234=v; " would take about 34800 bytes, more than twice
        // this bound.
        EXPECT_LT(heads.at(1).size(), 16 * 1024) << "the request carries every stored cookie";
        EXPECT_LT(took, 10s);
        EXPECT_LT(grown, MemoryBound);
        std::cout << c.count << " Set-Cookie lines: peak RSS growth " << grown / 1024
                  << " KiB, next head " << heads.at(1).size() << " bytes\n";
    }
}

TEST(HostileCookies, CookieForAnotherDomainIsRefused)
{
    // The list mixes a foreign name, other names for the local machine, textual tails of the
    // server's address and a bare top-level label.
    const QByteArray domains[]
        = { "example.com", "localhost", "127.0.0.2", "0.0.1", ".0.0.1", "com", "1" };
    for (const QByteArray &domain : domains) {
        // A new server and client for each domain keep a cookie accepted in one round from showing
        // up in the next.
        RouteServer server;
        server.Route("/set",
                     RouteServer::Response(200, {}, "Set-Cookie: a=1; Domain=" + domain + "\r\n"));
        server.Route("/again", RouteServer::Response(200, "x"));
        OtherLoopbackHost other;
        ASSERT_NE(other.Port(), 0);
        TIdHTTP http;
        http.SetLimits(Shortened(5s, 30s));
        EXPECT_FALSE(Fetch(http, server.Url(u"/set"_s)).failed);
        EXPECT_FALSE(Fetch(http, server.Url(u"/again"_s)).failed);
        // The same server under another host name, so a cookie wrongly stored for localhost would
        // appear in its third head.
        EXPECT_FALSE(
            Fetch(http, u"http://localhost:%1/again"_s.arg(server.Server().Port())).failed);
        // This request goes to the other host and is therefore not among the three heads counted
        // below.
        EXPECT_FALSE(Fetch(http, u"http://127.0.0.2:%1/"_s.arg(other.Port())).failed);

        const QList<QByteArray> heads = server.Server().RequestHeads();
        ASSERT_EQ(heads.size(), 3) << domain.constData();
        EXPECT_FALSE(SendsCookie(heads.at(1))) << domain.constData();
        EXPECT_FALSE(SendsCookie(heads.at(2))) << domain.constData();
        EXPECT_FALSE(SendsCookie(other.Head())) << domain.constData();
    }
}

// The client keeps its cookies in Qt's store; a loopback server cannot be reached under a name
// inside a public suffix, so the store's own refusal is checked directly.
TEST(HostileCookies, StoreRefusesACookieForAPublicSuffix)
{
    QNetworkCookieJar jar;
    const QUrl page(u"http://shop.example.co.uk/"_s);
    // Each call passes a single cookie, so a false result means that this very cookie was refused.
    EXPECT_FALSE(jar.setCookiesFromUrl(QNetworkCookie::parseCookies("a=1; Domain=co.uk"), page));
    EXPECT_FALSE(jar.setCookiesFromUrl(QNetworkCookie::parseCookies("b=1; Domain=.uk"), page));
    // A sibling under the same suffix is the host that would receive such a cookie if it had been
    // stored.
    EXPECT_TRUE(jar.cookiesForUrl(QUrl(u"http://other.co.uk/"_s)).isEmpty());
    // The counterpart: example.co.uk lies below the suffix and contains the page's host, so the
    // refusals above are not a refusal of every Domain attribute.
    EXPECT_TRUE(
        jar.setCookiesFromUrl(QNetworkCookie::parseCookies("c=1; Domain=example.co.uk"), page));
}

} // namespace
