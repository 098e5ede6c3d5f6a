// Loopback test server: an accept thread plus one thread per connection, POSIX sockets and
// OpenSSL for TLS.
#include "TestServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

// Runs scripted server behaviour over real sockets. The constructor binds, listens and starts the
// accept thread; AcceptLoop gives every accepted socket a thread running Serve, which does any TLS
// handshake, lends a Connection to the handler and then closes it. The threads share mutex_, which
// guards the open descriptors, the thread list and the recorded heads, while stopping_ is atomic
// so that loops can test it without the lock. The destructor first wakes whatever may be blocked,
// then joins, and only then releases the sockets and the TLS context.
constexpr qsizetype MaxHead = 1024 * 1024;

// A peer that has gone makes writes raise SIGPIPE in the writing thread; server threads keep
// it blocked so the test process is not killed (OpenSSL writes without MSG_NOSIGNAL).
void BlockSigpipeInThisThread()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SSL *AsSsl(void *p)
{
    return static_cast<SSL *>(p);
}

} // namespace

TestServer::Connection::Connection(TestServer &server, int fd, void *ssl)
    : server_(server), fd_(fd), ssl_(ssl)
{
}

TestServer::Connection::~Connection()
{
    // Frees the TLS state only; the descriptor belongs to TestServer::Serve, which closes it after
    // this object is gone.
    if (ssl_)
        SSL_free(AsSsl(ssl_));
}

qsizetype TestServer::Connection::Receive(char *data, qsizetype size)
{
    if (closed_)
        return 0;
    if (ssl_) {
        // SSL_read takes an int length, so a request is capped at 1 MiB. End of stream and errors
        // both come back as 0.
        const int n
            = SSL_read(AsSsl(ssl_), data, static_cast<int>(std::min<qsizetype>(size, 1 << 20)));
        return n > 0 ? n : 0;
    }
    for (;;) {
        const ssize_t n = ::recv(fd_, data, static_cast<size_t>(size), 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 ? n : 0;
    }
}

QByteArray TestServer::Connection::ReadRequestHead()
{
    for (;;) {
        // The whole buffer is searched again after each chunk, so a separator split between two
        // reads is still found. With "GET / HTTP/1.1\r\n\r\nabc" end is 14: the head takes 18
        // bytes and "abc" stays buffered.
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end >= 0) {
            QByteArray head = buffer_.left(end + 4);
            buffer_.remove(0, end + 4);
            std::lock_guard lock(server_.mutex_);
            server_.heads_.append(head);
            return head;
        }
        // Bounds the memory a peer can take up by never ending its head; the caller gets the same
        // empty result as for a closed connection.
        if (buffer_.size() > MaxHead || server_.stopping_)
            return {};
        char chunk[16384];
        const qsizetype n = Receive(chunk, sizeof chunk);
        if (n <= 0)
            return {};
        buffer_.append(chunk, n);
    }
}

QByteArray TestServer::Connection::Read(qsizetype n)
{
    while (buffer_.size() < n) {
        char chunk[16384];
        // Never asks for more than is still missing, so nothing beyond n is taken off the stream.
        // With 10 bytes buffered and n = 20000, the first call asks for 16384 and, if that is
        // filled, the second for 3606.
        const qsizetype got = Receive(chunk, std::min<qsizetype>(sizeof chunk, n - buffer_.size()));
        if (got <= 0)
            break;
        buffer_.append(chunk, got);
    }
    QByteArray out = buffer_.left(n);
    buffer_.remove(0, out.size());
    return out;
}

QByteArray TestServer::Connection::ReadSome()
{
    // Bytes left over from an earlier read come first and are returned without waiting for the
    // socket.
    if (!buffer_.isEmpty()) {
        QByteArray out = buffer_;
        buffer_.clear();
        return out;
    }
    char chunk[65536];
    const qsizetype n = Receive(chunk, sizeof chunk);
    return n > 0 ? QByteArray(chunk, n) : QByteArray();
}

bool TestServer::Connection::Write(const QByteArray &bytes)
{
    if (closed_)
        return false;
    // An empty buffer counts as success without a call, because SSL_write with a length of 0 has
    // no defined result.
    if (ssl_)
        return bytes.isEmpty() || SSL_write(AsSsl(ssl_), bytes.constData(), int(bytes.size())) > 0;
    return WriteRaw(bytes);
}

bool TestServer::Connection::WriteRaw(const QByteArray &bytes)
{
    if (closed_)
        return false;
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // send may accept only part of the buffer, so the loop goes on from sent. MSG_NOSIGNAL
        // makes a vanished peer an error return instead of a SIGPIPE.
        const ssize_t n
            = ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void TestServer::Connection::Close()
{
    if (closed_)
        return;
    // The TLS close notice has to go out before SHUT_WR, after which nothing more can be sent.
    if (ssl_)
        SSL_shutdown(AsSsl(ssl_));
    ::shutdown(fd_, SHUT_WR);
    // Unread request bytes at close() would turn our FIN into a RST: drain until the peer's FIN.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char sink[4096];
    // Waits in slices of 50 ms so that a stopping server is noticed soon; a peer that never closes
    // costs at most about two seconds.
    while (!server_.stopping_ && std::chrono::steady_clock::now() < deadline) {
        pollfd p { fd_, POLLIN, 0 };
        if (::poll(&p, 1, 50) > 0 && ::recv(fd_, sink, sizeof sink, 0) <= 0)
            break;
    }
    closed_ = true;
}

void TestServer::Connection::Reset()
{
    if (closed_)
        return;
    // Linger on with a time of 0 makes close() discard unsent data and send a RST. Setting closed_
    // turns the Close() that Serve calls after the handler into a no-op, so no FIN goes out first.
    linger l { 1, 0 };
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::shutdown(fd_, SHUT_RD);
    closed_ = true;
    // The RST goes out when the descriptor is closed by the server thread below.
}

namespace {

bool SendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

void TestServer::Connection::Relay(int fd)
{
    // Bytes that arrived together with the request head are already off the socket, so poll would
    // not report them; they must be forwarded before the loop starts.
    if (!SendAll(fd, buffer_.constData(), buffer_.size()))
        return;
    buffer_.clear();
    char chunk[16384];
    while (!server_.stopping_) {
        // The timeout of 100 ms lets the loop look at stopping_ even when both sides are silent.
        pollfd p[2] = { { fd_, POLLIN, 0 }, { fd, POLLIN, 0 } };
        if (::poll(p, 2, 100) < 0 && errno != EINTR)
            return;
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(p[i].fd, chunk, sizeof chunk, 0);
            // p[1 - i] is the opposite side: what is read from entry 0 goes to entry 1 and the
            // other way round.
            if (n <= 0 || !SendAll(p[1 - i].fd, chunk, n))
                return;
        }
    }
}

bool TestServer::Connection::WaitForStop(int ms)
{
    // stopping_ is set under this same mutex, so the stop cannot slip in between the test of the
    // predicate and the wait. The predicate also filters out spurious wakeups.
    std::unique_lock lock(server_.mutex_);
    return server_.stopped_.wait_for(lock, std::chrono::milliseconds(ms),
                                     [this] { return server_.stopping_.load(); });
}

bool TestServer::Connection::Stopping() const
{
    return server_.stopping_;
}

TestServer::TestServer(Handler handler) : TestServer(std::move(handler), Options {}) { }

TestServer::TestServer(Handler handler, Options options)
    : handler_(std::move(handler)), options_(std::move(options))
{
    if (!options_.certFile.isEmpty()) {
        SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
        if (options_.maxTlsVersion) {
            // OpenSSL's usual security level can rule out old protocol versions and their ciphers,
            // so it is lowered to 0. A minimum version of 0 means the lowest one the library
            // supports.
            SSL_CTX_set_security_level(ctx, 0);
            SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0");
            SSL_CTX_set_min_proto_version(ctx, 0);
            SSL_CTX_set_max_proto_version(ctx, options_.maxTlsVersion);
        }
        if (SSL_CTX_use_certificate_file(ctx, options_.certFile.toLocal8Bit().constData(),
                                         SSL_FILETYPE_PEM)
                != 1
            || SSL_CTX_use_PrivateKey_file(ctx, options_.keyFile.toLocal8Bit().constData(),
                                           SSL_FILETYPE_PEM)
                != 1) {
            SSL_CTX_free(ctx);
            throw std::runtime_error("TestServer: cannot load the certificate or key");
        }
        sslContext_ = ctx;
    }

    const int family = options_.ipv6 ? AF_INET6 : AF_INET;
    listenFd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int bound = -1;
    if (options_.ipv6) {
        sockaddr_in6 a {};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        a.sin6_port = htons(options_.port);
        bound = ::bind(listenFd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    } else {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(options_.port);
        bound = ::bind(listenFd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }
    if (bound != 0 || ::listen(listenFd_, 128) != 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        ::close(listenFd_);
        // The destructor does not run when this constructor throws, so the context has to be freed
        // here.
        if (sslContext_)
            SSL_CTX_free(static_cast<SSL_CTX *>(sslContext_));
        throw std::runtime_error("TestServer: cannot listen");
    }
    sockaddr_storage local {};
    socklen_t length = sizeof local;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&local), &length);
    // Read back from the socket because with options_.port at 0 the system picks the port during
    // bind.
    port_ = ntohs(options_.ipv6 ? reinterpret_cast<sockaddr_in6 *>(&local)->sin6_port
                                : reinterpret_cast<sockaddr_in *>(&local)->sin_port);
    // Started last, since AcceptLoop uses the listening socket and the wake pipe at once.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

TestServer::~TestServer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Shutting the sockets down makes reads blocked in handlers return, without which the
        // joins below could hang. The descriptors stay open here; each Serve closes its own.
        for (int fd : openFds_)
            ::shutdown(fd, SHUT_RDWR);
    }
    stopped_.notify_all();
    const char wake = 1;
    (void)!::write(wakePipe_[1], &wake, 1);
    // The accept thread is joined first: after that threads_ can no longer grow, so it is walked
    // without the lock. Holding the lock here would deadlock with Serve, which needs it to finish.
    acceptThread_.join();
    for (std::thread &t : threads_)
        t.join();
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    if (sslContext_)
        SSL_CTX_free(static_cast<SSL_CTX *>(sslContext_));
}

QString TestServer::Url(const QString &path) const
{
    // The path is filled in last, so percent signs in it, as in "/a%20b", are not taken for
    // placeholders.
    return QStringLiteral("%1://%2:%3%4")
        .arg(sslContext_ ? QStringLiteral("https") : QStringLiteral("http"),
             options_.ipv6 ? QStringLiteral("[::1]") : QStringLiteral("127.0.0.1"))
        .arg(port_)
        .arg(path);
}

QList<QByteArray> TestServer::RequestHeads() const
{
    std::lock_guard lock(mutex_);
    return heads_;
}

void TestServer::AcceptLoop()
{
    for (;;) {
        pollfd fds[2] = { { listenFd_, POLLIN, 0 }, { wakePipe_[0], POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // The byte the destructor writes to the pipe ends a poll that otherwise has no timeout.
        if (stopping_ || (fds[1].revents & POLLIN))
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++accepted_;
        std::lock_guard lock(mutex_);
        // Tested again under the lock: either the destructor finds this descriptor in openFds_ and
        // shuts it down, or the stop is seen here and no thread is started.
        if (stopping_) {
            ::close(fd);
            return;
        }
        openFds_.push_back(fd);
        threads_.emplace_back([this, fd] { Serve(fd); });
    }
}

void TestServer::Serve(int fd)
{
    BlockSigpipeInThisThread();
    SSL *ssl = nullptr;
    bool ready = true;
    if (sslContext_) {
        ssl = SSL_new(static_cast<SSL_CTX *>(sslContext_));
        SSL_set_fd(ssl, fd);
        ready = SSL_accept(ssl) == 1;
        ERR_clear_error();
    }
    {
        // The inner scope destroys the Connection, and with it the TLS state, before the
        // descriptor is closed below.
        Connection connection(*this, fd, ssl);
        if (ready && handler_)
            handler_(connection);
        connection.Close();
    }
    std::lock_guard lock(mutex_);
    // Removal and close happen under one lock, so the destructor cannot shut down a descriptor
    // number that has been closed and reused.
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    ::close(fd);
}
