// How a libcurl transfer that did not end in a usable response becomes one of the errors of
// platform/net/HttpErrors.h: the only place where libcurl's result codes and the operating
// system's error numbers are read.
#pragma once

#include <QByteArray>

#include <curl/curl.h>

// What a transfer left behind, gathered right after it ended.
struct TransferFailure
{
    CURLcode Code = CURLE_OK;
    // CURLINFO_OS_ERRNO. libcurl keeps it from an earlier transfer on the same handle, so it
    // counts only for codes of IsSocketFailure.
    long OsError = 0;
    bool Connected = false; // a TCP connection stood (before any TLS handshake)
    bool Https = false;
    bool TimedOut = false; // one of the client's own limits stopped the transfer
    bool LineTooLong = false; // a status or header line (or the whole head) beyond the limits
    bool HeadersDone = false; // the final response head was read whole
    // libcurl's error buffer for this transfer (its code's text when empty); read for the TLS
    // library's part only.
    QByteArray LibraryText;
};

// Whether the code comes from the socket of this transfer (connect, send, receive), the only
// codes for which the operating system's error number belongs to the transfer.
bool IsSocketFailure(CURLcode code);

// Whether libcurl refused the response head itself (an unreadable status line or header),
// before its callbacks saw the line.
bool IsRefusedHead(CURLcode code);

// Raises the error the user sees for the failure; never a sentence of libcurl's own.
[[noreturn]] void RaiseTransferFailure(const TransferFailure &failure);
