// The mapping of libcurl's result codes and the operating system's error numbers onto the
// errors the user sees.
#include "platform/net/TransferFailure.h"

#include "platform/net/HttpErrors.h"

#include <QString>

#include <cerrno>

namespace {

// OpenSSL's own text inside libcurl's message ("OpenSSL SSL_read: OpenSSL/3.0.x: error:...,
// errno 0" becomes "error:..."); messages without one stay as they are.
QString TlsLibraryText(const QString &message)
{
    QString text = message;
    const qsizetype error = text.indexOf(QLatin1String("error:"));
    if (error > 0)
        text.remove(0, error);
    const qsizetype errnoPart = text.lastIndexOf(QLatin1String(", errno "));
    if (errnoPart > 0)
        text.truncate(errnoPart);
    return text.trimmed();
}

// libcurl's refusal of a head too large for it: an out-of-memory result up to 8.5, its own
// code from 8.6.
bool IsHeadTooLarge(CURLcode code)
{
#if LIBCURL_VERSION_NUM >= 0x080600
    if (code == CURLE_TOO_LARGE)
        return true;
#endif
    return code == CURLE_OUT_OF_MEMORY;
}

bool IsTlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsSocketFailure(CURLcode code)
{
    return code == CURLE_COULDNT_CONNECT || code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR;
}

bool IsRefusedHead(CURLcode code)
{
    return code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_WEIRD_SERVER_REPLY;
}

void RaiseTransferFailure(const TransferFailure &f)
{
    const CURLcode rc = f.Code;
    if (f.LineTooLong || (IsHeadTooLarge(rc) && !f.HeadersDone))
        throw EIdMaxLineLengthExceeded();
    if (rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY)
        throw EIdSocketError(WsaHostNotFound);
    if (rc == CURLE_OPERATION_TIMEDOUT || (rc == CURLE_ABORTED_BY_CALLBACK && f.TimedOut)) {
        if (!f.Connected)
            throw EIdSocketError(WsaTimedOut);
        throw EIdReadTimeout();
    }
    if (IsSocketFailure(rc) && f.OsError != 0)
        throw EIdSocketError(WinsockErrorFromErrno(int(f.OsError)));

    const QString detail = f.LibraryText.isEmpty() ? QString::fromLatin1(curl_easy_strerror(rc))
                                                   : QString::fromLocal8Bit(f.LibraryText);
    if (IsTlsFailure(rc)) {
        if (detail.contains(QLatin1String("SSL_ERROR_SYSCALL"))
            || detail.contains(QLatin1String("unexpected eof"), Qt::CaseInsensitive))
            throw EIdOSSLConnectError(QStringLiteral("プロトコルに違反する EOF が検出されました"));
        throw EIdOSSLConnectError(TlsLibraryText(detail));
    }
    if (rc == CURLE_COULDNT_CONNECT)
        throw EIdSocketError(WsaConnectionRefused);
    if ((rc == CURLE_RECV_ERROR || rc == CURLE_SEND_ERROR) && f.Https)
        throw EIdOSSLUnderlyingCryptoError(TlsLibraryText(detail));
    // Everything else ends the fetch without a response that could be read: the server closed
    // the connection early (CURLE_GOT_NOTHING, CURLE_PARTIAL_FILE, a plain receive or send
    // failure without an error number) or libcurl refused what it received. libcurl's own
    // sentences are never shown.
    throw EIdConnClosedGracefully();
}
