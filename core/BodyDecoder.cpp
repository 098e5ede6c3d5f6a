// Chooses the character set of a fetched body by the kind of response and decodes it once;
// bytes without a usable character set become U+0000 to U+00FF one for one.
#include "core/BodyDecoder.h"

#include "core/CharsetConverter.h"
#include "core/HtmlCharsetScan.h"
#include "core/MediaType.h"
#include "core/XmlEncodingSniffer.h"

namespace {

enum class ResponseKind { Html, Xml, Other };

ResponseKind KindOf(const MediaType &type)
{
    const QByteArray &t = type.Type();
    const QByteArray &s = type.Subtype();
    if ((t == "text" && (s == "html" || s == "html-sandboxed"))
        || (t == "application" && s == "xhtml+xml"))
        return ResponseKind::Html;
    if (t == "application" && (s == "xml" || s == "xml-external-parsed-entity" || s == "xml-dtd"))
        return ResponseKind::Xml;
    if (!t.isEmpty() && t != "text" && s.endsWith("+xml"))
        return ResponseKind::Xml;
    return ResponseKind::Other;
}

// A declaration the 8-bit scan could read is written in an ASCII-compatible encoding, so it
// cannot truly name UTF-16 or UTF-32; decoding by that name would turn the whole page into
// noise. Such a document is read as UTF-8 instead, as browsers do.
QByteArray ReadableInDocument(const QByteArray &name)
{
    const std::optional<QByteArray> canonical = CharsetConverter::CanonicalName(name);
    if (canonical && (canonical->startsWith("UTF-16") || canonical->startsWith("UTF-32")))
        return QByteArrayLiteral("UTF-8");
    return name;
}

struct Choice
{
    std::optional<QByteArray> charset;
    qsizetype skip = 0; // a byte order mark that already named the character set
};

Choice ChooseHtmlCharset(const QByteArray &body, const MediaType &serverType)
{
    const HtmlCharsetDeclarations declared = ScanHtmlCharsetDeclarations(body);
    if (declared.MetaCharset)
        return { ReadableInDocument(*declared.MetaCharset) };
    // A META HTTP-EQUIV Content-Type replaces the server's header, charset parameter and all.
    std::optional<QByteArray> charset = serverType.Charset();
    if (declared.ContentType) {
        charset = MediaType::Parse(*declared.ContentType).Charset();
        if (charset)
            charset = ReadableInDocument(*charset);
    }
    return { charset ? *charset : QByteArrayLiteral("ISO-8859-1") };
}

Choice ChooseXmlCharset(const QByteArray &body)
{
    const std::optional<XmlEncoding> sniffed = SniffXmlEncoding(body);
    if (!sniffed)
        return { QByteArrayLiteral("UTF-8") };
    if (sniffed->Declared)
        return { ReadableInDocument(sniffed->Charset) };
    return { sniffed->Charset, sniffed->MarkLength };
}

Choice ChooseOtherCharset(const MediaType &type)
{
    if (type.Charset())
        return { type.Charset() };
    if (type.Type() != "text")
        return {};
    const QByteArray &s = type.Subtype();
    if (s == "xml" || s == "xml-external-parsed-entity" || s.endsWith("+xml"))
        return { QByteArrayLiteral("us-ascii") };
    return { QByteArrayLiteral("ISO-8859-1") };
}

} // namespace

QString DecodeResponseBody(const QByteArray &body, const QByteArray &contentType)
{
    const MediaType type = MediaType::Parse(contentType);
    Choice choice;
    switch (KindOf(type)) {
    case ResponseKind::Html:
        choice = ChooseHtmlCharset(body, type);
        break;
    case ResponseKind::Xml:
        choice = ChooseXmlCharset(body);
        break;
    case ResponseKind::Other:
        choice = ChooseOtherCharset(type);
        break;
    }
    if (choice.charset) {
        if (std::optional<QString> text
            = CharsetConverter::Decode(QByteArrayView(body).sliced(choice.skip), *choice.charset))
            return *std::move(text);
    }
    return QString::fromLatin1(body);
}
