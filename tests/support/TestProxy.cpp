// The test proxy: one TestServer whose handler answers or tunnels.
#include "TestProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Speaks the proxy side of HTTP on each connection of its server: the loop in Serve reads a head,
// checks credentials, then answers it or turns the connection into a tunnel. The setters may run
// while connections are open, since mutex_ guards what they change and Serve reads it anew for
// each head. The server starts accepting inside this initializer list, so server_ has to be the
// last member built.
TestProxy::TestProxy()
    : responder_([](const QByteArray &) { return RouteServer::Response(502, {}); }),
      server_(std::make_unique<TestServer>([this](TestServer::Connection &c) { Serve(c); }))
{
}

void TestProxy::SetResponder(RouteServer::Responder responder)
{
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void TestProxy::SetTunnelPort(quint16 port)
{
    std::lock_guard lock(mutex_);
    tunnelPort_ = port;
}

void TestProxy::SetConnectAnswer(const QByteArray &rawResponse)
{
    std::lock_guard lock(mutex_);
    connectAnswer_ = rawResponse;
}

void TestProxy::RequireCredentials(const QByteArray &userAndPassword)
{
    std::lock_guard lock(mutex_);
    requiredCredentials_ = userAndPassword;
}

bool TestProxy::Authorized(const QByteArray &head, const QByteArray &required) const
{
    if (required.isEmpty())
        return true;
    const QByteArray expected = "basic " + required.toBase64();
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // 20 is the length of "proxy-authorization:", so mid(20) leaves the scheme and the encoded
        // credentials.
        if (trimmed.toLower().startsWith("proxy-authorization:")
            && trimmed.mid(20).trimmed().toLower() == expected.toLower())
            return true;
    }
    return false;
}

QByteArray TestProxy::HostAndPort() const
{
    return "127.0.0.1:" + QByteArray::number(server_->Port());
}

void TestProxy::Serve(TestServer::Connection &c)
{
    for (;;) {
        const QByteArray head = c.ReadRequestHead();
        if (head.isEmpty())
            return;
        std::unique_lock lock(mutex_);
        if (!Authorized(head, requiredCredentials_)) {
            lock.unlock();
            if (!c.Write(RouteServer::Response(407, "<title>proxy login</title>",
                                               "Proxy-Authenticate: Basic realm=\"test\"\r\n")))
                return;
            // The connection stays open after a 407, so the client can repeat the request with
            // credentials on it.
            continue;
        }
        if (!head.startsWith("CONNECT ")) {
            // Copied so that the responder runs without the lock: it may call the setters, and a
            // slow one does not hold up other connections.
            const RouteServer::Responder responder = responder_;
            lock.unlock();
            if (!c.Write(responder(head)))
                return;
            continue;
        }
        const QByteArray answer = connectAnswer_;
        const quint16 port = tunnelPort_;
        lock.unlock();
        if (!c.Write(answer) || !answer.startsWith("HTTP/1.1 200"))
            return;
        const int backend = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::connect(backend, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            c.Relay(backend);
        ::close(backend);
        // A tunnel uses up its connection: the bytes after CONNECT belong to the backend and no
        // further head is read.
        return;
    }
}
