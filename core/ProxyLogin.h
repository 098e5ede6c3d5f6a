// What answers a proxy's demand for a login in the web view: the credentials the environment
// gives for that proxy, once, and after that the user.
#pragma once

#include "core/EnvironmentProxy.h"

#include <QSet>
#include <QString>
#include <QUrl>

class ProxyLogin
{
public:
    explicit ProxyLogin(EnvironmentProxy proxies);

    // The view's request for url went through proxyHost (the engine names the host alone),
    // which asks for a login. The environment's credentials, when the proxy the environment
    // names for url is that host and its address carries them, and they were not offered to it
    // before: the engine keeps credentials that worked, so a second demand means they were
    // refused. None: ask the user.
    std::optional<ProxyCredentials> Offer(const QUrl &url, const QString &proxyHost);

private:
    EnvironmentProxy proxies_;
    QSet<QByteArray> offered_; // proxy hosts, as "host:port"
};
