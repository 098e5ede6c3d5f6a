// The proxy a request goes through, read from the environment the way the web view reads it:
// Chromium on Linux, where the desktop gives it no proxy settings of its own, takes all_proxy,
// http_proxy, https_proxy, SOCKS_SERVER and no_proxy (either letter case) with its own rules.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The user information of a proxy variable's address, percent-decoded. The view ignores it
// (its engine asks for a proxy's password when the proxy demands one); the title client sends
// it to that proxy, and never to a server.
struct ProxyCredentials
{
    QByteArray User;
    QByteArray Password;
    bool operator==(const ProxyCredentials &) const = default;
};

struct ProxyServer
{
    enum Kind { Http, Socks4, Socks5 };
    Kind Type = Http;
    QByteArray Host; // lower case; an IPv6 address without brackets
    int Port = 0;
    std::optional<ProxyCredentials> Credentials; // none when the address names none
};

class EnvironmentProxy
{
public:
    // The value of an environment variable; none when it is not set (set and empty is "").
    using Lookup = std::function<std::optional<QByteArray>(const char *name)>;

    // Reads the variables once, as the web view does when it starts.
    explicit EnvironmentProxy(const Lookup &environment);

    // The proxy for a request to scheme ("http" or "https") host:port, host in its ASCII form
    // (an IPv6 address without brackets); none for a direct connection.
    std::optional<ProxyServer> For(const QString &scheme, const QByteArray &host, int port) const;

private:
    // One entry of no_proxy.
    struct BypassRule
    {
        enum Kind { HostPattern, Address, AddressBlock, SimpleHostNames, NotImplicit };
        Kind Type = HostPattern;
        QByteArray Scheme; // empty: any scheme
        QByteArray Pattern; // HostPattern: lower case, with "*" and "?"
        QByteArray Bytes; // Address, AddressBlock: 4 or 16 bytes
        int PrefixBits = 0; // AddressBlock
        int Port = -1; // HostPattern, Address: -1 for any port
    };
    static std::optional<BypassRule> ParseBypassRule(QByteArray raw);
    bool Bypassed(const QString &scheme, const QByteArray &host, int port) const;

    std::optional<ProxyServer> all_; // for every scheme (all_proxy, or SOCKS_SERVER)
    std::optional<ProxyServer> http_;
    std::optional<ProxyServer> https_;
    QList<BypassRule> bypass_; // a later rule wins over an earlier one
};
