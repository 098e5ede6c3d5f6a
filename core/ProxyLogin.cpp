/*
 * Answers a proxy's login demand by looking up the environment's proxy for the URL and checking
 * that it is the host that asked. A check that fails returns before offered_ changes, so it does
 * not use up the single offer.
 */
#include "core/ProxyLogin.h"

#include <utility>

ProxyLogin::ProxyLogin(EnvironmentProxy proxies) : proxies_(std::move(proxies)) { }

std::optional<ProxyCredentials> ProxyLogin::Offer(const QUrl &url, const QString &proxyHost)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    const std::optional<ProxyServer> proxy
        = proxies_.For(scheme, url.host(QUrl::FullyEncoded).toLatin1(), port);
    if (!proxy || !proxy->Credentials || proxy->Type != ProxyServer::Http)
        return std::nullopt;
    QString host = proxyHost.toLower();
    // An IPv6 host may come in brackets: "[::1]" is compared as "::1".
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (host.toLatin1() != proxy->Host)
        return std::nullopt;
    const QByteArray key = proxy->Host + ':' + QByteArray::number(proxy->Port);
    if (offered_.contains(key))
        return std::nullopt;
    offered_.insert(key);
    return proxy->Credentials;
}
