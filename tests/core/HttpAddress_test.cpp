// Address splitting, request target, Host value and redirect resolution, as tables.
#include "core/HttpAddress.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks how an http or https address is cut into scheme, host and port, and what is built from
// those parts. Most tables start from SplitHttpAddress: its result feeds RequestTarget,
// HostHeaderValue and ConnectHost, and is the base against which ResolveLocation reads a redirect.
// ViewAddress works on the typed text instead, and its table compares the host QUrl finds in the
// rewritten text with the host the split gives. Each parameterised table has a row struct, a
// fixture, one test body and a list of rows, so a new case is normally just a new row.
struct SplitCase
{
    const char16_t *address;
    const char *scheme;
    const char16_t *host;
    // An IPv6 host is held without its brackets, so this flag is what tells `::1` apart from a
    // name when the Host value needs them back.
    bool ipv6;
    int port;
    const char *target;
    const char *hostHeader;
};

class SplitHttpAddressTable : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitHttpAddressTable, GivesRequestTargetAndHost)
{
    const SplitCase &c = GetParam();
    const auto address = SplitHttpAddress(QString::fromUtf16(c.address));
    // ASSERT, not EXPECT: the lines below dereference the optional, so the test has to stop here
    // when the split gave nothing.
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->Scheme, QLatin1String(c.scheme));
    EXPECT_EQ(address->Host, QString::fromUtf16(c.host));
    EXPECT_EQ(address->HostIsIpv6, c.ipv6);
    EXPECT_EQ(address->Port, c.port);
    EXPECT_EQ(RequestTarget(*address), QByteArray(c.target));
    EXPECT_EQ(HostHeaderValue(*address), QByteArray(c.hostHeader));
}

// The rows fix these rules: user info ends at the last `@`, so `a@b@h:81` has host `h`; the
// fragment is dropped, and so is an empty query; a backslash turns into a slash only before the
// `?`. Blanks, control characters and non-ASCII text are percent-encoded, so a CR LF in the
// address cannot start a new header line, while an existing `%41` is not encoded twice. Host keeps
// the typed letter case and Unicode form; only the Host value carries the `xn--` form.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SplitHttpAddressTable,
    testing::Values(
        SplitCase { u"http://example.com", "http", u"example.com", false, 80, "/", "example.com" },
        SplitCase { u"https://example.com/a/b.html", "https", u"example.com", false, 443,
                    "/a/b.html", "example.com" },
        SplitCase { u"HtTpS://Example.COM/", "https", u"Example.COM", false, 443, "/",
                    "Example.COM" },
        SplitCase { u"http://h/p?q=1&r=%41", "http", u"h", false, 80, "/p?q=1&r=%41", "h" },
        SplitCase { u"http://h/p?", "http", u"h", false, 80, "/p", "h" },
        SplitCase { u"http://h?q", "http", u"h", false, 80, "/?q", "h" },
        SplitCase { u"http://h/p#frag?x", "http", u"h", false, 80, "/p", "h" },
        SplitCase { u"http://h/p?q#frag", "http", u"h", false, 80, "/p?q", "h" },
        SplitCase { u"http://h#frag", "http", u"h", false, 80, "/", "h" },
        SplitCase { u"http://user:pw@h/p", "http", u"h", false, 80, "/p", "h" },
        SplitCase { u"http://a@b@h:81/", "http", u"h", false, 81, "/", "h:81" },
        SplitCase { u"http://h:8080/p", "http", u"h", false, 8080, "/p", "h:8080" },
        SplitCase { u"http://h:80/p", "http", u"h", false, 80, "/p", "h" },
        SplitCase { u"https://h:443/", "https", u"h", false, 443, "/", "h" },
        SplitCase { u"https://h:80/", "https", u"h", false, 80, "/", "h:80" },
        SplitCase { u"http://h:/p", "http", u"h", false, 80, "/p", "h" },
        SplitCase { u"http://[::1]/p", "http", u"::1", true, 80, "/p", "[::1]" },
        SplitCase { u"http://[::1]:8080/", "http", u"::1", true, 8080, "/", "[::1]:8080" },
        SplitCase { u"http://h\\a\\b?x\\y", "http", u"h", false, 80, "/a/b?x\\y", "h" },
        SplitCase { u"http://h/a b?c d", "http", u"h", false, 80, "/a%20b?c%20d", "h" },
        SplitCase { u"http://h/\u65e5\u672c?\u00e9", "http", u"h", false, 80,
                    "/%E6%97%A5%E6%9C%AC?%C3%A9", "h" },
        SplitCase { u"http://h/a\r\nX: y\tz\u007f", "http", u"h", false, 80,
                    "/a%0D%0AX:%20y%09z%7F", "h" },
        SplitCase { u"http://h/%7e/\"<>{}|^`'", "http", u"h", false, 80, "/%7e/\"<>{}|^`'", "h" },
        SplitCase { u"http://\u65e5\u672c.jp/", "http", u"\u65e5\u672c.jp", false, 80, "/",
                    "xn--wgv71a.jp" }));

TEST(SplitHttpAddress, RefusesOtherSchemes)
{
    for (const char16_t *text : { u"ftp://h/", u"see http://h/", u"http:/h", u"example.com", u"",
                                  u"mailto:a@b", u"file:///etc/passwd" })
        EXPECT_FALSE(SplitHttpAddress(QString::fromUtf16(text)).has_value())
            << QString::fromUtf16(text).toStdString();
}

// A bad port or host does not make the split itself fail. It shows up later, as port -1 or as an
// empty ConnectHost, so a caller has to check both before connecting.
TEST(SplitHttpAddress, MarksUnusablePortsAndHosts)
{
    EXPECT_EQ(SplitHttpAddress(u"http://h:x/"_s)->Port, -1);
    // 65535 is the largest 16-bit port number, so 65536 is the first one refused.
    EXPECT_EQ(SplitHttpAddress(u"http://h:65536/"_s)->Port, -1);
    EXPECT_EQ(SplitHttpAddress(u"http://h:65535/"_s)->Port, 65535);
    // ConnectHost is empty for a missing host, a host with a blank or line break in it, and a
    // bracket that is never closed.
    EXPECT_TRUE(ConnectHost(*SplitHttpAddress(u"http:///p"_s)).isEmpty());
    EXPECT_TRUE(ConnectHost(*SplitHttpAddress(u"http://a b/"_s)).isEmpty());
    EXPECT_TRUE(ConnectHost(*SplitHttpAddress(u"http://a\r\nX:1/"_s)).isEmpty());
    EXPECT_TRUE(ConnectHost(*SplitHttpAddress(u"http://[::1/"_s)).isEmpty());
    // The connection takes the IPv6 address bare, unlike the Host value, which is `[::1]`.
    EXPECT_EQ(ConnectHost(*SplitHttpAddress(u"http://[::1]/"_s)), QByteArray("::1"));
}

struct LocationCase
{
    const char16_t *current;
    const char16_t *location;
    const char16_t *resolved;
};

class ResolveLocationTable : public testing::TestWithParam<LocationCase>
{
};

TEST_P(ResolveLocationTable, Resolves)
{
    const LocationCase &c = GetParam();
    const auto current = SplitHttpAddress(QString::fromUtf16(c.current));
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(ResolveLocation(*current, QString::fromUtf16(c.location)),
              QString::fromUtf16(c.resolved));
}

// A relative path replaces what follows the last slash, so `c` against `/a/b?q` gives `/a/c`, and
// extra `..` steps stop at the root. `?r` keeps the path, `#f` keeps path and query, and an empty
// location gives the current address again. A location with another scheme comes back unchanged;
// it is SplitHttpAddress that refuses it.
INSTANTIATE_TEST_SUITE_P(
    Locations, ResolveLocationTable,
    testing::Values(LocationCase { u"http://h/a/b", u"https://o:1/x", u"https://o:1/x" },
                    LocationCase { u"http://h/a/b", u"//o/x?y", u"http://o/x?y" },
                    LocationCase { u"http://u@h:81/a/b?q", u"/x?y", u"http://h:81/x?y" },
                    LocationCase { u"http://h/a/b?q", u"c", u"http://h/a/c" },
                    LocationCase { u"http://h/a/b/", u"c/d?e#f", u"http://h/a/b/c/d?e#f" },
                    LocationCase { u"http://h/a/b/c", u"../d", u"http://h/a/d" },
                    LocationCase { u"http://h/a/b", u"../../../d", u"http://h/d" },
                    LocationCase { u"http://h/a/b", u"./", u"http://h/a/" },
                    LocationCase { u"http://h/a/b?q", u"?r", u"http://h/a/b?r" },
                    LocationCase { u"http://h/a/b?q", u"#f", u"http://h/a/b?q#f" },
                    LocationCase { u"http://h/a/b?q", u"", u"http://h/a/b?q" },
                    LocationCase { u"http://[::1]:8/a", u"b", u"http://[::1]:8/b" },
                    LocationCase { u"http://h/a", u"\\x\\y?z\\w", u"http://h/x/y?z\\w" },
                    LocationCase { u"http://h/a", u"ftp://h/x", u"ftp://h/x" }));

// The view is handed the address as the client reads it: the host QUrl finds in the view's
// address is the host the client connects to.
struct ViewCase
{
    const char16_t *typed;
    const char16_t *forView;
    const char *host;
};

class ViewAddressTable : public testing::TestWithParam<ViewCase>
{
};

TEST_P(ViewAddressTable, OpensWhereTheClientFetches)
{
    const ViewCase &c = GetParam();
    const QString typed = QString::fromUtf16(c.typed);
    const QString forView = ViewAddress(typed);
    EXPECT_EQ(forView, QString::fromUtf16(c.forView));
    const auto client = SplitHttpAddress(typed);
    ASSERT_TRUE(client.has_value());
    // Lower-cased because QUrl gives hosts in lower case, while the typed address may hold `Good`.
    EXPECT_EQ(ConnectHost(*client).toLower(), QByteArray(c.host));
    EXPECT_EQ(QUrl(forView).host(), QLatin1String(c.host));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ViewAddressTable,
    testing::Values(ViewCase { u"https://good\\@evil/", u"https://good/@evil/", "good" },
                    ViewCase { u"https://good\\.evil.example/", u"https://good/.evil.example/",
                               "good" },
                    ViewCase { u"http://good\\\\evil/x", u"http://good//evil/x", "good" },
                    ViewCase { u"http://evil.example\\@good.example:8080/",
                               u"http://evil.example/@good.example:8080/", "evil.example" },
                    ViewCase { u"http://h\\a\\b?x\\y#z\\w", u"http://h/a/b?x\\y#z\\w", "h" },
                    ViewCase { u"http://h/a#f\\g?x\\y", u"http://h/a#f\\g?x\\y", "h" },
                    ViewCase { u"HTTPS://Good\\@evil/", u"HTTPS://Good/@evil/", "good" },
                    ViewCase { u"https://example.com/a/b?q=1", u"https://example.com/a/b?q=1",
                               "example.com" }));

// Only text that starts as an http or https address is rewritten. A backslash in a file name, in
// data or after leading words must come back untouched.
TEST(ViewAddress, LeavesOtherAddressesAsTheyAre)
{
    for (const char16_t *text : { u"file:///tmp/a\\b.html", u"about:blank", u"data:text/html,a\\b",
                                  u"words https://a\\b", u"ftp://h\\x/", u"" }) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_EQ(ViewAddress(QString::fromUtf16(text)), QString::fromUtf16(text));
    }
}

} // namespace
