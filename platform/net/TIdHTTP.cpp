// GET over one long-lived libcurl handle. libcurl moves the bytes (connection reuse, TLS,
// body framing); redirects, cookies, the header set, limits and error texts are ours.
#include "platform/net/TIdHTTP.h"

#include "core/BodyDecoder.h"
#include "core/EnvironmentProxy.h"
#include "core/Exception.h"
#include "core/HttpAddress.h"
#include "core/RestrictedPorts.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpErrors.h"
#include "platform/net/TransferFailure.h"

#include <QList>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The fixed settings of the client.
const QByteArray AcceptValue = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const QByteArray UserAgentValue = "Mozilla/3.0 (compatible; Indy Library)";
constexpr int RedirectMaximum = 15; // the 15th redirect response ends the fetch, empty
constexpr qsizetype MaxLineLength = 16384; // of a status or header line, without CR LF
constexpr qsizetype MaxHeadBytes = 256 * 1024; // of all head lines of one response, below
                                               // libcurl's own bound of 300 KiB
// Of all head lines of one response, interim responses included: libcurl from 8.5 refuses
// more than 5000 header lines itself, where 7.88 takes any number. Below that, the same head
// fails the same way with every libcurl.
constexpr int MaxHeadLines = 4000;
const char *const AllowedProtocols = "http,https";

QByteArray HeaderName(const QByteArray &line, QByteArray *value)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return {};
    *value = line.mid(colon + 1).trimmed();
    return line.left(colon).trimmed().toLower();
}

// The status code of a status line, or 0 when its code is not three digits (libcurl 7.88
// refuses such a line itself, 8.x hands it over).
int StatusCode(const QByteArray &statusLine)
{
    const qsizetype space = statusLine.indexOf(' ');
    if (space < 0)
        return 0;
    const QByteArray rest = statusLine.mid(space + 1).trimmed();
    const QByteArray code = rest.left(rest.indexOf(' ') < 0 ? rest.size() : rest.indexOf(' '));
    if (code.size() != 3
        || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return code.toInt();
}

// "--boundary--" for a multipart media type with a boundary parameter, else empty.
QByteArray MultipartClosingDelimiter(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    if (!parts.first().trimmed().toLower().startsWith("multipart/"))
        return {};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        if (!parameter.toLower().startsWith("boundary="))
            continue;
        QByteArray boundary = parameter.mid(9);
        if (boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"'))
            boundary = boundary.mid(1, boundary.size() - 2);
        return boundary.isEmpty() ? QByteArray() : "--" + boundary + "--";
    }
    return {};
}

// The proxy as libcurl takes it. A SOCKS5 proxy is given the host name, as the web view gives
// it; a SOCKS4 proxy gets the address looked up here.
QByteArray ProxyUrl(const ProxyServer &proxy)
{
    const char *scheme = proxy.Type == ProxyServer::Http ? "http://"
        : proxy.Type == ProxyServer::Socks4              ? "socks4://"
                                                         : "socks5h://";
    const QByteArray host = proxy.Host.contains(':') ? '[' + proxy.Host + ']' : proxy.Host;
    return scheme + host + ':' + QByteArray::number(proxy.Port);
}

std::optional<QByteArray> ProcessVariable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::optional<QByteArray>(value) : std::nullopt;
}

} // namespace

// What one request/response exchange gathered; filled by libcurl's callbacks.
struct TIdHTTP::Exchange
{
    TIdHTTP::Limits limits;
    const std::atomic<bool> *abandoned = nullptr;
    Clock::time_point deadline;
    Clock::time_point lastActivity;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;

    bool expectingStatus = true;
    int status = 0;
    QByteArray statusLine;
    QList<QByteArray> setCookies;
    QByteArray location;
    bool hasLocation = false;
    QByteArray contentType; // null when the response had none
    bool framedByServer = false; // Content-Length or Transfer-Encoding given
    qint64 announcedLength = 0;
    bool headersDone = false;
    qint64 headBytes = 0; // of every head line so far, interim responses included
    int headLines = 0; // likewise

    QByteArray body; // kept for every status (bounded by limits.MaxBody), used only for 2xx
    QByteArray closingBoundary; // "--boundary--" of a multipart body that has no other framing

    bool lineTooLong = false;
    bool noStatusLine = false; // the reply's first line was no HTTP status line
    bool refusedStatusLine = false; // a status line whose code is not three digits
    bool switchedProtocols = false;
    bool bodyCapped = false;
    bool bodyComplete = false; // ended by its multipart closing boundary
    bool timedOut = false;

    // A tunnel through the proxy: whether this transfer asked for one, and the status line
    // of the proxy's answer.
    bool sentConnect = false;
    bool connectAnswered = false;
    QByteArray proxyStatusLine;

    static size_t OnHeader(char *data, size_t size, size_t count, void *user);
    static size_t OnBody(char *data, size_t size, size_t count, void *user);
    static int OnProgress(void *user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up);
    static int OnDebug(CURL *, curl_infotype type, char *data, size_t size, void *user);
};

// Installed only for a fetch through a proxy's tunnel: the proxy's answer to CONNECT never
// reaches OnHeader (CURLOPT_SUPPRESS_CONNECT_HEADERS), but its status line is what a refusal
// shows.
int TIdHTTP::Exchange::OnDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *x = static_cast<Exchange *>(user);
    if (type == CURLINFO_HEADER_OUT) {
        x->sentConnect = size >= 8 && std::memcmp(data, "CONNECT ", 8) == 0;
        x->connectAnswered = false;
    } else if (type == CURLINFO_HEADER_IN && x->sentConnect && !x->connectAnswered) {
        x->connectAnswered = true;
        x->proxyStatusLine = QByteArray(data, qsizetype(size));
        while (x->proxyStatusLine.endsWith('\n') || x->proxyStatusLine.endsWith('\r'))
            x->proxyStatusLine.chop(1);
    }
    return 0;
}

size_t TIdHTTP::Exchange::OnHeader(char *data, size_t size, size_t count, void *user)
{
    auto *x = static_cast<Exchange *>(user);
    const size_t length = size * count;
    x->lastActivity = Clock::now();
    if (x->headersDone)
        return length; // trailers of a chunked body
    QByteArray line(data, qsizetype(length));
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    x->headBytes += qint64(length);
    ++x->headLines;
    if (line.size() > MaxLineLength || x->headBytes > MaxHeadBytes || x->headLines > MaxHeadLines) {
        x->lineTooLong = true;
        return 0;
    }
    if (x->expectingStatus) {
        x->expectingStatus = false;
        x->statusLine = line;
        x->status = StatusCode(line);
        if (x->status == 0) {
            x->refusedStatusLine = true;
            return 0;
        }
        x->setCookies.clear();
        x->location.clear();
        x->hasLocation = false;
        x->contentType = QByteArray();
        x->framedByServer = false;
        x->announcedLength = 0;
        return length;
    }
    if (line.isEmpty()) {
        if (x->status >= 100 && x->status <= 199 && x->status != 101) {
            x->expectingStatus = true; // an interim response: the real one follows
            return length;
        }
        x->headersDone = true;
        if (x->status == 101) {
            x->switchedProtocols = true;
            return 0; // nothing after it is HTTP any more
        }
        if (!x->framedByServer)
            x->closingBoundary = MultipartClosingDelimiter(x->contentType);
        // One allocation instead of a chain of copies for a large announced body.
        if (x->announcedLength > 0)
            x->body.reserve(qsizetype(std::min(x->announcedLength, x->limits.MaxBody)));
        return length;
    }
    QByteArray value;
    const QByteArray name = HeaderName(line, &value);
    if (name == "set-cookie") {
        x->setCookies.append(value);
    } else if (name == "location") {
        x->location = value;
        x->hasLocation = true;
    } else if (name == "content-type") {
        x->contentType = value.isNull() ? QByteArray("") : value;
    } else if (name == "content-length") {
        x->framedByServer = true;
        x->announcedLength = value.toLongLong();
    } else if (name == "transfer-encoding") {
        x->framedByServer = true;
    }
    return length;
}

size_t TIdHTTP::Exchange::OnBody(char *data, size_t size, size_t count, void *user)
{
    auto *x = static_cast<Exchange *>(user);
    const qint64 length = qint64(size * count);
    x->lastActivity = Clock::now();
    if (!x->headersDone) {
        // libcurl passes a reply without a status line on as body: its first line stands
        // where the status line should be.
        x->body.append(data, qsizetype(std::min<qint64>(length, MaxLineLength + 2)));
        const qsizetype end = x->body.indexOf('\n');
        if (end < 0 && x->body.size() <= MaxLineLength)
            return size_t(length);
        x->statusLine = x->body.left(end < 0 ? x->body.size() : end);
        if (x->statusLine.endsWith('\r'))
            x->statusLine.chop(1);
        x->lineTooLong = x->statusLine.size() > MaxLineLength;
        x->noStatusLine = !x->lineTooLong;
        return 0;
    }
    const qint64 room = x->limits.MaxBody - x->body.size();
    const qint64 taken = std::min(length, room);
    const qsizetype searchFrom = std::max<qsizetype>(0, x->body.size() - x->closingBoundary.size());
    x->body.append(data, qsizetype(taken));
    if (!x->closingBoundary.isEmpty()) {
        const qsizetype at = x->body.indexOf(x->closingBoundary, searchFrom);
        if (at >= 0) {
            x->body.truncate(at + x->closingBoundary.size());
            x->bodyComplete = true;
            return 0;
        }
    }
    if (taken < length) {
        x->bodyCapped = true; // stop reading: the connection is closed, the rest never read
        return 0;
    }
    return size_t(length);
}

int TIdHTTP::Exchange::OnProgress(void *user, curl_off_t, curl_off_t down, curl_off_t,
                                  curl_off_t up)
{
    auto *x = static_cast<Exchange *>(user);
    if (x->abandoned->load())
        return 1;
    const Clock::time_point now = Clock::now();
    if (down != x->lastDown || up != x->lastUp) {
        x->lastDown = down;
        x->lastUp = up;
        x->lastActivity = now;
    }
    if (now - x->lastActivity > x->limits.Idle || now > x->deadline) {
        x->timedOut = true;
        return 1;
    }
    return 0;
}

struct TIdHTTP::Private
{
    CURL *curl = nullptr;
    // Holds the connection cache, so that dropping it closes the kept connection at once.
    CURLSH *connections = nullptr;
    QByteArray keptOrigin; // scheme://host:port of the connection libcurl may keep
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Limits limits;
    QByteArray extraCaFile;
    CookieStore cookies;
    // The proxy of the environment, the web view's route, read when the client is made.
    EnvironmentProxy proxies { ProcessVariable };
    // Abandon() may come from another thread: it shuts the open sockets down to wake libcurl.
    std::atomic<bool> abandoned { false };
    std::mutex socketsLock;
    std::vector<curl_socket_t> sockets;
    // A socket of this transfer had its TCP connection standing when libcurl closed it: the
    // one sign of a connection made that every libcurl gives alike (8.x reports neither a
    // connect time nor a local port for a connection whose TLS handshake never ended).
    bool closedConnected = false;

    static curl_socket_t OpenSocket(void *user, curlsocktype, curl_sockaddr *address);
    static int CloseSocket(void *user, curl_socket_t socket);

    ~Private()
    {
        curl_easy_cleanup(curl);
        curl_share_cleanup(connections);
    }

    // A handle with the client's fixed settings, using the current connection cache.
    CURL *NewHandle();
    // Closes the kept connection, if any, and gives the handle a fresh, empty cache.
    void NewConnectionCache();
    // One request and its response; returns the gathered exchange or raises.
    void Perform(const HttpAddress &address, Clock::time_point deadline, Exchange &x);
    // What the transfer that just ended left behind; renews the handle when libcurl kept state
    // in it that a later transfer would misread.
    TransferFailure Failure(CURLcode rc, const Exchange &x, bool https);
};

TIdHTTP::TIdHTTP() : d(std::make_unique<Private>())
{
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    d->NewConnectionCache();
    d->curl = d->NewHandle();
}

TIdHTTP::~TIdHTTP() = default;

CURL *TIdHTTP::Private::NewHandle()
{
    CURL *c = curl_easy_init();
    if (!c)
        throw Exception(QStringLiteral("libcurl could not be initialised"));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, AllowedProtocols);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, AllowedProtocols);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L); // redirects are counted and resolved here
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // The route (direct or the proxy) is chosen for each request as the web view chooses it;
    // libcurl's own reading of the environment never applies.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOPROXY, "");
    curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Exchange::OnDebug);
    curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // A reply without a status line reaches us as body, so that its first line can be shown.
    curl_easy_setopt(c, CURLOPT_HTTP09_ALLOWED, 1L);
    curl_easy_setopt(c, CURLOPT_MAXCONNECTS, 1L);
    curl_easy_setopt(c, CURLOPT_SHARE, connections);
    curl_easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system's roots come from the hashed certificate folder, one file per issuer when
    // needed: parsing the whole bundle costs about 65 ms before the first page can start. A
    // bundle given by SetExtraCaFile replaces only libcurl's default bundle file.
    curl_easy_setopt(c, CURLOPT_CAINFO, extraCaFile.isEmpty() ? nullptr : extraCaFile.constData());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Exchange::OnHeader);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Exchange::OnBody);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Exchange::OnProgress);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &Private::OpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &Private::CloseSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, this);
    return c;
}

curl_socket_t TIdHTTP::Private::OpenSocket(void *user, curlsocktype, curl_sockaddr *address)
{
    auto *self = static_cast<Private *>(user);
    const std::lock_guard lock(self->socketsLock);
    if (self->abandoned.load())
        return CURL_SOCKET_BAD;
    const curl_socket_t s
        = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (s != CURL_SOCKET_BAD)
        self->sockets.push_back(s);
    return s;
}

int TIdHTTP::Private::CloseSocket(void *user, curl_socket_t socket)
{
    auto *self = static_cast<Private *>(user);
    const std::lock_guard lock(self->socketsLock);
    std::erase(self->sockets, socket);
    sockaddr_storage peer {};
    socklen_t length = sizeof peer;
    if (getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &length) == 0)
        self->closedConnected = true;
    return close(socket);
}

void TIdHTTP::Abandon()
{
    const std::lock_guard lock(d->socketsLock);
    d->abandoned.store(true);
    for (const curl_socket_t s : d->sockets)
        shutdown(s, SHUT_RDWR);
}

void TIdHTTP::Private::NewConnectionCache()
{
    // libcurl's own choice among idle connections is by age in whole milliseconds, so it may
    // keep the older one; the cache is dropped instead whenever the origin changes.
    if (connections) {
        curl_easy_setopt(curl, CURLOPT_SHARE, nullptr);
        curl_share_cleanup(connections);
    }
    connections = curl_share_init();
    if (!connections)
        throw Exception(QStringLiteral("libcurl could not be initialised"));
    curl_share_setopt(connections, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    if (curl)
        curl_easy_setopt(curl, CURLOPT_SHARE, connections);
    keptOrigin.clear();
}

void TIdHTTP::SetLimits(const Limits &limits)
{
    d->limits = limits;
}

void TIdHTTP::SetExtraCaFile(const QString &path)
{
    // The bundle given here replaces libcurl's default bundle file, while its default
    // certificate folder (the system's roots) stays in use. Kept for renewed handles.
    d->extraCaFile = path.toLocal8Bit();
    curl_easy_setopt(d->curl, CURLOPT_CAINFO,
                     d->extraCaFile.isEmpty() ? nullptr : d->extraCaFile.constData());
}

QString TIdHTTP::Get(const QString &address)
{
    const Clock::time_point deadline = Clock::now() + d->limits.Fetch;
    QString current = address;
    for (int redirect = 1;; ++redirect) {
        const std::optional<HttpAddress> split = SplitHttpAddress(current);
        if (!split)
            throw EIdUnknownProtocol();
        Exchange x;
        d->Perform(*split, deadline, x);
        if (x.switchedProtocols || x.status == 204)
            return {};
        if (x.status >= 200 && x.status <= 299)
            return DecodeResponseBody(x.body, x.contentType);
        if (x.status >= 300 && x.status <= 399 && x.status != 304 && x.hasLocation) {
            if (redirect >= RedirectMaximum)
                return {};
            current = ResolveLocation(*split, QString::fromUtf8(x.location));
            continue;
        }
        throw EIdHTTPProtocolException(x.status, QString::fromLatin1(x.statusLine));
    }
}

void TIdHTTP::Private::Perform(const HttpAddress &address, Clock::time_point deadline, Exchange &x)
{
    if (abandoned.load())
        throw EAbort();
    const QByteArray host = ConnectHost(address);
    // A page must not aim this GET at a mail or file server: a restricted port is refused here,
    // before any connection, for a typed address and a redirect alike.
    const bool restricted = IsRestrictedPort(address.Port);
    if (host.isEmpty() || address.Port < 0 || restricted) {
        // Another host than the kept connection's, as far as it goes: that one is closed.
        if (!keptOrigin.isEmpty())
            NewConnectionCache();
        throw EIdSocketError(host.isEmpty()   ? WsaHostNotFound
                                 : restricted ? WsaAccessDenied
                                              : WsaAddressNotAvailable);
    }
    const QByteArray bracketed = address.HostIsIpv6 ? '[' + host + ']' : host;
    const QByteArray origin
        = address.Scheme.toLatin1() + "://" + bracketed + ':' + QByteArray::number(address.Port);
    const bool https = address.Scheme == QLatin1String("https");
    const std::optional<ProxyServer> proxy = proxies.For(address.Scheme, host, address.Port);
    const bool proxyTunnel = proxy && https;
    // Through an HTTP proxy, a plain request names the whole address; https goes through a
    // tunnel (CONNECT), inside which the request is the same as on a direct connection.
    const bool absoluteForm = proxy && !https && proxy->Type == ProxyServer::Http;
    const QByteArray target = absoluteForm
        ? address.Scheme.toLatin1() + "://" + HostHeaderValue(address) + RequestTarget(address)
        : RequestTarget(address);
    const QByteArray url = origin + '/';
    if (origin != keptOrigin) {
        if (!keptOrigin.isEmpty())
            NewConnectionCache();
        keptOrigin = origin;
    }
    const QUrl cookieUrl(QString::fromLatin1(origin + target));

    QByteArrayList headerLines = { "Host: " + HostHeaderValue(address), "Accept: " + AcceptValue,
                                   "User-Agent: " + UserAgentValue };
    const QByteArray cookieValue = cookies.HeaderValue(cookieUrl);
    if (!cookieValue.isEmpty())
        headerLines.append("Cookie: " + cookieValue);
    if (absoluteForm)
        headerLines.append("Proxy-Connection:"); // libcurl's own, left out: no other header
    curl_slist *headers = nullptr;
    for (const QByteArray &line : headerLines)
        headers = curl_slist_append(headers, line.constData());

    x.limits = limits;
    x.abandoned = &abandoned;
    x.deadline = deadline;
    x.lastActivity = Clock::now();
    const auto remaining
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - x.lastActivity);
    CURL *c = curl;
    errorBuffer[0] = '\0';
    {
        const std::lock_guard lock(socketsLock);
        closedConnected = false;
    }
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_REQUEST_TARGET, target.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_PROXY, proxy ? ProxyUrl(*proxy).constData() : "");
    // The proxy's credentials from the environment go to that proxy alone: in a plain request
    // to it and in the CONNECT of a tunnel, never inside the tunnel or on a direct connection.
    // Basic, sent with the first request, as other programs that take these variables do.
    const std::optional<ProxyCredentials> &credentials
        = proxy ? proxy->Credentials : std::optional<ProxyCredentials>();
    curl_easy_setopt(c, CURLOPT_PROXYUSERNAME,
                     credentials ? credentials->User.constData() : nullptr);
    curl_easy_setopt(c, CURLOPT_PROXYPASSWORD,
                     credentials ? credentials->Password.constData() : nullptr);
    // Only a host name this client looks up itself is looked up for IPv4 alone.
    curl_easy_setopt(c, CURLOPT_IPRESOLVE,
                     address.HostIsIpv6 || (proxy && proxy->Type != ProxyServer::Socks4)
                         ? long(CURL_IPRESOLVE_WHATEVER)
                         : long(CURL_IPRESOLVE_V4));
    curl_easy_setopt(c, CURLOPT_VERBOSE, long(proxyTunnel));
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &x);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(1, remaining.count())));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     long(std::max<qint64>(1, std::min(remaining, limits.Idle).count())));
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &x);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (abandoned.load())
        throw EAbort();

    // A tunnel the proxy did not open carried no TLS: its failures are those of a plain
    // connection, and a refusal shows the proxy's status line, as a failure status does.
    long connectCode = 0;
    curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    const bool tunnelRefused = x.sentConnect && (connectCode < 200 || connectCode > 299);
    const TransferFailure failure = Failure(rc, x, https && !tunnelRefused);

    // Cookies of a response count even when its status is a failure.
    cookies.Store(x.setCookies, cookieUrl);

    if (x.noStatusLine)
        throw EIdHTTPProtocolException(0, QString::fromLatin1(x.statusLine));
    // libcurl refused a header line after a readable status line: a status whose outcome does
    // not need the body (a failure status, a redirect whose Location came first) still has it.
    const bool statusSuffices = IsRefusedHead(rc) && !x.headersDone && x.status >= 300;
    // A status line libcurl handed over but that has no three-digit code ends as one it refuses.
    if (x.refusedStatusLine)
        throw EIdConnClosedGracefully();
    const bool finished = (rc == CURLE_OK && x.headersDone)
        || (rc == CURLE_WRITE_ERROR && (x.switchedProtocols || x.bodyCapped || x.bodyComplete))
        || (rc == CURLE_PARTIAL_FILE && x.headersDone) // a short body is taken as it is
        || statusSuffices;
    if (!finished) {
        if (tunnelRefused && x.connectAnswered)
            throw EIdHTTPProtocolException(int(connectCode),
                                           QString::fromLatin1(x.proxyStatusLine));
        RaiseTransferFailure(failure);
    }
}

TransferFailure TIdHTTP::Private::Failure(CURLcode rc, const Exchange &x, bool https)
{
    TransferFailure f;
    f.Code = rc;
    f.Https = https;
    f.TimedOut = x.timedOut;
    f.LineTooLong = x.lineTooLong;
    f.HeadersDone = x.headersDone;
    f.LibraryText = QByteArray(errorBuffer);
    curl_off_t connectTime = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    // Known once a TCP connection stands, before any TLS handshake; libcurl 8 gives -1, 7.88
    // gives 0, for a connection that never stood.
    long localPort = 0;
    curl_easy_getinfo(curl, CURLINFO_LOCAL_PORT, &localPort);
    {
        const std::lock_guard lock(socketsLock);
        f.Connected = connectTime > 0 || localPort > 0 || closedConnected;
    }
    long osError = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
    if (IsSocketFailure(rc))
        f.OsError = osError;
    // libcurl never clears the number on its handle: after a refused connection, a later
    // certificate failure or a broken TLS stream would still report it. A new handle with the
    // same settings and the same connection cache starts clean and keeps the kept connection.
    if (osError != 0) {
        CURL *renewed = NewHandle();
        curl_easy_cleanup(curl);
        curl = renewed;
    }
    return f;
}
