// Splits an http(s) address into the parts a request needs, builds the request target and the
// "Host" value from them, and resolves a redirect's "Location" against the address fetched.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct HttpAddress
{
    QString Scheme; // "http" or "https", lower case
    QString Host; // as typed; an IPv6 address without its brackets
    bool HostIsIpv6 = false;
    QString PortText; // as typed after ":", empty when none was given
    int Port = 0; // the port to connect to; -1 when PortText is not a port number
    QString Path; // at least "/"
    QString Query; // without "?"; the fragment is never kept
};

// Splits an address; none when the text before the first "://" is not http or https (any case).
std::optional<HttpAddress> SplitHttpAddress(const QString &address);

// The address as the web view is to be given it, so that it opens the place this client
// fetches: in an http(s) address each backslash before the query or fragment becomes a slash,
// as Chromium's own parser reads it (QUrl takes "https://a\@b/" for user "a\" at host b).
// Any other text is returned unchanged.
QString ViewAddress(const QString &address);

// Path, then "?" and the query when the query is not empty. Characters beyond ASCII go out as
// their UTF-8 bytes percent-encoded, blanks and control characters percent-encoded too; every
// other character exactly as typed.
QByteArray RequestTarget(const HttpAddress &address);

// The host (IPv6 in brackets, a host beyond ASCII in its ASCII-compatible form) and ":port"
// when a port was given and differs from the scheme's default.
QByteArray HostHeaderValue(const HttpAddress &address);

// The host to connect to in its ASCII form (IPv6 without brackets); empty when the host is
// empty or holds characters no host name can hold.
QByteArray ConnectHost(const HttpAddress &address);

// The address a "Location" value leads to from the address being fetched: an absolute value
// is taken as it is, one without scheme keeps the current scheme, one without host the current
// host and port, and a relative path is resolved against the current path.
QString ResolveLocation(const HttpAddress &current, const QString &location);
