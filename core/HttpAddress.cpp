// Address splitting and request-target building for the page title client. Nothing is
// decoded; only what cannot stand in a request line raw is percent-encoded.
#include "core/HttpAddress.h"

#include <QStringList>
#include <QUrl>

namespace {

const QString SchemeSeparator = QStringLiteral("://");

// Any scheme other than "https" counts as 80, which is enough because SplitHttpAddress lets only
// "http" and "https" through.
int DefaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

bool IsAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

// Beyond ASCII, blanks and control characters would corrupt the request line or inject header
// lines; they go out as percent-encoded UTF-8 bytes. Not QByteArray::toPercentEncoding: it
// always encodes "%", and the address's own escapes must go out untouched.
QByteArray EncodeForRequestLine(const QString &text)
{
    static const char Hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        // Plain char may be signed: without the cast a byte such as 0xC3 could be negative, pass
        // for a control character and index Hex out of range. As unsigned it splits into the
        // digits C and 3, so "é" (bytes C3 A9) goes out as "%C3%A9".
        const auto byte = static_cast<unsigned char>(ch);
        if (byte <= 0x20 || byte >= 0x7f) {
            out.append('%');
            out.append(Hex[byte >> 4]);
            out.append(Hex[byte & 0xf]);
        } else {
            out.append(ch);
        }
    }
    return out;
}

int ParsePort(const QString &text)
{
    // Five digits at most keep value within 99999, so the loop cannot overflow an int. "65536"
    // passes the loop and is refused by the last check; "00080" reads as 80.
    if (text.isEmpty() || text.size() > 5)
        return -1;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value <= 65535 ? value : -1;
}

// RFC 3986, 5.2.4.
QString RemoveDotSegments(const QString &path)
{
    // The leading "/" gives an empty first segment that stands for the root: "/a/b/../c" splits
    // into "", "a", "b", "..", "c" and joins again as "/a/c".
    const QStringList segments = path.split(QLatin1Char('/'));
    QStringList out;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &segment = segments.at(i);
        const bool last = i + 1 == segments.size();
        if (segment == QLatin1String(".")) {
            // A final "." or ".." names a folder, so an empty segment is added to make the joined
            // path end in a slash: "/a/b/.." becomes "/a/".
            if (last)
                out.append(QString());
        } else if (segment == QLatin1String("..")) {
            // The root's empty segment must stay, so ".." at the top removes nothing and "/../a"
            // becomes "/a".
            if (out.size() > 1)
                out.removeLast();
            if (last)
                out.append(QString());
        } else {
            out.append(segment);
        }
    }
    QString result = out.join(QLatin1Char('/'));
    if (!result.startsWith(QLatin1Char('/')))
        result.prepend(QLatin1Char('/'));
    return result;
}

bool HasScheme(const QString &text)
{
    // A scheme is an ASCII letter followed by letters, digits, "+", "-" or "." up to a colon. Any
    // other character before the colon ends the search, so "page?u=a:b" stops at "?" and counts as
    // relative.
    if (text.isEmpty() || !text.at(0).isLetter() || text.at(0).unicode() > 0x7f)
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(':'))
            return true;
        const bool schemeChar = c.unicode() < 0x80
            && (c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-')
                || c == QLatin1Char('.'));
        if (!schemeChar)
            return false;
    }
    return false;
}

QString Authority(const HttpAddress &address)
{
    // The port is repeated from PortText, not Port, so one that ParsePort refused stays as typed
    // instead of turning into "-1".
    QString authority
        = address.HostIsIpv6 ? QLatin1Char('[') + address.Host + QLatin1Char(']') : address.Host;
    if (!address.PortText.isEmpty())
        authority += QLatin1Char(':') + address.PortText;
    return authority;
}

} // namespace

std::optional<HttpAddress> SplitHttpAddress(const QString &address)
{
    const qsizetype separator = address.indexOf(SchemeSeparator);
    if (separator < 0)
        return std::nullopt;
    HttpAddress result;
    result.Scheme = address.left(separator).toLower();
    if (result.Scheme != QLatin1String("http") && result.Scheme != QLatin1String("https"))
        return std::nullopt;

    QString rest = address.mid(separator + SchemeSeparator.size());
    // The fragment goes first, so that a "?" inside it is not taken for the start of a query.
    const qsizetype fragment = rest.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        rest.truncate(fragment);
    qsizetype queryStart = rest.indexOf(QLatin1Char('?'));
    const qsizetype beforeQuery = queryStart < 0 ? rest.size() : queryStart;
    // Backslashes in the query are data and stay. Each replacement is one character for one, so
    // queryStart and beforeQuery remain valid.
    for (qsizetype i = 0; i < beforeQuery; ++i) {
        if (rest.at(i) == QLatin1Char('\\'))
            rest[i] = QLatin1Char('/');
    }

    qsizetype authorityEnd = rest.indexOf(QLatin1Char('/'));
    // The first slash may lie inside the query: in "host?u=/x" it comes after the "?", so the
    // authority must end at the "?" instead.
    if (authorityEnd < 0 || (queryStart >= 0 && queryStart < authorityEnd))
        authorityEnd = beforeQuery;
    QString authority = rest.left(authorityEnd);
    // User information ends at the last "@", so "a@b@host" gives "host". It is dropped here and
    // reaches neither the result nor an address resolved from it.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority.remove(0, at + 1);

    qsizetype hostEnd = 0;
    if (authority.startsWith(QLatin1Char('['))) {
        // For "[::1]:8080" close is 4, Host becomes "::1" and hostEnd 5, the index of the colon
        // before the port. The colons inside the brackets are never searched for a port.
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        if (close > 0) {
            result.Host = authority.mid(1, close - 1);
            result.HostIsIpv6 = true;
            hostEnd = close + 1;
        } else {
            result.Host = authority; // unusable; ConnectHost refuses it
            hostEnd = authority.size();
        }
    } else {
        hostEnd = authority.indexOf(QLatin1Char(':'));
        if (hostEnd < 0)
            hostEnd = authority.size();
        result.Host = authority.left(hostEnd);
    }
    // A bare colon, as in "host:", leaves PortText empty and so gives the scheme's default port.
    if (hostEnd < authority.size() && authority.at(hostEnd) == QLatin1Char(':'))
        result.PortText = authority.mid(hostEnd + 1);
    else if (hostEnd < authority.size())
        result.Host = authority; // text after "]" that is not a port: unusable host
    // A bad port does not fail the split: the result comes back with Port at -1, which the caller
    // has to check before connecting.
    result.Port
        = result.PortText.isEmpty() ? DefaultPort(result.Scheme) : ParsePort(result.PortText);

    result.Path = rest.mid(authorityEnd, beforeQuery - authorityEnd);
    if (result.Path.isEmpty())
        result.Path = QStringLiteral("/");
    if (queryStart >= 0)
        result.Query = rest.mid(queryStart + 1);
    return result;
}

QString ViewAddress(const QString &address)
{
    if (!SplitHttpAddress(address))
        return address;
    QString result = address;
    // The check above has already found the separator, so indexOf cannot return -1 here.
    const qsizetype start = result.indexOf(SchemeSeparator) + SchemeSeparator.size();
    for (qsizetype i = start; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c == QLatin1Char('?') || c == QLatin1Char('#'))
            break;
        if (c == QLatin1Char('\\'))
            result[i] = QLatin1Char('/');
    }
    return result;
}

QByteArray RequestTarget(const HttpAddress &address)
{
    QByteArray target = EncodeForRequestLine(address.Path);
    if (!address.Query.isEmpty())
        target += '?' + EncodeForRequestLine(address.Query);
    return target;
}

QByteArray ConnectHost(const HttpAddress &address)
{
    if (address.Host.isEmpty())
        return {};
    for (QChar c : address.Host) {
        // Blanks and control characters would break the "Host" line. Brackets also mark the
        // authorities that SplitHttpAddress could not take apart and stored whole in Host.
        const char16_t u = c.unicode();
        if (u <= 0x20 || u == 0x7f || c == QLatin1Char('[') || c == QLatin1Char(']')
            || c == QLatin1Char('@') || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return {};
    }
    if (IsAscii(address.Host))
        return address.Host.toLatin1();
    // The ASCII-compatible encoding is for names only; an IPv6 address has no form beyond ASCII.
    if (address.HostIsIpv6)
        return {};
    return QUrl::toAce(address.Host);
}

QByteArray HostHeaderValue(const HttpAddress &address)
{
    QByteArray host = ConnectHost(address);
    if (address.HostIsIpv6)
        host = '[' + host + ']';
    // The numbers are compared, not the texts: https with ":443" or ":0443" sends no port, while
    // http with ":443" sends it.
    if (!address.PortText.isEmpty() && address.Port != DefaultPort(address.Scheme))
        host += ':' + QByteArray::number(address.Port);
    return host;
}

QString ResolveLocation(const HttpAddress &current, const QString &location)
{
    if (HasScheme(location))
        return location;
    QString value = location;
    // From here on end is where the path part stops, at the first "?" or "#" or at the end of the
    // text. For "#a?b" it is 0, since that "?" belongs to the fragment.
    qsizetype end = value.indexOf(QLatin1Char('?'));
    const qsizetype hash = value.indexOf(QLatin1Char('#'));
    if (end < 0 || (hash >= 0 && hash < end))
        end = hash < 0 ? value.size() : hash;
    for (qsizetype i = 0; i < end; ++i) {
        if (value.at(i) == QLatin1Char('\\'))
            value[i] = QLatin1Char('/');
    }

    const QString origin = current.Scheme + SchemeSeparator;
    // This has to come before the test for a single slash, which "//host/x" would also pass, and
    // after the backslash loop, so that "\\host" is read as a host too.
    if (value.startsWith(QLatin1String("//")))
        return current.Scheme + QLatin1Char(':') + value;

    const QString base = origin + Authority(current);
    if (value.startsWith(QLatin1Char('/'))) {
        const QString path = RemoveDotSegments(value.left(end));
        return base + path + value.mid(end);
    }
    if (end == 0) { // empty, "?query" or "#fragment": the current path stays
        // With the current path "/a" and query "q", an empty value gives "/a?q", "?n" gives "/a?n"
        // and "#f" gives "/a?q#f".
        const bool newQuery = value.startsWith(QLatin1Char('?'));
        const QString query = newQuery ? QString()
            : current.Query.isEmpty()  ? QString()
                                       : QLatin1Char('?') + current.Query;
        return base + current.Path + query + value;
    }
    // The last segment of the current path is replaced: from "/a/b", "../c" becomes "/a/../c" and
    // then "/c". Dot segments are removed from the path part only; the query and fragment are
    // appended untouched.
    const QString directory = current.Path.left(current.Path.lastIndexOf(QLatin1Char('/')) + 1);
    return base + RemoveDotSegments(directory + value.left(end)) + value.mid(end);
}
