// Outcomes by status, redirects and the cookie store.
#include "platform/net/HttpErrors.h"
#include "platform/net/TIdHTTP.h"
#include "support/RouteServer.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Starts small servers inside the test, lets a client fetch from them, and checks the text
// returned, the error raised or the requests that arrived. Two parameter tables cover single
// exchanges: one pairs raw responses with a result or an error message, the other holds heads that
// cannot be read in full. The redirect and cookie tests use servers that answer by path and keep
// the request heads, which are read back to count hops and find cookies. Each test body makes its
// own servers and clients, so no cookie or open connection passes from one test to the next.
const QByteArray TitledPage = "<html><head><title>Page</title></head><body>x</body></html>";

// Serves one canned raw response per connection, then holds the connection open.
TestServer::Handler Canned(const QByteArray &raw)
{
    // The bytes are captured by value because the handler runs after this function has returned.
    return [raw](TestServer::Connection &c) {
        // An empty head means no request arrived, so there is nothing to answer.
        if (c.ReadRequestHead().isEmpty())
            return;
        c.Write(raw);
        // With the connection held open, the client has to tell from the bytes alone that the
        // response is over. Closing here would let a client that reads until the end of the
        // connection pass as well, which matters most for the 204, 304 and 101 rows, which carry
        // no Content-Length.
        c.WaitForStop(60000);
    };
}

// One row of the status table. The response is raw bytes, so a row can choose its own version,
// reason phrase and framing.
struct StatusCase
{
    const char *name;
    QByteArray response;
    // An expected empty result is written u"", which is not null and so still counts as success.
    const char16_t *result; // null when the fetch must fail
    // Success rows leave this out. It is then null and is not read.
    const char16_t *message; // the error's message when it fails
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StatusCase. Without it a failing row would be printed as a dump of the struct's bytes.
void PrintTo(const StatusCase &c, std::ostream *out)
{
    *out << c.name;
}

// The rows run under the suite name Statuses/Outcome, so the plain TEST(Outcome, ...) cases
// further down form a separate suite and do not use this fixture.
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
    // Only the protocol error is caught. An error of another type leaves the test body, and
    // GoogleTest reports it as a failure, so the type is checked along with the message.
    try {
        http.Get(server.Url());
        // Without this line a fetch that returned normally would let a failure row pass.
        ADD_FAILURE() << "no error";
    } catch (const EIdHTTPProtocolException &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf16(c.message));
    }
}

// Some rows pin down what must not leak into the outcome. The "zz" after the 101 head is not part
// of the result, interim 1xx heads are skipped until the final response, and the title of a 404 or
// 500 page does not replace the status line as the message. A 304 is an error even with a
// Location, and a 302 without one is an error too. The reason phrase is kept as received,
// including the double space in "Nicht  gefunden".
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

// The message of the error Get raises, or the result prefixed with "result: ".
QString OutcomeOf(TIdHTTP &http, const QString &address)
{
    // The prefix keeps a body apart from an error with the same text. Any Exception is caught, so
    // callers compare the message only, not the error's type.
    try {
        return u"result: "_s + http.Get(address);
    } catch (const Exception &e) {
        return e.Message();
    }
}

struct RefusedHeadCase
{
    const char *name;
    QByteArray response;
    const char16_t *outcome; // an error's message, or "result: " and the result
};

void PrintTo(const RefusedHeadCase &c, std::ostream *out)
{
    *out << c.name;
}

class RefusedHead : public testing::TestWithParam<RefusedHeadCase>
{
};

// Heads that libcurl refuses itself, before any callback sees the offending line. Once the status
// line was read, a status whose outcome needs no body keeps its outcome. A status line libcurl
// will not hand over, and a 2xx whose body it will not read, end as a connection that ended
// before a response could be read: never with libcurl's own English sentence.
TEST_P(RefusedHead, NeverShowsTheLibrarySentence)
{
    // A path server is used here instead of Canned because one row is a redirect that must really
    // arrive at "/next".
    const RefusedHeadCase &c = GetParam();
    RouteServer server;
    server.Route("/", c.response);
    server.Route("/next", RouteServer::Response(200, "next page"));
    TIdHTTP http;
    EXPECT_EQ(OutcomeOf(http, server.Url()), QString::fromUtf16(c.outcome));
}

// A literal with the NUL bytes inside it.
template<size_t N> QByteArray Bytes(const char (&literal)[N])
{
    // N counts the literal's terminating NUL, so N - 1 is the length of the text. For "a\0b" N is
    // 4 and three bytes are kept, while a conversion from a plain char pointer would stop at the
    // first NUL and keep one.
    return QByteArray(literal, N - 1);
}

const char16_t *const ClosedEarly = u"接続が正常に閉じられました。";

// The same bad line ends differently by status: a NUL in a header gives the closed-connection
// message with 200 but the status line with 500. For redirects the order of lines decides. A
// Location ahead of the refused Content-Length has already been read and is followed, while one
// behind it is not seen, so that 302 fails like one without a Location.
INSTANTIATE_TEST_SUITE_P(
    Heads, RefusedHead,
    testing::Values(
        RefusedHeadCase { "letterCode", "HTTP/1.1 abc Bad Code\r\nContent-Length: 0\r\n\r\n",
                          ClosedEarly },
        RefusedHeadCase { "twoDigitCode", "HTTP/1.1 20 OK\r\nContent-Length: 0\r\n\r\n",
                          ClosedEarly },
        RefusedHeadCase { "fourDigitCode", "HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n",
                          ClosedEarly },
        RefusedHeadCase { "unknownVersionWith200", "HTTP/1.2 200 OK\r\nContent-Length: 2\r\n\r\nok",
                          ClosedEarly },
        RefusedHeadCase { "unreadableContentLengthWith200",
                          "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nok", ClosedEarly },
        RefusedHeadCase { "nulInAHeaderWith200",
                          Bytes("HTTP/1.1 200 OK\r\nX-A: a\0b\r\nContent-Length: 2\r\n\r\nok"),
                          ClosedEarly },
        RefusedHeadCase { "unreadableContentLengthWith404",
                          "HTTP/1.1 404 Not Found\r\nContent-Length: abc\r\n\r\n",
                          u"HTTP/1.1 404 Not Found" },
        RefusedHeadCase { "nulInAHeaderWith500",
                          Bytes("HTTP/1.1 500 Broken\r\nX-A: a\0b\r\nContent-Length: 0\r\n\r\n"),
                          u"HTTP/1.1 500 Broken" },
        RefusedHeadCase { "lineWithoutColonWith404",
                          "HTTP/1.1 404 Not Found\r\nNo colon here\r\nContent-Length: 0\r\n\r\n",
                          u"HTTP/1.1 404 Not Found" },
        RefusedHeadCase { "redirectWhoseLocationCameFirst",
                          "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: x\r\n\r\n",
                          u"result: next page" },
        RefusedHeadCase { "redirectWithoutLocationBeforeTheRefusedLine",
                          "HTTP/1.1 302 Found\r\nContent-Length: x\r\nLocation: /next\r\n\r\n",
                          u"HTTP/1.1 302 Found" }),
    [](const testing::TestParamInfo<RefusedHeadCase> &info) {
        // GoogleTest uses this as the last part of the test name, so the names in the table must
        // be unique and hold only letters, digits and underscores.
        return std::string(info.param.name);
    });

// Head lines are read as Latin-1: each byte is one character.
TEST(Outcome, StatusLineBytesBeyondAsciiAreLatin1)
{
    // E9, FC and DF are é, ü and ß in Latin-1. Read as UTF-8 these bytes would be invalid and the
    // letters would be lost.
    TestServer server(Canned("HTTP/1.1 404 Caf\xe9 \xfc\xdf\r\nContent-Length: 0\r\n\r\n"));
    TIdHTTP http;
    EXPECT_EQ(OutcomeOf(http, server.Url()), u"HTTP/1.1 404 Café üß"_s);
    // A first line that is no status line becomes the message by the same decoding.
    TestServer noStatus(Canned("gr\xfc\xdf Gott\r\n\r\n"));
    EXPECT_EQ(OutcomeOf(http, noStatus.Url()), u"grüß Gott"_s);
}

// Beyond ASCII a target goes out percent-encoded as UTF-8, so a Location is read as UTF-8: the
// server gets its own bytes back ("日" is E6 97 A5), where a byte-per-character reading would
// send "%C3%A6%C2%97%C2%A5".
TEST(Redirects, LocationBytesBeyondAsciiGoBackAsSent)
{
    RouteServer server;
    server.Route("/", RouteServer::Response(302, {}, "Location: /x\xe6\x97\xa5\r\n"));
    server.Route("/x%E6%97%A5", RouteServer::Response(200, "there"));
    TIdHTTP http;
    EXPECT_EQ(OutcomeOf(http, server.Url()), u"result: there"_s);
    // The assertion stops the test here if the redirect was not followed, since at(1) below needs
    // a second head.
    ASSERT_EQ(server.Server().RequestHeads().size(), 2);
    EXPECT_TRUE(server.Server().RequestHeads().at(1).startsWith("GET /x%E6%97%A5 HTTP/1.1\r\n"));
}

// Unlike the "switching" row, nothing follows the head here, so no further byte can wake a client
// that waits for more. The time limit turns such a wait into a failure even if the result would
// still be empty.
TEST(Outcome, SwitchingProtocolsEndsWithoutWaitingForTheServer)
{
    TestServer server(Canned("HTTP/1.1 101 Switching Protocols\r\n\r\n"));
    TIdHTTP http;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http.Get(server.Url()), QString());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The four bytes must become two characters: 93 FA is 日 and 96 7B is 本.
TEST(Outcome, FinalBodyIsDecodedByItsCharset)
{
    // "日本" in Shift_JIS, declared by the header only.
    TestServer server(Canned(RouteServer::Response(200, "<title>\x93\xfa\x96\x7b</title>", {},
                                                   "text/html; charset=Shift_JIS")));
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url()), u"<title>日本</title>"_s);
}

// "/chain?n=K" redirects to "/chain?n=K-1" until K is 0, which is the page.
void AddChain(RouteServer &server)
{
    // The second word of the request line is the target. In "/chain?n=14" the text "n=" starts at
    // index 7, so the number is read from index 9. A target without "n=" yields 0 and so gets the
    // end page.
    server.Route("/chain", [](const QByteArray &head) {
        const QByteArray target = head.split(' ').at(1);
        const int n = target.mid(target.indexOf("n=") + 2).toInt();
        if (n == 0)
            return RouteServer::Response(200, "<title>End</title>");
        // The redirect has a titled body so that a client returning it would be noticed: "Hop"
        // must not appear in a result.
        return RouteServer::Response(302, "<title>Hop</title>",
                                     "Location: /chain?n=" + QByteArray::number(n - 1) + "\r\n");
    });
}

TEST(Redirects, FourteenAreFollowed)
{
    RouteServer server;
    AddChain(server);
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url(u"/chain?n=14"_s)), u"<title>End</title>"_s);
    // Fourteen redirects, n=14 down to n=1, plus the final page at n=0 make 15 requests.
    EXPECT_EQ(server.Server().RequestHeads().size(), 15);
}

TEST(Redirects, FifteenthRedirectEndsEmptyWithoutError)
{
    RouteServer server;
    AddChain(server);
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url(u"/chain?n=15"_s)), QString());
    // The requests run from n=15 to n=1 and each is answered with a redirect. The fifteenth is not
    // followed, so n=0 is not requested, and the result is empty instead of the last redirect's
    // body.
    EXPECT_EQ(server.Server().RequestHeads().size(), 15);
    // The count starts afresh with every fetch.
    EXPECT_EQ(http.Get(server.Url(u"/chain?n=14"_s)), u"<title>End</title>"_s);
}

// The count alone ends the loop. Stopping at the first repeated address would leave one request
// here, not 15.
TEST(Redirects, LoopEndsEmptyWithoutError)
{
    RouteServer server;
    server.Route("/loop", RouteServer::Response(301, {}, "Location: /loop\r\n"));
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url(u"/loop"_s)), QString());
    EXPECT_EQ(server.Server().RequestHeads().size(), 15);
}

TEST(Redirects, LocationIsResolvedAgainstTheCurrentAddress)
{
    RouteServer other;
    other.Route("/elsewhere", RouteServer::Response(200, "done"));
    RouteServer server;
    // Each hop needs another resolution rule. "c?x=1" replaces the last segment of /a/b,
    // "../d/./e" seen from /a/c becomes /d/e, "/abs" replaces the whole path, and the last
    // Location is a full address on another port. The hops also use four different redirect codes.
    server.Route("/a/b", RouteServer::Response(302, {}, "Location: c?x=1\r\n"));
    server.Route("/a/c?x=1", RouteServer::Response(303, {}, "Location: ../d/./e\r\n"));
    server.Route("/d/e", RouteServer::Response(307, {}, "Location: /abs\r\n"));
    server.Route("/abs",
                 RouteServer::Response(
                     308, {}, "Location: " + other.Url(u"/elsewhere"_s).toLatin1() + "\r\n"));
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url(u"/a/b"_s)), u"done"_s);
    QByteArrayList lines;
    for (const QByteArray &head : server.Server().RequestHeads())
        lines.append(head.left(head.indexOf("\r\n")));
    // Comparing the request lines shows that the dot segments were resolved before sending and
    // that the hops came in this order.
    EXPECT_EQ(lines,
              QByteArrayList({ "GET /a/b HTTP/1.1", "GET /a/c?x=1 HTTP/1.1", "GET /d/e HTTP/1.1",
                               "GET /abs HTTP/1.1" }));
    ASSERT_EQ(other.Server().RequestHeads().size(), 1);
    EXPECT_TRUE(other.Server().RequestHeads().at(0).startsWith("GET /elsewhere HTTP/1.1\r\n"));
}

// The scheme of a Location is checked too, so a redirect to file: raises an error instead of
// returning a file's content.
TEST(Redirects, RedirectToAnotherSchemeFails)
{
    RouteServer server;
    server.Route("/", RouteServer::Response(302, {}, "Location: file:///etc/passwd\r\n"));
    TIdHTTP http;
    EXPECT_THROW(http.Get(server.Url()), EIdUnknownProtocol);
}

// Returns the whole header line, or an empty array when the request carried no cookies. Splitting
// at the line feed leaves a carriage return at the end, which trimmed() removes.
QByteArray CookieLine(const QByteArray &head)
{
    for (const QByteArray &line : head.split('\n')) {
        if (line.startsWith("Cookie: "))
            return line.trimmed();
    }
    return {};
}

// The cookie arrives with the 302 itself, so it has to be stored before the redirect is followed,
// not once the fetch is over.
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
    EXPECT_EQ(http.Get(server.Url(u"/login"_s)), u"home"_s);
    EXPECT_EQ(http.Get(server.Url(u"/later"_s)), u"later"_s);
    const QList<QByteArray> heads = server.Server().RequestHeads();
    ASSERT_EQ(heads.size(), 3);
    EXPECT_EQ(CookieLine(heads.at(0)), QByteArray());
    // The port is part of the expected Host header because the server does not listen on the
    // default one. The head is compared whole, so an added, missing or reordered header fails the
    // test.
    const QByteArray origin = "127.0.0.1:" + QByteArray::number(server.Server().Port());
    // The Cookie header comes last, after the fixed ones.
    EXPECT_EQ(heads.at(1),
              "GET /home HTTP/1.1\r\nHost: " + origin
                  + "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"
                    "\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)"
                    "\r\nCookie: session=abc\r\n\r\n");
    EXPECT_EQ(CookieLine(heads.at(2)), "Cookie: session=abc");
}

// Cookie a has no Path and takes "/" from the address /set, so it goes to both later pages. Cookie
// b is limited to /app, s is held back because the requests are plain HTTP, and old has expired on
// arrival through Max-Age=0.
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
    http.Get(server.Url(u"/set"_s));
    http.Get(server.Url(u"/app/x"_s));
    http.Get(server.Url(u"/other"_s));
    const QList<QByteArray> heads = server.Server().RequestHeads();
    ASSERT_EQ(heads.size(), 3);
    // The cookie with the longer path comes first, although a was set before b.
    EXPECT_EQ(CookieLine(heads.at(1)), "Cookie: b=2; a=1");
    EXPECT_EQ(CookieLine(heads.at(2)), "Cookie: a=1");
}

// The error is raised for the status, yet the headers of that response have already taken effect
// on the client.
TEST(Cookies, FailedStatusStillStoresItsCookies)
{
    RouteServer server;
    server.Route("/fail", RouteServer::Response(500, {}, "Set-Cookie: f=1\r\n"));
    server.Route("/next", RouteServer::Response(200, "n"));
    TIdHTTP http;
    EXPECT_THROW(http.Get(server.Url(u"/fail"_s)), EIdHTTPProtocolException);
    http.Get(server.Url(u"/next"_s));
    EXPECT_EQ(CookieLine(server.Server().RequestHeads().at(1)), "Cookie: f=1");
}

// Both clients talk to the same host and port, so the cookie would match the second request if the
// store were shared. The fetches run one after the other, which makes head 1 the second client's.
TEST(Cookies, EachClientHasItsOwnStore)
{
    RouteServer server;
    server.Route("/set", RouteServer::Response(200, {}, "Set-Cookie: mine=1\r\n"));
    server.Route("/get", RouteServer::Response(200, "g"));
    TIdHTTP first;
    TIdHTTP second;
    first.Get(server.Url(u"/set"_s));
    second.Get(server.Url(u"/get"_s));
    EXPECT_EQ(CookieLine(server.Server().RequestHeads().at(1)), QByteArray());
}

} // namespace
