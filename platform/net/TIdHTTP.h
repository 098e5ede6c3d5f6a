// The page title client: one GET exchange per call over libcurl (OpenSSL for https), with its
// own redirect handling, an in-memory cookie store and at most one kept-alive connection, over
// the web view's route (the proxy of the environment, or none).
#pragma once

#include <QString>

#include <chrono>
#include <memory>

class TIdHTTP
{
public:
    // Bounds that keep an unresponsive or endless server from freezing the caller.
    struct Limits
    {
        std::chrono::milliseconds Idle { 30000 }; // no byte received or sent for this long
        std::chrono::milliseconds Fetch { 60000 }; // one whole Get, redirects included
        qint64 MaxBody = 64 * 1024 * 1024; // bytes kept of a body; the rest is not read
    };

    TIdHTTP();
    ~TIdHTTP();
    TIdHTTP(const TIdHTTP &) = delete;
    TIdHTTP &operator=(const TIdHTTP &) = delete;

    // Fetches the address (redirects followed) and returns the final body decoded by its
    // character set; empty after 101, 204 or the 15th redirect. Raises the errors of
    // platform/net/HttpErrors.h. The proxy variables are read when the client is made.
    QString Get(const QString &address);

    // Safe from any thread: ends a Get running on another thread at once (its socket is shut
    // down, so a silent server cannot hold it) and makes it and every later Get raise EAbort.
    // For a caller that gives the client up, as a closing window does.
    void Abandon();

    void SetLimits(const Limits &limits);
    // A PEM file of further CA certificates trusted besides the system's roots (for tests with
    // their own CA). Verification itself is never switched off.
    void SetExtraCaFile(const QString &path);

private:
    struct Exchange;
    struct Private;
    std::unique_ptr<Private> d;
};
