// The page title client's cookies: Qt's cookie jar (RFC 6265 domain, path, expiry and secure
// rules), in memory only, with bounds on what one server can make it hold and send.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

class CookieStore : public QNetworkCookieJar
{
public:
    static constexpr qsizetype MaxCookieBytes = 4096; // name and value of one cookie
    static constexpr qsizetype MaxPerDomain = 180;
    static constexpr qsizetype MaxTotal = 3000;

    // Stores the cookies of a response's "Set-Cookie" values, received from url.
    void Store(const QList<QByteArray> &setCookieValues, const QUrl &url);
    // The "Cookie" header value for a request to url: name=value pairs joined by "; ";
    // empty when no stored cookie matches.
    QByteArray HeaderValue(const QUrl &url) const;

    qsizetype Count() const { return allCookies().size(); }

protected:
    bool validateCookie(const QNetworkCookie &cookie, const QUrl &url) const override;

private:
    void EvictOldest();
};
