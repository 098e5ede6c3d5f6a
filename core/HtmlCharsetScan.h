// Finds the character set declarations in the head of an HTML document, reading its bytes as
// 8-bit text before anything is decoded.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

struct HtmlCharsetDeclarations
{
    // The value of the first META tag whose first attribute is "charset".
    std::optional<QByteArray> MetaCharset;
    // The CONTENT of the last META tag whose first attribute is HTTP-EQUIV naming
    // "Content-Type" (before a charset declaration ends the search): each stands for the
    // response's own Content-Type header and replaces the one before it.
    std::optional<QByteArray> ContentType;
};

// Only tags after an HTML tag followed by a HEAD tag count; a TITLE or BODY tag before the
// HEAD tag, a BODY tag or the end of the head ends the search. TITLE, SCRIPT and STYLE contents
// and comments are passed over. Tag and attribute names are matched in any letter case.
HtmlCharsetDeclarations ScanHtmlCharsetDeclarations(QByteArrayView document);

// How far into a document the search goes at most. Browsers look at the first 1024 bytes;
// a head with up to a megabyte of inline script before its declaration is still read
// correctly, and a document that never opens a head costs under a millisecond of scanning,
// next to the tens of milliseconds that decoding a 16 MiB body takes.
inline constexpr qsizetype HtmlCharsetScanLimit = 1024 * 1024;
