// The charset declaration scan, the Content-Type reader and the body decoder over any bytes.
// Input: a Content-Type value, LF, the body (a leading LF: no Content-Type at all). A first
// line starting with "!" names a character set to decode the body with directly.
#include "core/BodyDecoder.h"
#include "core/CharsetConverter.h"
#include "core/HtmlCharsetScan.h"
#include "core/MediaType.h"

#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool condition, const char *what)
{
    if (!condition) {
        fprintf(stderr, "violated: %s\n", what);
        abort();
    }
}

bool IsLowerTrimmed(const QByteArray &text)
{
    if (text != text.toLower())
        return false;
    return text.isEmpty() || (text.front() > ' ' && text.back() > ' ');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    QByteArray contentType; // null: the response had none
    QByteArray body = input;
    if (newline >= 0) {
        contentType = input.left(newline);
        if (contentType.isEmpty())
            contentType = QByteArray();
        body = input.mid(newline + 1);
    }

    if (contentType.startsWith('!')) {
        const QByteArrayView name = QByteArrayView(contentType).sliced(1);
        const std::optional<QString> text = CharsetConverter::Decode(body, name);
        if (CharsetConverter::CanonicalName(name) == QByteArray("ISO-8859-1"))
            Require(text == QString::fromLatin1(body), "ISO-8859-1 maps each byte to its code");
        return 0;
    }

    const MediaType type = MediaType::Parse(contentType);
    Require(IsLowerTrimmed(type.Type()) && IsLowerTrimmed(type.Subtype()),
            "media type is lower case and trimmed");

    const HtmlCharsetDeclarations declared = ScanHtmlCharsetDeclarations(body);
    if (declared.MetaCharset)
        Require(declared.MetaCharset->size() <= body.size(), "declaration lies inside the body");

    const QString text = DecodeResponseBody(body, contentType);
    if (contentType.isNull())
        Require(text == QString::fromLatin1(body), "without Content-Type each byte is a character");
    return 0;
}
