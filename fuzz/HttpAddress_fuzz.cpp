// Address splitting, the request target, the Host value and redirect resolution over any text.
// Input (see FuzzText.h): the address, then optionally U+001E and a Location value.
#include "FuzzText.h"

#include "core/HttpAddress.h"

#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool condition, const char *what, const QString &address)
{
    if (!condition) {
        fprintf(stderr, "violated: %s\naddress: %s\n", what, qPrintable(address));
        abort();
    }
}

// What may stand in a request line or a header value unescaped: printable ASCII only, so no
// blank, CR or LF can split the line or start a header of the address's choosing.
bool IsPrintableAscii(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (c <= 0x20 || c >= 0x7f)
            return false;
    }
    return true;
}

void CheckSplit(const QString &address, const HttpAddress &split)
{
    Require(split.Scheme == u"http" || split.Scheme == u"https", "scheme is http or https",
            address);
    Require(split.Path.startsWith(u'/'), "path starts with a slash", address);
    Require(!split.Path.contains(u'?') && !split.Path.contains(u'#') && !split.Path.contains(u'\\'),
            "path holds no query, fragment or backslash", address);
    Require(!split.Query.contains(u'#'), "query holds no fragment", address);
    Require(split.Port >= -1 && split.Port <= 65535, "port in range", address);
    Require(!split.PortText.isEmpty() || split.Port == (split.Scheme == u"https" ? 443 : 80),
            "default port", address);

    const QByteArray target = RequestTarget(split);
    Require(target.startsWith('/') && IsPrintableAscii(target),
            "request target is printable ASCII starting with a slash", address);

    const QByteArray host = ConnectHost(split);
    if (host.isEmpty())
        return; // the fetch fails before anything is sent
    Require(IsPrintableAscii(host), "connect host is printable ASCII", address);
    Require(IsPrintableAscii(HostHeaderValue(split)), "Host value is printable ASCII", address);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzText::FromBytes(data, size);
    const qsizetype separator = text.indexOf(QChar(0x1E));
    const QString address = separator < 0 ? text : text.left(separator);
    const std::optional<HttpAddress> split = SplitHttpAddress(address);
    if (!split)
        return 0;
    CheckSplit(address, *split);
    if (separator < 0 || ConnectHost(*split).isEmpty() || split->Port < 0)
        return 0;

    // A redirect from a usable address: whatever the Location, the result is either taken as
    // it stands (it names a scheme) or stays on the same scheme, host and port.
    const QString location = text.mid(separator + 1);
    const QString resolved = ResolveLocation(*split, location);
    const std::optional<HttpAddress> next = SplitHttpAddress(resolved);
    if (resolved == location)
        return 0;
    Require(next.has_value(), "a resolved relative location is an http(s) address", resolved);
    CheckSplit(resolved, *next);
    if (!location.startsWith(u"//") && !location.startsWith(u"\\\\") && !location.startsWith(u"/\\")
        && !location.startsWith(u"\\/")) {
        Require(next->Scheme == split->Scheme && next->Host == split->Host
                    && next->Port == split->Port && next->HostIsIpv6 == split->HostIsIpv6,
                "a relative location keeps scheme, host and port", resolved);
    }
    return 0;
}
