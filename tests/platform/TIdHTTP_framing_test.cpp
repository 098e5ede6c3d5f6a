// How the end of a body is found, bodies cut short or too big, and over-long head lines.
#include "platform/net/HttpErrors.h"
#include "platform/net/TIdHTTP.h"
#include "support/RouteServer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Hold proves that the client finds the end of the body by itself, as waiting for a close would
// run into a time limit. Close is for responses whose end is the end of the stream, and for those
// cut short.
enum class After { Hold, Close };

// Reads one request, writes the raw bytes, then holds the connection open or closes it.
TestServer::Handler Raw(const QByteArray &raw, After after)
{
    return [raw, after](TestServer::Connection &c) {
        // An empty head means that the peer left without sending a request, so there is nothing to
        // answer.
        if (c.ReadRequestHead().isEmpty())
            return;
        c.Write(raw);
        if (after == After::Hold)
            c.WaitForStop(60000);
    };
}

// One response as raw bytes, what the server does after it, and the body that Get must return for
// it.
struct FramingCase
{
    const char *name;
    QByteArray response;
    After after;
    QByteArray body;
};

// GoogleTest finds this overload by argument lookup and prints the case name in place of a dump of
// the struct's bytes.
void PrintTo(const FramingCase &c, std::ostream *out)
{
    *out << c.name;
}

class Framing : public testing::TestWithParam<FramingCase>
{
};

TEST_P(Framing, BodyEndsWhereTheResponseSays)
{
    const FramingCase &c = GetParam();
    TestServer server(Raw(c.response, c.after));
    TIdHTTP http;
    // Latin-1 text maps each byte to one character, so the body's bytes can be compared.
    EXPECT_EQ(http.Get(server.Url()), QString::fromLatin1(c.body));
}

const QByteArray Latin1 = "Content-Type: text/plain; charset=ISO-8859-1\r\n";

// Chunk sizes are hexadecimal: 5, 1 and A give "hello", a space and ten digits, while the
// extension and the trailer are dropped. In chunkedCutShort the size 10 announces 16 bytes, but 4
// arrive before the close, so "partrest" is the result. The multipart body has no length and ends
// with its closing boundary, leaving out the line break behind it. The gzip bytes need the
// explicit 12 because the literal contains zero bytes, which would end it early.
INSTANTIATE_TEST_SUITE_P(
    Bodies, Framing,
    testing::Values(
        FramingCase { "contentLengthOnKeptConnection",
                      "HTTP/1.1 200 OK\r\n" + Latin1 + "Content-Length: 5\r\n\r\nhello",
                      After::Hold, "hello" },
        FramingCase { "bytesBeyondContentLengthIgnored",
                      "HTTP/1.1 200 OK\r\n" + Latin1 + "Content-Length: 3\r\n\r\nabcdef",
                      After::Hold, "abc" },
        FramingCase { "chunkedWithExtensionAndTrailer",
                      "HTTP/1.1 200 OK\r\n" + Latin1
                          + "Transfer-Encoding: chunked\r\n\r\n"
                            "5\r\nhello\r\n1;ext=1\r\n \r\nA\r\n0123456789\r\n"
                            "0\r\nX-Trailer: t\r\n\r\n",
                      After::Hold, "hello 0123456789" },
        FramingCase { "closeDelimited", "HTTP/1.1 200 OK\r\n" + Latin1 + "\r\nuntil the end",
                      After::Close, "until the end" },
        FramingCase { "closeDelimitedHttp10", "HTTP/1.0 200 OK\r\n" + Latin1 + "\r\nold",
                      After::Close, "old" },
        FramingCase { "shortBodyTakenAsItIs",
                      "HTTP/1.1 200 OK\r\n" + Latin1 + "Content-Length: 100\r\n\r\nonly this",
                      After::Close, "only this" },
        FramingCase { "chunkedCutShort",
                      "HTTP/1.1 200 OK\r\n" + Latin1
                          + "Transfer-Encoding: chunked\r\n\r\n4\r\npart\r\n10\r\nrest",
                      After::Close, "partrest" },
        FramingCase { "multipartEndsAtItsClosingBoundary",
                      "HTTP/1.1 206 Partial Content\r\nContent-Type: multipart/byteranges; "
                      "boundary=\"XYZ\"\r\n\r\n--XYZ\r\nContent-Range: bytes 0-2/9\r\n\r\n"
                      "abc\r\n--XYZ--\r\n",
                      After::Hold, "--XYZ\r\nContent-Range: bytes 0-2/9\r\n\r\nabc\r\n--XYZ--" },
        FramingCase { "emptyBody", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", After::Hold,
                      "" },
        FramingCase {
            "compressedBodyStaysCompressed",
            "HTTP/1.1 200 OK\r\n" + Latin1 + "Content-Encoding: gzip\r\nContent-Length: 12\r\n\r\n"
                + QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xcb\x00", 12),
            After::Hold, QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xcb\x00", 12) }));

TEST(Framing, ShortBodyIsNotAnErrorAndTheNextFetchConnectsAnew)
{
    TestServer server(
        Raw(RouteServer::Response(200, "abc").replace("Content-Length: 3", "Content-Length: 9"),
            After::Close));
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url()), u"abc"_s);
    EXPECT_EQ(http.Get(server.Url()), u"abc"_s);
    // The first connection ended with the short body, so the second fetch cannot have reused it.
    EXPECT_EQ(server.AcceptedConnections(), 2);
}

TEST(BodyLimit, EndlessBodyIsCutAtTheLimitAndItsConnectionClosed)
{
    TestServer server([](TestServer::Connection &c) {
        if (c.ReadRequestHead().isEmpty())
            return;
        // Without a length or chunking, this body would end with the connection, and the server
        // never closes it first.
        c.Write("HTTP/1.1 200 OK\r\n" + Latin1 + "\r\n");
        // The limit is no multiple of the block: 24 blocks make 98304 bytes and 25 make 102400, so
        // the cut has to fall inside a block.
        const QByteArray block(4096, 'x');
        // When the client hangs up at its limit, Write fails and the handler ends; Stopping covers
        // the shutdown of the server.
        while (!c.Stopping() && c.Write(block)) { }
    });
    TIdHTTP http;
    TIdHTTP::Limits limits;
    limits.MaxBody = 100000;
    http.SetLimits(limits);
    EXPECT_EQ(http.Get(server.Url()), QString(100000, u'x'));
    EXPECT_EQ(http.Get(server.Url()).size(), 100000);
    // The rest of a cut body is still in flight, and on a reused connection it would be taken for
    // the next response. The second fetch therefore needs a connection of its own.
    EXPECT_EQ(server.AcceptedConnections(), 2);
}

TEST(BodyLimit, BodyWithinTheLimitIsWhole)
{
    RouteServer server;
    // A body of exactly MaxBody bytes must pass whole; together with the endless one this pins
    // down both sides of the limit.
    server.Route("/", RouteServer::Response(200, QByteArray(100000, 'y'), {}, "text/plain"));
    TIdHTTP http;
    TIdHTTP::Limits limits;
    limits.MaxBody = 100000;
    http.SetLimits(limits);
    EXPECT_EQ(http.Get(server.Url()).size(), 100000);
}

// One response whose head is at or over a limit; fails tells which of the two outcomes in the test
// applies.
struct LineCase
{
    const char *name;
    QByteArray response;
    bool fails;
};

void PrintTo(const LineCase &c, std::ostream *out)
{
    *out << c.name;
}

class HeadLines : public testing::TestWithParam<LineCase>
{
};

TEST_P(HeadLines, LongerThan16384BytesFail)
{
    const LineCase &c = GetParam();
    // The connection is held open, so the error must come from the client's own limit and not from
    // a close.
    TestServer server(Raw(c.response, After::Hold));
    TIdHTTP http;
    if (!c.fails) {
        EXPECT_EQ(http.Get(server.Url()), u"ok"_s);
        return;
    }
    // Just the expected type is caught. Any other exception leaves the test body and is reported
    // by GoogleTest as a failure.
    try {
        http.Get(server.Url());
        ADD_FAILURE() << "no error";
    } catch (const EIdMaxLineLengthExceeded &e) {
        EXPECT_EQ(e.Message(), u"行の最大サイズを超えています。"_s);
    }
}

QByteArray WithHeaderLine(qsizetype lineLength)
{
    // "X-Long: " takes 8 bytes, so 16384 gives 16376 letters. The count leaves out the line break,
    // and lineLength must not be below 8.
    const QByteArray line = "X-Long: " + QByteArray(lineLength - 8, 'a');
    return RouteServer::Response(200, "ok", line + "\r\n", "text/plain");
}

// Limits hold for a single line, for the number of lines and for the head as a whole. A short line
// has 12 bytes with its break, so 30000 of them make 360000 bytes, above the 262144 of a quarter
// mebibyte. The status line has 13 bytes before its 16400 letters and is thus 16413 long, which
// shows that it is measured like a header.
INSTANTIATE_TEST_SUITE_P(
    Lines, HeadLines,
    testing::Values(
        LineCase { "headerAtLimit", WithHeaderLine(16384), false },
        LineCase { "headerOverLimit", WithHeaderLine(16385), true },
        LineCase { "hugeHeader", WithHeaderLine(300000), true },
        LineCase { "headOfManyShortLinesOverAQuarterMebibyte",
                   RouteServer::Response(200, "ok", QByteArray("X-Short: 1\r\n").repeated(30000),
                                         "text/plain"),
                   true },
        // 4000 head lines (status line, three headers of the response's own and the empty
        // line among them) are read; one more fails, however short, with every libcurl.
        LineCase { "headOfFourThousandLines",
                   RouteServer::Response(200, "ok", QByteArray("X-Short: 1\r\n").repeated(3996),
                                         "text/plain"),
                   false },
        LineCase { "headOfFourThousandAndOneLines",
                   RouteServer::Response(200, "ok", QByteArray("X-Short: 1\r\n").repeated(3997),
                                         "text/plain"),
                   true },
        LineCase { "statusLineOverLimit",
                   "HTTP/1.1 200 " + QByteArray(16400, 'O') + "\r\nContent-Length: 2\r\n\r\nok",
                   true }));

} // namespace
