// Canned-response routing over TestServer.
#include "RouteServer.h"

namespace {

// Answers requests on kept-open connections from a table of responders keyed by request target.
// Serve runs as the test server's connection handler and loops: it reads a head, consumes the
// announced body, lets Answer find and call a responder, and writes the result. Fixed responses
// are wrapped as responders too, so there is one lookup path. A mutex guards the table, which
// tests may change while requests are being served.
QByteArray HeaderValue(const QByteArray &head, const QByteArray &name)
{
    const QList<QByteArray> lines = head.split('\n');
    // Starts at 1 to skip the request or status line. The first match wins, and trimmed() also
    // removes the CR that splitting at LF leaves behind.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// The head of a raw response: up to its empty line.
QByteArray ResponseHead(const QByteArray &response)
{
    const qsizetype end = response.indexOf("\r\n\r\n");
    // end + 2 keeps the CR LF of the last header line but not the empty line, which the HEAD
    // branch in Serve adds back.
    return end < 0 ? response : response.left(end + 2);
}

QByteArray Reason(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

RouteServer::RouteServer() : RouteServer(TestServer::Options {}) { }

RouteServer::RouteServer(TestServer::Options options)
    : server_(std::make_unique<TestServer>([this](TestServer::Connection &c) { Serve(c); },
                                           std::move(options)))
{
}

void RouteServer::Route(const QByteArray &target, const QByteArray &rawResponse)
{
    // The bytes are captured by value because the responder outlives this call.
    Route(target, [rawResponse](const QByteArray &) { return rawResponse; });
}

void RouteServer::Route(const QByteArray &target, Responder responder)
{
    std::lock_guard lock(mutex_);
    // A second route for the same target replaces the first.
    routes_.insert(target, std::move(responder));
}

QByteArray RouteServer::Response(int status, const QByteArray &body, const QByteArray &extraHeaders,
                                 const QByteArray &contentType)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + Reason(status) + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    // On a connection that stays open, this length is how the client knows where the body ends.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += extraHeaders;
    out += "\r\n";
    out += body;
    return out;
}

QByteArray RouteServer::Answer(const QByteArray &head)
{
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    const QByteArray target = parts.size() >= 2 ? parts.at(1) : QByteArray();
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        // The responder is copied under the lock and called after its release, so a slow callback
        // does not block other connections and may itself call Route.
        responder = routes_.value(target);
        if (!responder)
            responder = routes_.value(target.left(target.indexOf('?')));
    }
    return responder ? responder(head) : Response(404, {}, {}, {});
}

void RouteServer::Serve(TestServer::Connection &connection)
{
    for (;;) {
        const QByteArray head = connection.ReadRequestHead();
        if (head.isEmpty())
            return;
        // A missing or non-numeric length converts to 0 and nothing is read. An announced body
        // must be consumed, or its bytes would be taken for the next request head.
        const qsizetype bodyLength = HeaderValue(head, "Content-Length").toLongLong();
        if (bodyLength > 0)
            connection.Read(bodyLength);
        QByteArray response = Answer(head);
        if (head.startsWith("HEAD ")) // a browser's HEAD gets the head alone
            response = ResponseHead(response) + "\r\n";
        if (!connection.Write(response))
            return;
        const auto closes = [](const QByteArray &h) {
            return HeaderValue(h, "Connection").compare("close", Qt::CaseInsensitive) == 0;
        };
        // Only the head of the response is searched, so a body that contains such a line cannot
        // end the connection.
        if (closes(ResponseHead(response)) || closes(head))
            return;
    }
}
