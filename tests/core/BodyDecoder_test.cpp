// The body decoder: which character set each kind of response is read with, and the
// byte-for-byte reading when none can be used.
#include "core/BodyDecoder.h"

#include "core/HtmlCharsetScan.h"

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"';
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            *out << char(c.unicode());
        else
            *out << "\\u" << QByteArray::number(c.unicode(), 16).rightJustified(4, '0').constData();
    }
    *out << '"';
}

namespace {

const QString kTitle = QStringLiteral(u"日本語のページ");
// kTitle in the Japanese encodings.
const QByteArray kShiftJis = QByteArray::fromHex("93fa967b8cea82cc8379815b8357");
const QByteArray kEucJp = QByteArray::fromHex("c6fccbdcb8eca4cea5daa1bca5b8");
const QByteArray kIso2022Jp = QByteArray::fromHex("1b2442467c4b5c386c244e255a213c25381b2842");
const QByteArray kUtf8 = kTitle.toUtf8();

QByteArray Page(const QByteArray& head, const QByteArray& title)
{
    return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n" + head + "\n<title>" + title
        + "</title>\n</head>\n<body><p>text</p></body>\n</html>\n";
}

QString TitleOnly(const QByteArray& head, const QString& title)
{
    return QString::fromLatin1(Page(head, "@")).replace(u'@', title);
}

struct Case
{
    const char* name;
    QByteArray contentType; // null: no Content-Type header
    QByteArray body;
    QString expected;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class DecodeResponseBodyTable : public testing::TestWithParam<Case>
{
};

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

TEST_P(DecodeResponseBodyTable, DecodesByTheChosenCharacterSet)
{
    const Case& c = GetParam();
    EXPECT_EQ(DecodeResponseBody(c.body, c.contentType), c.expected);
}

const QByteArray kMetaShiftJis = R"(<meta charset="Shift_JIS">)";
const QByteArray kEquivShiftJis
    = R"(<meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">)";

// A Shift_JIS page declared, or not, in each of the places that count.
INSTANTIATE_TEST_SUITE_P(
    ShiftJisPage, DecodeResponseBodyTable,
    testing::Values(
        Case { "MetaCharset", "text/html", Page(kMetaShiftJis, kShiftJis),
               TitleOnly(kMetaShiftJis, kTitle) },
        Case { "MetaCharsetBeatsServerCharset", "text/html; charset=EUC-JP",
               Page(kMetaShiftJis, kShiftJis), TitleOnly(kMetaShiftJis, kTitle) },
        Case { "MetaCharsetBeatsHttpEquivBeforeIt", "text/html",
               Page(R"(<meta http-equiv="Content-Type" content="text/html; charset=EUC-JP">)"
                        + kMetaShiftJis,
                    kShiftJis),
               TitleOnly(R"(<meta http-equiv="Content-Type" content="text/html; charset=EUC-JP">)"
                             + kMetaShiftJis,
                         kTitle) },
        Case { "HttpEquivReplacesServerHeader", "text/html; charset=ISO-8859-1",
               Page(kEquivShiftJis, kShiftJis), TitleOnly(kEquivShiftJis, kTitle) },
        Case { "HttpEquivWithoutServerHeader", QByteArray(), Page(kEquivShiftJis, kShiftJis),
               QString::fromLatin1(Page(kEquivShiftJis, kShiftJis)) },
        Case {
            "HttpEquivInAnyLetterCase", "text/html",
            Page(R"(<META HTTP-EQUIV="content-type" CONTENT="text/html;charset=shift_jis">)",
                 kShiftJis),
            TitleOnly(R"(<META HTTP-EQUIV="content-type" CONTENT="text/html;charset=shift_jis">)",
                      kTitle) },
        Case { "HttpEquivWithoutCharsetDropsServerCharset", "text/html; charset=Shift_JIS",
               Page(R"(<meta http-equiv="Content-Type" content="text/html">)", kShiftJis),
               QString::fromLatin1(Page(R"(<meta http-equiv="Content-Type" content="text/html">)",
                                        kShiftJis)) },
        Case { "OtherHttpEquivLeavesServerCharset", "text/html; charset=Shift_JIS",
               Page(R"(<meta http-equiv="Content-Language" content="ja">)", kShiftJis),
               TitleOnly(R"(<meta http-equiv="Content-Language" content="ja">)", kTitle) },
        Case { "ServerHeaderOnly", "text/html; charset=Shift_JIS", Page("", kShiftJis),
               TitleOnly("", kTitle) },
        Case { "ServerHeaderQuoted", "text/html; charset=\"Shift_JIS\"", Page("", kShiftJis),
               TitleOnly("", kTitle) },
        Case { "UndeclaredIsLatin1OnePerByte", "text/html", Page("", kShiftJis),
               QString::fromLatin1(Page("", kShiftJis)) },
        Case { "NoContentTypeIsOnePerByte", QByteArray(), Page(kMetaShiftJis, kShiftJis),
               QString::fromLatin1(Page(kMetaShiftJis, kShiftJis)) },
        Case { "XhtmlCountsAsHtml", "application/xhtml+xml", Page(kMetaShiftJis, kShiftJis),
               TitleOnly(kMetaShiftJis, kTitle) },
        Case { "SandboxedHtmlCountsAsHtml", "text/html-sandboxed", Page(kMetaShiftJis, kShiftJis),
               TitleOnly(kMetaShiftJis, kTitle) },
        Case { "PlainTextIgnoresMeta", "text/plain", Page(kMetaShiftJis, kShiftJis),
               QString::fromLatin1(Page(kMetaShiftJis, kShiftJis)) }),
    CaseName);

// Japanese and Unicode names, written as servers write them, each with a page in that encoding.
INSTANTIATE_TEST_SUITE_P(
    JapaneseNames, DecodeResponseBodyTable,
    testing::Values(
        Case { "ShiftJis", "text/plain; charset=Shift_JIS", kShiftJis, kTitle },
        Case { "ShiftJisLowerCase", "text/plain; charset=shift_jis", kShiftJis, kTitle },
        Case { "MsKanji", "text/plain; charset=MS_Kanji", kShiftJis, kTitle },
        Case { "CsShiftJis", "text/plain; charset=csShiftJIS", kShiftJis, kTitle },
        // Windows-31J has the NEC row: a circled one.
        Case { "Windows31J", "text/plain; charset=Windows-31J",
               kShiftJis + QByteArray::fromHex("8740"), kTitle + u'\u2460' },
        Case { "XSjis", "text/plain; charset=x-sjis", kShiftJis, kTitle },
        Case { "EucJp", "text/plain; charset=EUC-JP", kEucJp, kTitle },
        Case { "EucJpRegisteredAlias",
               "text/plain; charset=Extended_UNIX_Code_Packed_Format_for_Japanese", kEucJp,
               kTitle },
        Case { "EucJpCsAlias", "text/plain; charset=csEUCPkdFmtJapanese", kEucJp, kTitle },
        Case { "Iso2022Jp", "text/plain; charset=ISO-2022-JP", kIso2022Jp, kTitle },
        Case { "CsIso2022Jp", "text/plain; charset=csISO2022JP", kIso2022Jp, kTitle },
        // ISO-2022-JP-2 adds Korean among others.
        Case { "Iso2022Jp2", "text/plain; charset=ISO-2022-JP-2",
               QByteArray::fromHex("1b2442467c4b5c386c1b2842201b242843475131393e6e1b2842"),
               QStringLiteral(u"日本語 한국어") },
        Case { "Utf8", "text/plain; charset=UTF-8", kUtf8, kTitle },
        Case { "Utf8WithoutDash", "text/plain; charset=UTF8", kUtf8, kTitle },
        Case { "Utf7", "text/plain; charset=UTF7",
               QByteArray::fromHex("2b5a65566e4c4971654d473477326a44384d4c672d"), kTitle },
        Case { "Utf16Le", "text/plain; charset=UTF16LE",
               QByteArray::fromHex("e5652c679e8a6e30da30fc30b830"), kTitle },
        Case { "Utf16Be", "text/plain; charset=UTF16BE",
               QByteArray::fromHex("65e5672c8a9e306e30da30fc30b8"), kTitle },
        Case { "Utf16ReadsItsMark", "text/plain; charset=UTF16",
               QByteArray::fromHex("fffee5652c679e8a6e30da30fc30b830"), kTitle },
        Case {
            "Utf32ReadsItsMark", "text/plain; charset=UTF32",
            QByteArray::fromHex("fffe0000e56500002c6700009e8a00006e300000da300000fc300000b8300000"),
            kTitle },
        Case { "Utf32Le", "text/plain; charset=UTF32LE",
               QByteArray::fromHex("e56500002c6700009e8a00006e300000da300000fc300000b8300000"),
               kTitle },
        Case { "Utf32Be", "text/plain; charset=UTF32BE",
               QByteArray::fromHex("000065e50000672c00008a9e0000306e000030da000030fc000030b8"),
               kTitle },
        Case { "EucJpByMeta", "text/html", Page(R"(<meta charset="EUC-JP">)", kEucJp),
               TitleOnly(R"(<meta charset="EUC-JP">)", kTitle) },
        Case { "Iso2022JpByHttpEquiv", "text/html",
               Page(R"(<meta http-equiv="Content-Type" content="text/html; charset=csISO2022JP">)",
                    kIso2022Jp),
               TitleOnly(
                   R"(<meta http-equiv="Content-Type" content="text/html; charset=csISO2022JP">)",
                   kTitle) },
        Case { "Utf8ByMeta", "text/html", Page(R"(<meta charset=utf-8>)", kUtf8),
               TitleOnly(R"(<meta charset=utf-8>)", kTitle) },
        Case { "Utf8ByServer", "text/html; charset=utf-8", Page("", kUtf8), TitleOnly("", kTitle) },
        Case { "Utf8UndeclaredIsLatin1", "text/html", Page("", kUtf8),
               QString::fromLatin1(Page("", kUtf8)) }),
    CaseName);

// XML responses name their character set themselves; the server's charset is not used.
INSTANTIATE_TEST_SUITE_P(
    Xml, DecodeResponseBodyTable,
    testing::Values(
        Case { "Utf16LeMark", "application/xml; charset=ISO-8859-1",
               QByteArray::fromHex("fffe3c0061003e00")
                   + QByteArray::fromHex("e5652c679e8a6e30da30fc30b830")
                   + QByteArray::fromHex("3c002f0061003e00"),
               u"<a>"_qs + kTitle + u"</a>"_qs },
        Case { "Utf8Mark", "application/xml", "\xEF\xBB\xBF<a>" + kUtf8 + "</a>",
               u"<a>"_qs + kTitle + u"</a>"_qs },
        Case { "Utf16BeWithoutMark", "application/xml",
               QByteArray::fromHex("003c003f0078006d006c0020003f003e"), u"<?xml ?>"_qs },
        Case { "Declaration", "application/xml; charset=UTF-8",
               "<?xml version=\"1.0\" encoding='Shift_JIS'?><a>" + kShiftJis + "</a>",
               u"<?xml version=\"1.0\" encoding='Shift_JIS'?><a>"_qs + kTitle + u"</a>"_qs },
        Case { "DefaultUtf8", "application/xml; charset=ISO-8859-1",
               "<?xml version=\"1.0\"?><a>" + kUtf8 + "</a>",
               u"<?xml version=\"1.0\"?><a>"_qs + kTitle + u"</a>"_qs },
        Case { "AnyPlusXmlType", "image/svg+xml", "<svg>" + kUtf8 + "</svg>",
               u"<svg>"_qs + kTitle + u"</svg>"_qs },
        Case { "ExternalParsedEntity", "application/xml-external-parsed-entity", kUtf8, kTitle },
        Case { "Dtd", "application/xml-dtd", kUtf8, kTitle },
        Case { "DeclarationNamingUtf16ReadAsUtf8", "application/xml",
               "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kUtf8,
               u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_qs + kTitle },
        Case { "UnknownDeclaredNameIsOnePerByte", "application/xml",
               "<?xml version=\"1.0\" encoding=\"no-such-set\"?>" + kUtf8,
               QString::fromLatin1("<?xml version=\"1.0\" encoding=\"no-such-set\"?>" + kUtf8) },
        // text/xml is not an XML response here: its charset parameter, else US-ASCII.
        Case { "TextXmlUsesServerCharset", "text/xml; charset=Shift_JIS", kShiftJis, kTitle },
        Case { "TextXmlDefaultsToAscii", "text/xml", "<a>\xE9</a>", u"<a>\uFFFD</a>"_qs },
        Case { "TextPlusXmlDefaultsToAscii", "text/foo+xml", "\x85!", u"\uFFFD!"_qs }),
    CaseName);

// Everything else: the charset parameter, a text default, or one character per byte.
INSTANTIATE_TEST_SUITE_P(
    OtherResponses, DecodeResponseBodyTable,
    testing::Values(
        // 0x80 to 0x9F stay C1 controls: ISO-8859-1, not Windows-1252.
        Case { "TextPlainDefaultsToLatin1", "text/plain", "caf\xE9 \x80\x85\x9F",
               u"caf\u00E9 \u0080\u0085\u009F"_qs },
        Case { "TextCssDefaultsToLatin1", "text/css", "\xFF", u"\u00FF"_qs },
        Case { "OctetStreamIsOnePerByte", "application/octet-stream", kUtf8,
               QString::fromLatin1(kUtf8) },
        Case { "OctetStreamWithCharset", "application/octet-stream; charset=EUC-JP", kEucJp,
               kTitle },
        Case { "JsonWithoutCharsetIsOnePerByte", "application/json", kUtf8,
               QString::fromLatin1(kUtf8) },
        Case { "UnknownNameIsOnePerByte", "text/plain; charset=no-such-set", kUtf8,
               QString::fromLatin1(kUtf8) },
        Case { "EmptyNameIsOnePerByte", "text/html; charset=", Page("", kUtf8),
               QString::fromLatin1(Page("", kUtf8)) },
        Case { "UnknownMetaNameIsOnePerByte", "text/html; charset=UTF-8",
               Page(R"(<meta charset="x-unheard-of">)", kUtf8),
               QString::fromLatin1(Page(R"(<meta charset="x-unheard-of">)", kUtf8)) },
        // ICU would read converter options after a comma; a page must not pick them.
        Case { "ConverterOptionsAreNotAName",
               "text/plain; charset=\"ISO_2022,locale=ja,version=0\"", kIso2022Jp,
               QString::fromLatin1(kIso2022Jp) },
        Case { "MediaTypeInAnyLetterCase", "Text/HTML; Charset=Shift_JIS", Page("", kShiftJis),
               TitleOnly("", kTitle) },
        Case { "EmptyBody", "text/html; charset=Shift_JIS", QByteArray(), QString() },
        Case { "EmptyContentType", "", "\xE9", u"\u00E9"_qs }),
    CaseName);

// A title holding UTF-8 "駅" (E9 A7 85) read as Latin-1 gets U+0085, which ends a line.
TEST(DecodeResponseBody, ByteEightyFiveOfUtf8ReadAsLatin1BecomesNextLine)
{
    const QByteArray body = Page("", "\xE9\xA7\x85");
    for (const QByteArray& contentType :
         { QByteArray("text/html"), QByteArray("text/html; charset=ISO-8859-1"),
           QByteArray("text/html; charset=latin1"), QByteArray() }) {
        const QString text = DecodeResponseBody(body, contentType);
        EXPECT_TRUE(text.contains(u"<title>\u00E9\u00A7\u0085</title>"_qs)) << contentType.data();
    }
}

// A body compressed without being asked for stays compressed: its bytes are read as text.
TEST(DecodeResponseBody, CompressedBodyIsDecodedAsItsBytes)
{
    const QByteArray gzip = QByteArray::fromHex(
        "1f8b0800000000000203b3c928c9cdb1b3c9484d4cb1b329c92cc949b50bc92fb0d187306df42112fa6055"
        "001e7ed6802c000000");
    const QString text = DecodeResponseBody(gzip, "text/html");
    EXPECT_EQ(text, QString::fromLatin1(gzip));
    EXPECT_FALSE(text.contains(u"Top"_qs));
}

// A page whose META names UTF-16 was evidently readable as ASCII; UTF-16 would make noise.
TEST(DecodeResponseBody, MetaNamingUtf16IsReadAsUtf8)
{
    for (const QByteArray head :
         { QByteArray(R"(<meta charset="utf-16">)"),
           QByteArray(
               R"(<meta http-equiv="Content-Type" content="text/html; charset=UTF-16LE">)") }) {
        EXPECT_EQ(DecodeResponseBody(Page(head, kUtf8), "text/html"), TitleOnly(head, kTitle))
            << head.data();
    }
}

// A server that declares UTF-16 for a UTF-16 page is believed.
TEST(DecodeResponseBody, ServerDeclaredUtf16IsUsed)
{
    const QString page = TitleOnly("", kTitle);
    const QByteArray bytes(reinterpret_cast<const char*>(page.utf16()), page.size() * 2);
    EXPECT_EQ(DecodeResponseBody(bytes, "text/html; charset=UTF-16LE"), page);
}

// Declarations count only inside the head, and only up to where the scan stops.
TEST(DecodeResponseBody, DeclarationOutsideHeadIsIgnored)
{
    const QByteArray body = "<meta charset=Shift_JIS><html><head><title>" + kShiftJis
        + "</title></head><body><meta charset=Shift_JIS></body></html>";
    EXPECT_EQ(DecodeResponseBody(body, "text/html"), QString::fromLatin1(body));
}

// A long document with a short head decodes like its bytes; the rest of the body is not scanned
// for declarations.
TEST(DecodeResponseBody, LargeBodyAfterShortHead)
{
    QByteArray body = Page("", "x");
    body.insert(body.indexOf("<p>"), QByteArray(2 * kHtmlCharsetScanLimit, 'a'));
    body.append("<html><head><meta charset=Shift_JIS>");
    EXPECT_EQ(DecodeResponseBody(body, "text/html"), QString::fromLatin1(body));
}

} // namespace
