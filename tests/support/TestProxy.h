// A loopback HTTP proxy for tests: it keeps every request head it receives, answers a request
// in absolute form ("GET http://host/path") with a responder the test gives, and answers
// "CONNECT host:port" (200, or a refusal the test sets) and then tunnels the connection to one
// loopback port, whatever host it names. With credentials required, a request or CONNECT that
// does not carry them gets a 407 instead.
//
//   TestProxy proxy;
//   proxy.SetTunnelPort(tlsServer.Server().Port());
//   setenv("https_proxy", proxy.HostAndPort(), 1) ...
//   proxy.Server().RequestHeads()   // "CONNECT example.test:443 HTTP/1.1\r\n..."
#pragma once

#include "RouteServer.h"
#include "TestServer.h"

class TestProxy
{
public:
    TestProxy();

    // Answers requests in absolute form; by default an empty 502.
    void SetResponder(RouteServer::Responder responder);
    // Where CONNECT tunnels go (127.0.0.1).
    void SetTunnelPort(quint16 port);
    // The raw answer to CONNECT; a status other than 200 ends the connection after it.
    void SetConnectAnswer(const QByteArray &rawResponse);
    // Asks for Basic credentials: "user:password" as sent, before Base64; empty: none asked.
    void RequireCredentials(const QByteArray &userAndPassword);

    // "127.0.0.1:<port>"
    QByteArray HostAndPort() const;
    TestServer &Server() { return *server_; }

private:
    void Serve(TestServer::Connection &connection);
    bool Authorized(const QByteArray &head, const QByteArray &required) const;

    std::mutex mutex_;
    RouteServer::Responder responder_;
    quint16 tunnelPort_ = 0;
    QByteArray connectAnswer_ = "HTTP/1.1 200 Connection established\r\n\r\n";
    QByteArray requiredCredentials_;
    std::unique_ptr<TestServer> server_; // last: stops before the rest goes
};
