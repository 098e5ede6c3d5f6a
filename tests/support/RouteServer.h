// A keep-alive loopback server that answers each request target with a canned raw response
// or with a callback that sees the raw request head (e.g. to answer by User-Agent).
//
//   RouteServer server;                                     // or RouteServer(options) for TLS
//   server.Route("/", RouteServer::Response(200, "<title>x</title>"));
//   server.Route("/ua", [](const QByteArray &head) { return RouteServer::Response(...); });
//   server.Url("/")  server.Server().AcceptedConnections()  server.Server().RequestHeads()
//
// A target is matched whole first, then by its path without the query; anything else gets an
// empty 404. A request body announced by Content-Length is read and ignored; a HEAD request gets
// the response's head alone. The connection is closed after a response or request that says
// "Connection: close". Routes may be changed while the server runs.
#pragma once

#include "TestServer.h"

#include <QHash>

class RouteServer
{
public:
    using Responder = std::function<QByteArray(const QByteArray &requestHead)>;

    RouteServer();
    explicit RouteServer(TestServer::Options options);

    void Route(const QByteArray &target, const QByteArray &rawResponse);
    void Route(const QByteArray &target, Responder responder);

    QString Url(const QString &path = QStringLiteral("/")) const { return server_->Url(path); }
    TestServer &Server() { return *server_; }

    // "HTTP/1.1 <status> <reason>", Content-Type (when not empty), Content-Length, the extra
    // header lines (each ending in CR LF), an empty line, the body.
    static QByteArray Response(int status, const QByteArray &body,
                               const QByteArray &extraHeaders = {},
                               const QByteArray &contentType = "text/html");

private:
    void Serve(TestServer::Connection &connection);
    QByteArray Answer(const QByteArray &head);

    std::mutex mutex_;
    QHash<QByteArray, Responder> routes_;
    std::unique_ptr<TestServer> server_; // last: stops before the routes go
};
