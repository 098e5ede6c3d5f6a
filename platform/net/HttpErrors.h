// The errors a page fetch raises; each message is the text the user sees.
#pragma once

#include "core/Exception.h"
#include "platform/net/SocketErrorText.h"

// The address names a scheme other than http or https.
class EIdUnknownProtocol : public Exception
{
public:
    EIdUnknownProtocol() : Exception(QStringLiteral("プロトコルが不明です")) { }
};

// A failure status; the message is the status line as received.
class EIdHTTPProtocolException : public Exception
{
public:
    EIdHTTPProtocolException(int code, const QString &statusLine)
        : Exception(statusLine), errorCode_(code)
    {
    }
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

// A failure of the network layer, by its Windows Sockets number.
class EIdSocketError : public Exception
{
public:
    explicit EIdSocketError(int number)
        : Exception(
            QStringLiteral("Socket エラー # %1\r\n%2").arg(number).arg(SocketErrorText(number))),
          lastError_(number)
    {
    }
    int LastError() const { return lastError_; }

private:
    int lastError_;
};

// The server closed the connection before a complete response head.
class EIdConnClosedGracefully : public Exception
{
public:
    EIdConnClosedGracefully() : Exception(QStringLiteral("接続が正常に閉じられました。")) { }
};

// A receive or send waited longer than allowed, or the fetch as a whole took too long.
class EIdReadTimeout : public Exception
{
public:
    EIdReadTimeout() : Exception(QStringLiteral("読み取りがタイム アウトしました。")) { }
};

// The TLS handshake failed (certificate verification included); detail is the TLS library's text.
class EIdOSSLConnectError : public Exception
{
public:
    explicit EIdOSSLConnectError(const QString &detail)
        : Exception(QStringLiteral("SSL で接続する際にエラーが発生しました。\r\n") + detail)
    {
    }
};

// A TLS failure after the handshake; the message is the TLS library's text.
class EIdOSSLUnderlyingCryptoError : public Exception
{
public:
    explicit EIdOSSLUnderlyingCryptoError(const QString &detail) : Exception(detail) { }
};

// A status or header line longer than the client accepts.
class EIdMaxLineLengthExceeded : public Exception
{
public:
    EIdMaxLineLengthExceeded() : Exception(QStringLiteral("行の最大サイズを超えています。")) { }
};
