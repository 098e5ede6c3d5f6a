// A threaded loopback server for tests, plain or TLS, whose every connection runs a handler
// written by the test: it can read the raw request head, write raw bytes, sleep, close, reset.
//
//   TestServer server([](TestServer::Connection &c) {
//       c.ReadRequestHead();
//       c.Write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi");
//   });                                   // listens on 127.0.0.1, a free port, at once
//   server.Url("/x")                      // "http://127.0.0.1:<port>/x"
//   server.AcceptedConnections()          // TCP connections accepted so far
//   server.RequestHeads()                 // every head read by ReadRequestHead, in order
//
// TLS: pass Options{.certFile, .keyFile} (see TestCa); the handshake runs before the handler,
// which is not called when it fails. Each connection has its own thread (keep-alive and many
// concurrent clients work), sockets use TCP_NODELAY, and the destructor unblocks every handler
// (reads return empty, WaitForStop returns true) and joins the threads. When a handler
// returns, its connection is closed in order (FIN, not RST).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TestServer
{
public:
    class Connection
    {
    public:
        // Up to and including the empty line that ends a request head; empty when the peer
        // closed first or the server stops. Bytes after the head stay for the next read.
        QByteArray ReadRequestHead();
        // Exactly n bytes (fewer when the peer closed first).
        QByteArray Read(qsizetype n);
        // Whatever arrives next; empty at end of stream.
        QByteArray ReadSome();
        // The whole buffer in one send call; false when the peer is gone.
        bool Write(const QByteArray &bytes);
        // Bytes straight onto the socket, past TLS (to break a TLS stream on purpose).
        bool WriteRaw(const QByteArray &bytes);
        // Orderly close: our FIN goes out, then we wait briefly for the peer's.
        void Close();
        // Abortive close: the peer sees a connection reset once the handler returns.
        void Reset();
        // Copies bytes both ways between this plain connection and the socket fd (bytes read
        // past the request head first) until either side closes or the server stops.
        void Relay(int fd);
        // Sleeps until the server stops or ms pass; true when the server stops.
        bool WaitForStop(int ms);
        bool Stopping() const;

    private:
        friend class TestServer;
        Connection(TestServer &server, int fd, void *ssl);
        ~Connection();
        qsizetype Receive(char *data, qsizetype size);

        TestServer &server_;
        int fd_;
        void *ssl_; // SSL *, or null for plain TCP
        bool closed_ = false;
        QByteArray buffer_;
    };

    using Handler = std::function<void(Connection &)>;

    struct Options
    {
        bool ipv6 = false; // listen on ::1 instead of 127.0.0.1
        QString certFile; // TLS when set, with keyFile
        QString keyFile;
        int maxTlsVersion = 0; // e.g. TLS1_1_VERSION (legacy ciphers allowed then); 0: default
        quint16 port = 0; // 0: a free port
    };

    explicit TestServer(Handler handler);
    TestServer(Handler handler, Options options);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    quint16 Port() const { return port_; }
    // "http(s)://127.0.0.1:<port>" (or "[::1]") followed by path.
    QString Url(const QString &path = QStringLiteral("/")) const;
    int AcceptedConnections() const { return accepted_.load(); }
    QList<QByteArray> RequestHeads() const;

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler handler_;
    Options options_;
    void *sslContext_ = nullptr; // SSL_CTX *
    int listenFd_ = -1;
    int wakePipe_[2] = { -1, -1 };
    quint16 port_ = 0;
    std::atomic<int> accepted_ { 0 };
    std::atomic<bool> stopping_ { false };

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<int> openFds_;
    std::vector<std::thread> threads_;
    QList<QByteArray> heads_;
    std::thread acceptThread_;
};
