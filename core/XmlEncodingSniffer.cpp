// Byte order marks and the XML declaration, read as the XML recommendation's appendix on
// autodetection describes.
#include "core/XmlEncodingSniffer.h"

namespace {

// XML's white space has no form feed, so the HTML set in core/AsciiWhitespace.h is not it.
bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The "encoding" pseudo-attribute of a declaration "<?xml version="1.0" encoding="x"?>".
std::optional<QByteArray> DeclaredEncoding(QByteArrayView document)
{
    if (!document.startsWith("<?xml") || document.size() < 6 || !IsXmlSpace(document[5]))
        return std::nullopt;
    // A declaration is short; an unclosed one must not make this read the whole body.
    const qsizetype close = document.first(qMin<qsizetype>(document.size(), 1024)).indexOf("?>");
    if (close < 0)
        return std::nullopt;
    const QByteArrayView declaration = document.sliced(6, close - 6);

    qsizetype pos = 0;
    while (pos < declaration.size()) {
        while (pos < declaration.size() && IsXmlSpace(declaration[pos]))
            ++pos;
        const qsizetype nameStart = pos;
        while (pos < declaration.size() && declaration[pos] != '=' && !IsXmlSpace(declaration[pos]))
            ++pos;
        const QByteArrayView name = declaration.sliced(nameStart, pos - nameStart);
        while (pos < declaration.size() && IsXmlSpace(declaration[pos]))
            ++pos;
        if (pos >= declaration.size() || declaration[pos] != '=')
            return std::nullopt;
        ++pos;
        while (pos < declaration.size() && IsXmlSpace(declaration[pos]))
            ++pos;
        if (pos >= declaration.size() || (declaration[pos] != '"' && declaration[pos] != '\''))
            return std::nullopt;
        const char quote = declaration[pos++];
        const qsizetype valueEnd = declaration.indexOf(quote, pos);
        if (valueEnd < 0)
            return std::nullopt;
        if (name == "encoding")
            return declaration.sliced(pos, valueEnd - pos).toByteArray();
        pos = valueEnd + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<XmlEncoding> SniffXmlEncoding(QByteArrayView document)
{
    struct Pattern
    {
        QByteArrayView bytes;
        const char *charset;
        bool isMark;
    };
    // Longer patterns first: FF FE 00 00 is the UTF-32LE mark, not UTF-16LE's.
    static const Pattern Patterns[] = {
        { QByteArrayView("\x00\x00\xFE\xFF", 4), "UTF-32BE", true },
        { QByteArrayView("\xFF\xFE\x00\x00", 4), "UTF-32LE", true },
        { QByteArrayView("\xEF\xBB\xBF", 3), "UTF-8", true },
        { QByteArrayView("\xFE\xFF", 2), "UTF-16BE", true },
        { QByteArrayView("\xFF\xFE", 2), "UTF-16LE", true },
        { QByteArrayView("\x00\x00\x00\x3C", 4), "UTF-32BE", false },
        { QByteArrayView("\x3C\x00\x00\x00", 4), "UTF-32LE", false },
        { QByteArrayView("\x00\x3C\x00\x3F", 4), "UTF-16BE", false },
        { QByteArrayView("\x3C\x00\x3F\x00", 4), "UTF-16LE", false },
    };
    for (const Pattern &pattern : Patterns) {
        if (document.startsWith(pattern.bytes))
            return XmlEncoding { pattern.charset, pattern.isMark ? pattern.bytes.size() : 0,
                                 false };
    }
    if (std::optional<QByteArray> declared = DeclaredEncoding(document))
        return XmlEncoding { std::move(*declared), 0, true };
    return std::nullopt;
}
