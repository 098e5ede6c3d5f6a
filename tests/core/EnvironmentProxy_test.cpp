// The proxy of the environment, read as the web view reads it, for the title lookup's requests.
#include "core/EnvironmentProxy.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

struct RouteCase
{
    const char *what;
    QHash<QByteArray, QByteArray> environment;
    const char *address; // scheme://host:port
    const char *proxy; // "http://host:port", "socks5://host:port"...; empty: direct
};

void PrintTo(const RouteCase &c, std::ostream *out)
{
    *out << c.what;
}

QByteArray Describe(const std::optional<ProxyServer> &proxy)
{
    if (!proxy)
        return {};
    const char *scheme = proxy->Type == ProxyServer::Http ? "http"
        : proxy->Type == ProxyServer::Socks4              ? "socks4"
                                                          : "socks5";
    const QByteArray host = proxy->Host.contains(':') ? '[' + proxy->Host + ']' : proxy->Host;
    return scheme + QByteArray("://") + host + ':' + QByteArray::number(proxy->Port);
}

class EnvironmentProxyCases : public testing::TestWithParam<RouteCase>
{
};

TEST_P(EnvironmentProxyCases, ChoosesTheViewsRoute)
{
    const RouteCase &c = GetParam();
    const EnvironmentProxy proxies([&c](const char *name) -> std::optional<QByteArray> {
        const auto found = c.environment.constFind(name);
        return found == c.environment.cend() ? std::nullopt : std::optional(*found);
    });
    const QByteArray address(c.address);
    const qsizetype scheme = address.indexOf("://");
    const qsizetype colon = address.lastIndexOf(':');
    QByteArray host = address.mid(scheme + 3, colon - scheme - 3);
    if (host.startsWith('['))
        host = host.mid(1, host.size() - 2);
    EXPECT_EQ(Describe(proxies.For(QString::fromLatin1(address.left(scheme)), host,
                                   address.mid(colon + 1).toInt())),
              QByteArray(c.proxy));
}

using Env = QHash<QByteArray, QByteArray>;

INSTANTIATE_TEST_SUITE_P(
    Variables, EnvironmentProxyCases,
    testing::Values(
        RouteCase { "nothing set", Env {}, "http://example.com:80", "" },
        RouteCase { "http_proxy", Env { { "http_proxy", "proxy:3128" } }, "http://example.com:80",
                    "http://proxy:3128" },
        RouteCase { "http_proxy leaves https direct", Env { { "http_proxy", "proxy:3128" } },
                    "https://example.com:443", "" },
        RouteCase { "https_proxy", Env { { "https_proxy", "http://proxy:3128/" } },
                    "https://example.com:443", "http://proxy:3128" },
        RouteCase { "upper case", Env { { "HTTPS_PROXY", "proxy:8080" } },
                    "https://example.com:443", "http://proxy:8080" },
        RouteCase { "lower case first",
                    Env { { "http_proxy", "lower:1" }, { "HTTP_PROXY", "upper:2" } },
                    "http://example.com:80", "http://lower:1" },
        RouteCase { "lower case set empty hides upper case",
                    Env { { "http_proxy", "" }, { "HTTP_PROXY", "upper:2" } },
                    "http://example.com:80", "" },
        RouteCase { "all_proxy for both schemes", Env { { "all_proxy", "proxy:3128" } },
                    "https://example.com:443", "http://proxy:3128" },
        RouteCase { "all_proxy wins over http_proxy",
                    Env { { "ALL_PROXY", "all:1" }, { "http_proxy", "http:2" } },
                    "http://example.com:80", "http://all:1" },
        RouteCase { "unreadable all_proxy is passed over",
                    Env { { "all_proxy", "a:b:c" }, { "http_proxy", "http:2" } },
                    "http://example.com:80", "http://http:2" },
        RouteCase { "any scheme in the value stands for an HTTP proxy",
                    Env { { "all_proxy", "socks5://proxy:1080" } }, "http://example.com:80",
                    "http://proxy:1080" },
        RouteCase { "default port 80, user information not part of the route",
                    Env { { "http_proxy", "http://user:secret@Proxy.Example" } },
                    "http://example.com:80", "http://proxy.example:80" },
        RouteCase { "IPv6 proxy", Env { { "http_proxy", "http://[::1]:3128" } },
                    "http://example.com:80", "http://[::1]:3128" },
        RouteCase { "SOCKS_SERVER", Env { { "SOCKS_SERVER", "socks.example:1080" } },
                    "https://example.com:443", "socks5://socks.example:1080" },
        RouteCase { "SOCKS_VERSION 4",
                    Env { { "SOCKS_SERVER", "socks.example" }, { "SOCKS_VERSION", "4" } },
                    "http://example.com:80", "socks4://socks.example:1080" },
        RouteCase { "SOCKS_SERVER only without other proxies",
                    Env { { "SOCKS_SERVER", "socks:1" }, { "https_proxy", "proxy:2" } },
                    "http://example.com:80", "" },
        RouteCase { "ftp_proxy alone leaves the web direct",
                    Env { { "ftp_proxy", "ftp:1" }, { "SOCKS_SERVER", "socks:2" } },
                    "http://example.com:80", "" }));

INSTANTIATE_TEST_SUITE_P(
    Bypass, EnvironmentProxyCases,
    testing::Values(
        RouteCase { "loopback address", Env { { "all_proxy", "proxy:3128" } },
                    "http://127.0.0.1:8080", "" },
        RouteCase { "loopback, another way of writing it", Env { { "all_proxy", "proxy:3128" } },
                    "http://0x7f.1:8080", "" },
        RouteCase { "IPv6 loopback", Env { { "all_proxy", "proxy:3128" } }, "http://[::1]:80", "" },
        RouteCase { "localhost names", Env { { "all_proxy", "proxy:3128" } },
                    "http://app.LOCALHOST:80", "" },
        RouteCase { "link-local", Env { { "all_proxy", "proxy:3128" } }, "http://169.254.1.2:80",
                    "" },
        RouteCase { "<-loopback> sends loopback to the proxy",
                    Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "<-loopback>" } },
                    "http://127.0.0.1:8080", "http://proxy:3128" },
        RouteCase { "a later rule wins",
                    Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "<-loopback>,localhost" } },
                    "http://localhost:80", "" },
        RouteCase { "suffix of a name",
                    Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "example.com" } },
                    "https://www.EXAMPLE.com:443", "" },
        RouteCase { "suffix without a dot, as the view reads it",
                    Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "example.com" } },
                    "http://badexample.com:80", "" },
        RouteCase { "other names still go through",
                    Env { { "all_proxy", "proxy:3128" }, { "no_proxy", ".example.com" } },
                    "http://example.org:80", "http://proxy:3128" },
        RouteCase { "upper case NO_PROXY, blanks and semicolons",
                    Env { { "https_proxy", "proxy:3128" }, { "NO_PROXY", " a.test ; b.test " } },
                    "https://b.test:443", "" },
        RouteCase { "star", Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "*" } },
                    "http://example.com:80", "" },
        RouteCase { "port of a rule",
                    Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "example.com:8080" } },
                    "http://example.com:80", "http://proxy:3128" },
        RouteCase { "scheme of a rule",
                    Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "https://example.com" } },
                    "https://example.com:443", "" },
        RouteCase { "scheme of a rule, another scheme",
                    Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "https://example.com" } },
                    "http://example.com:80", "http://proxy:3128" },
        RouteCase { "address", Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "10.1.2.3" } },
                    "http://10.1.2.3:80", "" },
        RouteCase { "address is not a suffix",
                    Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "0.1.2.3" } },
                    "http://10.1.2.3:80", "http://proxy:3128" },
        RouteCase { "address block",
                    Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "10.0.0.0/8" } },
                    "http://10.200.0.1:80", "" },
        RouteCase { "IPv6 block", Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "fd00::/8" } },
                    "http://[fd12::1]:80", "" },
        RouteCase { "<local> for names without a dot",
                    Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "<local>" } },
                    "http://intranet:80", "" },
        RouteCase { "<local> leaves dotted names",
                    Env { { "all_proxy", "proxy:3128" }, { "no_proxy", "<local>" } },
                    "http://intra.net:80", "http://proxy:3128" }));

// The user information of a proxy's address: the credentials for that proxy, percent-decoded,
// split at the first colon.
struct CredentialCase
{
    const char *what;
    QHash<QByteArray, QByteArray> environment;
    const char *address; // scheme://host:port
    bool given;
    const char *user;
    const char *password;
};

void PrintTo(const CredentialCase &c, std::ostream *out)
{
    *out << c.what;
}

class ProxyCredentialCases : public testing::TestWithParam<CredentialCase>
{
};

TEST_P(ProxyCredentialCases, TakesTheProxysUserInformation)
{
    const CredentialCase &c = GetParam();
    const EnvironmentProxy proxies([&c](const char *name) -> std::optional<QByteArray> {
        const auto found = c.environment.constFind(name);
        return found == c.environment.cend() ? std::nullopt : std::optional(*found);
    });
    const QByteArray address(c.address);
    const qsizetype scheme = address.indexOf("://");
    const qsizetype colon = address.lastIndexOf(':');
    const std::optional<ProxyServer> proxy
        = proxies.For(QString::fromLatin1(address.left(scheme)),
                      address.mid(scheme + 3, colon - scheme - 3), address.mid(colon + 1).toInt());
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->Credentials.has_value(), c.given);
    if (proxy->Credentials) {
        EXPECT_EQ(proxy->Credentials->User, QByteArray(c.user));
        EXPECT_EQ(proxy->Credentials->Password, QByteArray(c.password));
    }
}

INSTANTIATE_TEST_SUITE_P(
    UserInformation, ProxyCredentialCases,
    testing::Values(
        CredentialCase { "user and password", Env { { "http_proxy", "http://user:pw@proxy:3128" } },
                         "http://example.com:80", true, "user", "pw" },
        CredentialCase { "percent-escapes decoded",
                         Env { { "https_proxy", "http://us%3Aer%40x:p%40ss%25:@proxy" } },
                         "https://example.com:443", true, "us:er@x", "p@ss%:" },
        CredentialCase { "without scheme", Env { { "http_proxy", "user:pw@proxy:3128" } },
                         "http://example.com:80", true, "user", "pw" },
        CredentialCase { "user alone", Env { { "all_proxy", "http://user@proxy" } },
                         "https://example.com:443", true, "user", "" },
        CredentialCase { "empty password", Env { { "all_proxy", "http://user:@proxy" } },
                         "http://example.com:80", true, "user", "" },
        CredentialCase { "none", Env { { "http_proxy", "http://proxy:3128" } },
                         "http://example.com:80", false, "", "" },
        CredentialCase { "an empty user information is none",
                         Env { { "http_proxy", "http://@proxy:3128" } }, "http://example.com:80",
                         false, "", "" },
        CredentialCase {
            "each scheme its own proxy's",
            Env { { "http_proxy", "http://a:1@proxy:1" }, { "https_proxy", "http://b:2@proxy:2" } },
            "https://example.com:443", true, "b", "2" },
        CredentialCase { "SOCKS_SERVER", Env { { "SOCKS_SERVER", "socks5://u:p@socks:1080" } },
                         "http://example.com:80", true, "u", "p" }));

} // namespace
