// A proxy's demand for a login in the view: the environment's credentials for that proxy are
// offered once; then, and for any other proxy or without credentials, the user is asked.
#include "core/ProxyLogin.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ProxyLogin LoginFor(QHash<QByteArray, QByteArray> environment)
{
    return ProxyLogin(
        EnvironmentProxy([environment](const char *name) -> std::optional<QByteArray> {
            const auto found = environment.constFind(name);
            return found == environment.cend() ? std::nullopt : std::optional(*found);
        }));
}

QByteArray Described(const std::optional<ProxyCredentials> &credentials)
{
    return credentials ? credentials->User + ' ' + credentials->Password : QByteArray("ask");
}

TEST(ProxyLogin, EnvironmentsCredentialsOnceThenTheUser)
{
    ProxyLogin login = LoginFor({ { "http_proxy", "http://us%40er:p%40ss@Proxy.Example:3128" },
                                  { "https_proxy", "http://other:pw@second.example:8080" } });
    const QUrl page(u"http://site.test/page"_s);
    EXPECT_EQ(Described(login.Offer(page, u"proxy.example"_s)), "us@er p@ss");
    // Asked again: the proxy refused them.
    EXPECT_EQ(Described(login.Offer(page, u"proxy.example"_s)), "ask");
    EXPECT_EQ(Described(login.Offer(QUrl(u"http://else.test/"_s), u"PROXY.example"_s)), "ask");
    // Another proxy keeps its own turn.
    EXPECT_EQ(Described(login.Offer(QUrl(u"https://site.test/"_s), u"second.example"_s)),
              "other pw");
}

struct AskCase
{
    const char *what;
    QHash<QByteArray, QByteArray> environment;
    const char *url;
    const char *proxyHost;
};

void PrintTo(const AskCase &c, std::ostream *out)
{
    *out << c.what;
}

class ProxyLoginAsks : public testing::TestWithParam<AskCase>
{
};

// The environment's credentials never go to a host other than the proxy it names for the
// address.
TEST_P(ProxyLoginAsks, TheUser)
{
    const AskCase &c = GetParam();
    ProxyLogin login = LoginFor(c.environment);
    EXPECT_EQ(
        Described(login.Offer(QUrl(QString::fromLatin1(c.url)), QString::fromLatin1(c.proxyHost))),
        "ask");
}

using Env = QHash<QByteArray, QByteArray>;

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyLoginAsks,
    testing::Values(
        AskCase { "no credentials", Env { { "http_proxy", "http://proxy.example:3128" } },
                  "http://site.test/", "proxy.example" },
        AskCase { "another proxy asks", Env { { "http_proxy", "http://u:p@proxy.example:3128" } },
                  "http://site.test/", "evil.example" },
        AskCase { "the address goes past the proxy",
                  Env { { "http_proxy", "http://u:p@proxy.example" }, { "no_proxy", "site.test" } },
                  "http://site.test/", "proxy.example" },
        AskCase { "another scheme's proxy",
                  Env { { "https_proxy", "http://u:p@proxy.example:3128" } }, "http://site.test/",
                  "proxy.example" },
        AskCase { "not a web address", Env { { "all_proxy", "http://u:p@proxy.example:3128" } },
                  "ftp://site.test/", "proxy.example" }));

} // namespace
