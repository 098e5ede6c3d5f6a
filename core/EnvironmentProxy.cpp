// Chromium's reading of the proxy variables (net/proxy_resolution/proxy_config_service_linux.cc,
// GetConfigFromEnv) and of its bypass list (proxy_bypass_rules.cc), for the two schemes the
// title lookup fetches.
#include "core/EnvironmentProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <utility>

namespace {

constexpr int HttpProxyDefaultPort = 80;
constexpr int SocksDefaultPort = 1080;

// Like Chromium's environment, a variable not set under its name is looked up in the other
// letter case ("http_proxy", then "HTTP_PROXY"); one set empty hides the other.
std::optional<QByteArray> Variable(const EnvironmentProxy::Lookup &environment, const char *name)
{
    if (std::optional<QByteArray> value = environment(name))
        return value;
    const QByteArray other = name[0] >= 'a' && name[0] <= 'z' ? QByteArray(name).toUpper()
                                                              : QByteArray(name).toLower();
    return environment(other.constData());
}

bool IsPortText(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return text.toInt() <= 65535;
}

// "host", "host:port", "[v6]" or "[v6]:port"; port -1 when none is given.
bool SplitHostAndPort(const QByteArray &text, QByteArray *host, int *port)
{
    QByteArray rest;
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        if (close < 0)
            return false;
        *host = text.mid(1, close - 1);
        rest = text.mid(close + 1);
    } else {
        const qsizetype colon = text.indexOf(':');
        if (colon >= 0 && text.indexOf(':', colon + 1) >= 0)
            return false;
        *host = colon < 0 ? text : text.left(colon);
        rest = colon < 0 ? QByteArray() : text.mid(colon);
    }
    *port = -1;
    if (!rest.isEmpty()) {
        if (!rest.startsWith(':') || !IsPortText(rest.mid(1)))
            return false;
        *port = rest.mid(1).toInt();
    }
    return !host->isEmpty();
}

// User information up to the first "@", split at its first ":", each part percent-decoded;
// none when it is empty.
std::optional<ProxyCredentials> Credentials(const QByteArray &userInformation)
{
    if (userInformation.isEmpty())
        return std::nullopt;
    const qsizetype colon = userInformation.indexOf(':');
    ProxyCredentials credentials;
    credentials.User = QByteArray::fromPercentEncoding(colon < 0 ? userInformation
                                                                 : userInformation.left(colon));
    if (colon >= 0)
        credentials.Password = QByteArray::fromPercentEncoding(userInformation.mid(colon + 1));
    return credentials;
}

// A proxy variable's value the way Chromium reads it: any scheme is dropped (so the proxy is
// an HTTP proxy, whatever the value names, unless it came from SOCKS_SERVER), user information
// up to the first "@" is taken out of the route (kept as the credentials), one trailing slash
// is allowed. None when the value is empty or unreadable.
std::optional<ProxyServer> ParseProxy(QByteArray value, ProxyServer::Kind kind)
{
    if (value.isEmpty())
        return std::nullopt;
    if (kind == ProxyServer::Socks5 && value.toLower().startsWith("socks4://"))
        kind = ProxyServer::Socks4;
    const qsizetype scheme = value.indexOf("://");
    if (scheme >= 0)
        value.remove(0, scheme + 3);
    QByteArray userInformation;
    const qsizetype at = value.indexOf('@');
    if (at >= 0) {
        userInformation = value.left(at);
        value.remove(0, at + 1);
    }
    if (value.endsWith('/'))
        value.chop(1);
    value = value.trimmed();
    ProxyServer proxy;
    proxy.Type = kind;
    if (!SplitHostAndPort(value, &proxy.Host, &proxy.Port))
        return std::nullopt;
    for (char c : std::as_const(proxy.Host)) {
        if (c <= ' ' || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\' || c == 0x7f)
            return std::nullopt;
    }
    proxy.Host = proxy.Host.toLower();
    if (proxy.Port < 0)
        proxy.Port = kind == ProxyServer::Http ? HttpProxyDefaultPort : SocksDefaultPort;
    proxy.Credentials = Credentials(userInformation);
    return proxy;
}

// A strict IP literal (dotted IPv4, or IPv6 without brackets) as 4 or 16 bytes.
QByteArray IpLiteralBytes(const QByteArray &text)
{
    in6_addr v6 {};
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1)
        return QByteArray(reinterpret_cast<const char *>(&v6), 16);
    in_addr v4 {};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return QByteArray(reinterpret_cast<const char *>(&v4), 4);
    return {};
}

// The address a request's host stands for, read as the resolver and Chromium's URL parser
// read numbers ("127.1" and "0x7f000001" are 127.0.0.1); empty for a host name.
QByteArray HostAddressBytes(const QByteArray &host)
{
    in6_addr v6 {};
    if (host.contains(':'))
        return inet_pton(AF_INET6, host.constData(), &v6) == 1
            ? QByteArray(reinterpret_cast<const char *>(&v6), 16)
            : QByteArray();
    in_addr v4 {};
    if (inet_aton(host.constData(), &v4) == 1)
        return QByteArray(reinterpret_cast<const char *>(&v4), 4);
    return {};
}

// The host as Chromium's URL parser writes it: an address in its usual text form (IPv6 in
// brackets), a name in lower case.
QByteArray CanonicalHost(const QByteArray &host, const QByteArray &address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.size() == 4)
        return inet_ntop(AF_INET, address.constData(), text, sizeof text);
    if (address.size() == 16)
        return '[' + QByteArray(inet_ntop(AF_INET6, address.constData(), text, sizeof text)) + ']';
    return host.toLower();
}

bool InBlock(const QByteArray &address, const QByteArray &block, int prefixBits)
{
    if (address.size() != block.size())
        return false;
    for (int bit = 0; bit < prefixBits; ++bit) {
        const int mask = 0x80 >> (bit % 8);
        if ((address.at(bit / 8) & mask) != (block.at(bit / 8) & mask))
            return false;
    }
    return true;
}

// Chromium's implicit bypass: localhost names, loopback and link-local addresses.
bool IsLocal(const QByteArray &host, const QByteArray &address)
{
    if (host == "localhost" || host == "localhost." || host.endsWith(".localhost")
        || host.endsWith(".localhost."))
        return true;
    static const QByteArray V4Loopback("\x7f\0\0\0", 4);
    static const QByteArray V4LinkLocal("\xa9\xfe\0\0", 4);
    static const QByteArray V6Loopback = QByteArray(15, '\0') + '\x01';
    static const QByteArray V6LinkLocal = "\xfe\x80" + QByteArray(14, '\0');
    static const QByteArray V6MappedLoopback
        = QByteArray(10, '\0') + "\xff\xff\x7f" + '\0' + '\0' + '\0';
    return InBlock(address, V4Loopback, 8) || InBlock(address, V4LinkLocal, 16)
        || InBlock(address, V6Loopback, 128) || InBlock(address, V6LinkLocal, 10)
        || InBlock(address, V6MappedLoopback, 104);
}

// Wildcard match as Chromium's MatchPattern: "*" any run of characters, "?" any one.
bool MatchesPattern(const QByteArray &text, const QByteArray &pattern)
{
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern.at(p) == '?' || pattern.at(p) == text.at(t))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern.at(p) == '*') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

EnvironmentProxy::EnvironmentProxy(const Lookup &environment)
{
    // auto_proxy (a proxy script, or detection) has no counterpart here: the variables below
    // are read as if it were unset.
    const auto proxyIn = [&environment](const char *name, ProxyServer::Kind kind) {
        return ParseProxy(Variable(environment, name).value_or(QByteArray()), kind);
    };
    all_ = proxyIn("all_proxy", ProxyServer::Http);
    if (!all_) {
        http_ = proxyIn("http_proxy", ProxyServer::Http);
        https_ = proxyIn("https_proxy", ProxyServer::Http);
    }
    // A proxy for ftp alone still counts as a setting: then http and https go direct.
    if (!all_ && !http_ && !https_ && !proxyIn("ftp_proxy", ProxyServer::Http)) {
        const ProxyServer::Kind socks = Variable(environment, "SOCKS_VERSION") == "4"
            ? ProxyServer::Socks4
            : ProxyServer::Socks5;
        all_ = proxyIn("SOCKS_SERVER", socks);
    }
    const QByteArray noProxy = Variable(environment, "no_proxy").value_or(QByteArray());
    for (const QByteArray &entry : noProxy.split(',')) {
        for (const QByteArray &raw : entry.split(';')) {
            if (std::optional<BypassRule> rule = ParseBypassRule(raw))
                bypass_.append(*rule);
        }
    }
}

std::optional<EnvironmentProxy::BypassRule> EnvironmentProxy::ParseBypassRule(QByteArray raw)
{
    raw = raw.trimmed();
    BypassRule rule;
    if (raw.toLower() == "<local>") {
        rule.Type = BypassRule::SimpleHostNames;
        return rule;
    }
    if (raw.toLower() == "<-loopback>") {
        rule.Type = BypassRule::NotImplicit;
        return rule;
    }
    const qsizetype scheme = raw.indexOf("://");
    if (scheme >= 0) {
        rule.Scheme = raw.left(scheme);
        raw.remove(0, scheme + 3);
        if (rule.Scheme.isEmpty())
            return std::nullopt;
    }
    if (raw.isEmpty())
        return std::nullopt;

    if (raw.contains('/')) {
        const qsizetype slash = raw.indexOf('/');
        const QByteArray prefix = raw.mid(slash + 1);
        rule.Type = BypassRule::AddressBlock;
        rule.Bytes = IpLiteralBytes(raw.left(slash));
        bool ok = false;
        rule.PrefixBits = prefix.toInt(&ok);
        if (rule.Bytes.isEmpty() || !ok || prefix.startsWith('+') || prefix.startsWith('-')
            || rule.PrefixBits > rule.Bytes.size() * 8)
            return std::nullopt;
        return rule;
    }

    QByteArray host;
    int port = -1;
    if (SplitHostAndPort(raw, &host, &port)) {
        const QByteArray bytes = IpLiteralBytes(host);
        if (!bytes.isEmpty()) {
            rule.Type = BypassRule::Address;
            rule.Bytes = bytes;
            rule.Port = port;
            return rule;
        }
    }

    const qsizetype colon = raw.lastIndexOf(':');
    if (colon >= 0) {
        const QByteArray portText = raw.mid(colon + 1);
        if (!IsPortText(portText))
            return std::nullopt;
        rule.Port = portText.toInt();
        raw.truncate(colon);
    }
    // no_proxy matches by suffix: "example.com" and ".example.com" both stand for
    // "*example.com" (so "badexample.com" too, as in the web view).
    if (!raw.startsWith('*'))
        raw.prepend('*');
    rule.Type = BypassRule::HostPattern;
    rule.Pattern = raw.toLower();
    return rule;
}

bool EnvironmentProxy::Bypassed(const QString &scheme, const QByteArray &host, int port) const
{
    const QByteArray address = HostAddressBytes(host);
    const QByteArray canonical = CanonicalHost(host, address);
    const bool local = IsLocal(canonical, address);
    for (auto rule = bypass_.crbegin(); rule != bypass_.crend(); ++rule) {
        if (!rule->Scheme.isEmpty() && rule->Scheme != scheme.toLatin1())
            continue;
        switch (rule->Type) {
        case BypassRule::SimpleHostNames:
            if (address.isEmpty() && !canonical.contains('.'))
                return true;
            break;
        case BypassRule::NotImplicit:
            if (local)
                return false;
            break;
        case BypassRule::AddressBlock:
            if (InBlock(address, rule->Bytes, rule->PrefixBits))
                return true;
            break;
        case BypassRule::Address:
            if (address == rule->Bytes && (rule->Port <= 0 || rule->Port == port))
                return true;
            break;
        case BypassRule::HostPattern:
            if ((rule->Port < 0 || rule->Port == port) && MatchesPattern(canonical, rule->Pattern))
                return true;
            break;
        }
    }
    return local;
}

std::optional<ProxyServer> EnvironmentProxy::For(const QString &scheme, const QByteArray &host,
                                                 int port) const
{
    const std::optional<ProxyServer> &proxy
        = all_ ? all_ : (scheme == QLatin1String("https") ? https_ : http_);
    if (!proxy || Bypassed(scheme, host, port))
        return std::nullopt;
    return proxy;
}
