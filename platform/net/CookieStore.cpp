#include "platform/net/CookieStore.h"

#include <QHash>
#include <QHostAddress>
#include <QNetworkCookie>
#include <QUrl>

void CookieStore::Store(const QList<QByteArray> &setCookieValues, const QUrl &url)
{
    QList<QNetworkCookie> received;
    for (const QByteArray &value : setCookieValues) {
        for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(value)) {
            if (cookie.name().size() + cookie.value().size() <= MaxCookieBytes)
                received.append(cookie);
        }
    }
    // One response sets cookies for one host: more than a domain may keep would only push out
    // each other, and Qt's jar inserts each in time linear in its size.
    if (received.size() > MaxPerDomain)
        received = received.mid(received.size() - MaxPerDomain);
    if (received.isEmpty())
        return;
    setCookiesFromUrl(received, url);
    EvictOldest();
}

QByteArray CookieStore::HeaderValue(const QUrl &url) const
{
    QByteArrayList pairs;
    for (const QNetworkCookie &cookie : cookiesForUrl(url))
        pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    return pairs.join("; ");
}

bool CookieStore::validateCookie(const QNetworkCookie &cookie, const QUrl &url) const
{
    // An address is no domain name: a cookie from one applies to that very address only
    // (Qt's jar would take ".0.0.1" from 127.0.0.1 and send it to every x.0.0.1).
    const QString host = url.host();
    if (!QHostAddress(host).isNull() && !cookie.domain().isEmpty()) {
        QString domain = cookie.domain();
        if (domain.startsWith(QLatin1Char('.')))
            domain.remove(0, 1);
        if (domain.compare(host, Qt::CaseInsensitive) != 0)
            return false;
    }
    return QNetworkCookieJar::validateCookie(cookie, url);
}

void CookieStore::EvictOldest()
{
    // The jar appends new and replaced cookies at the end: the front holds the oldest.
    QList<QNetworkCookie> cookies = allCookies();
    QHash<QString, qsizetype> perDomain;
    for (const QNetworkCookie &cookie : cookies)
        ++perDomain[cookie.domain()];
    QList<QNetworkCookie> kept;
    qsizetype excess = cookies.size() - MaxTotal;
    for (const QNetworkCookie &cookie : cookies) {
        qsizetype &count = perDomain[cookie.domain()];
        if (count > MaxPerDomain || excess > 0) {
            --count;
            --excess;
            continue;
        }
        kept.append(cookie);
    }
    if (kept.size() != cookies.size())
        setAllCookies(kept);
}
