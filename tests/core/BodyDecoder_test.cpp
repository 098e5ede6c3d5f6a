// The body decoder: which character set each kind of response is read with, and the
// byte-for-byte reading when none can be used.
#include "core/BodyDecoder.h"

#include "core/HtmlCharsetScan.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// Feeds raw response bytes and a Content-Type value to DecodeResponseBody and compares the text
// that comes back with a known string. Table rows are Case values: four suites pass theirs to one
// parameterized test, and the plain tests after them cover bodies built in steps or tried under
// several headers. Page makes the bytes of an HTML page and TitleOnly the text such bytes should
// give, so HTML rows often pair the two with the same head. Where Latin-1 or no usable character
// set is the answer, the expected text is the body's own bytes through fromLatin1, one character
// for each byte.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"';
    // Walks UTF-16 code units, not whole characters, so a character beyond U+FFFF is printed as
    // two escapes, one for each surrogate.
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            *out << char(c.unicode());
        else
            *out << "\\u" << QByteArray::number(c.unicode(), 16).rightJustified(4, '0').constData();
    }
    *out << '"';
}

namespace {

// Seven characters, all outside Latin-1, so a body read one character per byte cannot equal it by
// accident. The hex strings below hold the same seven in the same order: 93fa in Shift_JIS, c6fc
// in EUC-JP and 467c in ISO-2022-JP are all 日.
const QString JapaneseTitle = QStringLiteral(u"日本語のページ");
// JapaneseTitle in the Japanese encodings.
const QByteArray TitleInShiftJis = QByteArray::fromHex("93fa967b8cea82cc8379815b8357");
// Each byte is the ISO-2022-JP one with its top bit set: 46 7c becomes c6 fc. None is below 0x80,
// so the title cannot be mistaken for markup.
const QByteArray TitleInEucJp = QByteArray::fromHex("c6fccbdcb8eca4cea5daa1bca5b8");
// 1b2442 (ESC $ B) switches to two-byte JIS X 0208 and 1b2842 (ESC ( B) switches back to ASCII.
// All bytes between are below 0x80, so without the escapes the first character would read as the
// two ASCII characters F and |. The switch back is needed in Page, where ASCII markup follows the
// title.
const QByteArray TitleInIso2022Jp = QByteArray::fromHex("1b2442467c4b5c386c244e255a213c25381b2842");
// Must stay below JapaneseTitle: globals of one source file are initialised in the order of their
// definition, and further up this would encode a string that is not yet constructed.
const QByteArray TitleInUtf8 = JapaneseTitle.toUtf8();

// Wraps a title in a small HTML page. The head argument lands inside the head element and before
// the title, where a declaration counts. The title's bytes go in unchanged, so a row can make them
// disagree with a declared encoding on purpose.
QByteArray Page(const QByteArray &head, const QByteArray &title)
{
    // The language attribute is in each page, yet rows without any charset expect Latin-1: a page
    // marked as Japanese must not be read with a Japanese encoding for that reason alone.
    return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n" + head + "\n<title>" + title
        + "</title>\n</head>\n<body><p>text</p></body>\n</html>\n";
}

// Builds the expected text without using the decoder: the page is made with @ as its title, turned
// into a string byte by byte, and the @ is then exchanged for the real title. This works because
// the ASCII markup around the title reads the same in the encodings that are paired with it.
QString TitleOnly(const QByteArray &head, const QString &title)
{
    // replace changes each @ it finds, so head must not contain one; otherwise the title would
    // also appear inside the declaration and the comparison would fail.
    return QString::fromLatin1(Page(head, "@")).replace(u'@', title);
}

// One response and the text wanted from it. Rows are filled by position, and contentType and body
// have the same type, so swapping the two still compiles.
struct Case
{
    // Becomes the last part of the test's name through CaseName. gtest accepts only letters,
    // digits and underscores there, and a name must not occur twice within one suite.
    const char *name;
    QByteArray contentType; // null: no Content-Type header
    // Raw bytes, in whatever encoding the row is about. They need not fit the header:
    // MetaCharsetBeatsServerCharset sends Shift_JIS bytes under a header that names EUC-JP, so
    // picking the wrong source gives a different title.
    QByteArray body;
    // Compared whole, markup included. Qt treats a null QString as equal to an empty one, so the
    // EmptyBody row does not tell the two apart.
    QString expected;
};

// Has to be in the namespace of Case, where gtest finds it by argument lookup. Without it a
// failing row would be printed as a dump of the struct's memory.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

// Needs no setup of its own: the decoder is a free function and a row holds all its input. The
// four suites instantiate this one fixture, so a new row needs no new test body.
class DecodeResponseBodyTable : public testing::TestWithParam<Case>
{
};

// Passed as the last argument of each suite. gtest would otherwise number the rows; with it a test
// is called, for example,
// ShiftJisPage/DecodeResponseBodyTable.DecodesByTheChosenCharacterSet/MetaCharset, and can be
// picked by a filter that survives reordering.
std::string CaseName(const testing::TestParamInfo<Case> &info)
{
    return info.param.name;
}

// Taken together, the HTML rows fix an order: a meta charset, then a meta http-equiv, then the
// server's charset, then Latin-1. With EUC-JP in the header and Shift_JIS in the meta, the bytes
// 93 fa must give 日. XML types outside text/ go by their own first bytes or declaration, else
// UTF-8, and leave the header's charset unused. A chosen name that is unknown gives one character
// per byte; the next source in the order is not tried.
TEST_P(DecodeResponseBodyTable, DecodesByTheChosenCharacterSet)
{
    const Case &c = GetParam();
    // The body comes first here but second in Case; both are QByteArray, so the compiler would not
    // notice an exchange.
    EXPECT_EQ(DecodeResponseBody(c.body, c.contentType), c.expected);
}

// The short form. It wins over the server's charset and over an http-equiv that stands before it,
// but only for an HTML media type: under text/plain, or with no header at all, the rows expect it
// to be ignored.
const QByteArray MetaShiftJis = R"(<meta charset="Shift_JIS">)";
// The long form carries a complete Content-Type value and stands in for the server's header as a
// whole. That is why the same tag without a charset also drops the server's charset, so that the
// page falls back to Latin-1, while an http-equiv of another kind leaves the header in force.
const QByteArray EquivShiftJis
    = R"(<meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">)";

// A Shift_JIS page declared, or not, in each of the places that count.
INSTANTIATE_TEST_SUITE_P(
    ShiftJisPage, DecodeResponseBodyTable,
    testing::Values(
        Case { "MetaCharset", "text/html", Page(MetaShiftJis, TitleInShiftJis),
               TitleOnly(MetaShiftJis, JapaneseTitle) },
        Case { "MetaCharsetBeatsServerCharset", "text/html; charset=EUC-JP",
               Page(MetaShiftJis, TitleInShiftJis), TitleOnly(MetaShiftJis, JapaneseTitle) },
        Case { "MetaCharsetBeatsHttpEquivBeforeIt", "text/html",
               Page(R"(<meta http-equiv="Content-Type" content="text/html; charset=EUC-JP">)"
                        + MetaShiftJis,
                    TitleInShiftJis),
               TitleOnly(R"(<meta http-equiv="Content-Type" content="text/html; charset=EUC-JP">)"
                             + MetaShiftJis,
                         JapaneseTitle) },
        Case { "HttpEquivReplacesServerHeader", "text/html; charset=ISO-8859-1",
               Page(EquivShiftJis, TitleInShiftJis), TitleOnly(EquivShiftJis, JapaneseTitle) },
        Case { "HttpEquivWithoutServerHeader", QByteArray(), Page(EquivShiftJis, TitleInShiftJis),
               QString::fromLatin1(Page(EquivShiftJis, TitleInShiftJis)) },
        Case {
            "HttpEquivInAnyLetterCase", "text/html",
            Page(R"(<META HTTP-EQUIV="content-type" CONTENT="text/html;charset=shift_jis">)",
                 TitleInShiftJis),
            TitleOnly(R"(<META HTTP-EQUIV="content-type" CONTENT="text/html;charset=shift_jis">)",
                      JapaneseTitle) },
        Case { "HttpEquivWithoutCharsetDropsServerCharset", "text/html; charset=Shift_JIS",
               Page(R"(<meta http-equiv="Content-Type" content="text/html">)", TitleInShiftJis),
               QString::fromLatin1(Page(R"(<meta http-equiv="Content-Type" content="text/html">)",
                                        TitleInShiftJis)) },
        Case { "OtherHttpEquivLeavesServerCharset", "text/html; charset=Shift_JIS",
               Page(R"(<meta http-equiv="Content-Language" content="ja">)", TitleInShiftJis),
               TitleOnly(R"(<meta http-equiv="Content-Language" content="ja">)", JapaneseTitle) },
        Case { "ServerHeaderOnly", "text/html; charset=Shift_JIS", Page("", TitleInShiftJis),
               TitleOnly("", JapaneseTitle) },
        Case { "ServerHeaderQuoted", "text/html; charset=\"Shift_JIS\"", Page("", TitleInShiftJis),
               TitleOnly("", JapaneseTitle) },
        Case { "UndeclaredIsLatin1OnePerByte", "text/html", Page("", TitleInShiftJis),
               QString::fromLatin1(Page("", TitleInShiftJis)) },
        Case { "NoContentTypeIsOnePerByte", QByteArray(), Page(MetaShiftJis, TitleInShiftJis),
               QString::fromLatin1(Page(MetaShiftJis, TitleInShiftJis)) },
        Case { "XhtmlCountsAsHtml", "application/xhtml+xml", Page(MetaShiftJis, TitleInShiftJis),
               TitleOnly(MetaShiftJis, JapaneseTitle) },
        Case { "SandboxedHtmlCountsAsHtml", "text/html-sandboxed",
               Page(MetaShiftJis, TitleInShiftJis), TitleOnly(MetaShiftJis, JapaneseTitle) },
        Case { "PlainTextIgnoresMeta", "text/plain", Page(MetaShiftJis, TitleInShiftJis),
               QString::fromLatin1(Page(MetaShiftJis, TitleInShiftJis)) }),
    CaseName);

// Japanese and Unicode names, written as servers write them, each with a page in that encoding.
INSTANTIATE_TEST_SUITE_P(
    JapaneseNames, DecodeResponseBodyTable,
    testing::Values(
        Case { "ShiftJis", "text/plain; charset=Shift_JIS", TitleInShiftJis, JapaneseTitle },
        Case { "ShiftJisLowerCase", "text/plain; charset=shift_jis", TitleInShiftJis,
               JapaneseTitle },
        Case { "MsKanji", "text/plain; charset=MS_Kanji", TitleInShiftJis, JapaneseTitle },
        Case { "CsShiftJis", "text/plain; charset=csShiftJIS", TitleInShiftJis, JapaneseTitle },
        // Windows-31J has the NEC row: a circled one.
        Case { "Windows31J", "text/plain; charset=Windows-31J",
               TitleInShiftJis + QByteArray::fromHex("8740"), JapaneseTitle + u'\u2460' },
        Case { "XSjis", "text/plain; charset=x-sjis", TitleInShiftJis, JapaneseTitle },
        Case { "EucJp", "text/plain; charset=EUC-JP", TitleInEucJp, JapaneseTitle },
        Case { "EucJpRegisteredAlias",
               "text/plain; charset=Extended_UNIX_Code_Packed_Format_for_Japanese", TitleInEucJp,
               JapaneseTitle },
        Case { "EucJpCsAlias", "text/plain; charset=csEUCPkdFmtJapanese", TitleInEucJp,
               JapaneseTitle },
        Case { "Iso2022Jp", "text/plain; charset=ISO-2022-JP", TitleInIso2022Jp, JapaneseTitle },
        Case { "CsIso2022Jp", "text/plain; charset=csISO2022JP", TitleInIso2022Jp, JapaneseTitle },
        // ISO-2022-JP-2 adds Korean among others.
        Case { "Iso2022Jp2", "text/plain; charset=ISO-2022-JP-2",
               QByteArray::fromHex("1b2442467c4b5c386c1b2842201b242843475131393e6e1b2842"),
               QStringLiteral(u"日本語 한국어") },
        Case { "Utf8", "text/plain; charset=UTF-8", TitleInUtf8, JapaneseTitle },
        Case { "Utf8WithoutDash", "text/plain; charset=UTF8", TitleInUtf8, JapaneseTitle },
        Case { "Utf7", "text/plain; charset=UTF7",
               QByteArray::fromHex("2b5a65566e4c4971654d473477326a44384d4c672d"), JapaneseTitle },
        Case { "Utf16Le", "text/plain; charset=UTF16LE",
               QByteArray::fromHex("e5652c679e8a6e30da30fc30b830"), JapaneseTitle },
        Case { "Utf16Be", "text/plain; charset=UTF16BE",
               QByteArray::fromHex("65e5672c8a9e306e30da30fc30b8"), JapaneseTitle },
        Case { "Utf16ReadsItsMark", "text/plain; charset=UTF16",
               QByteArray::fromHex("fffee5652c679e8a6e30da30fc30b830"), JapaneseTitle },
        Case {
            "Utf32ReadsItsMark", "text/plain; charset=UTF32",
            QByteArray::fromHex("fffe0000e56500002c6700009e8a00006e300000da300000fc300000b8300000"),
            JapaneseTitle },
        Case { "Utf32Le", "text/plain; charset=UTF32LE",
               QByteArray::fromHex("e56500002c6700009e8a00006e300000da300000fc300000b8300000"),
               JapaneseTitle },
        Case { "Utf32Be", "text/plain; charset=UTF32BE",
               QByteArray::fromHex("000065e50000672c00008a9e0000306e000030da000030fc000030b8"),
               JapaneseTitle },
        Case { "EucJpByMeta", "text/html", Page(R"(<meta charset="EUC-JP">)", TitleInEucJp),
               TitleOnly(R"(<meta charset="EUC-JP">)", JapaneseTitle) },
        Case { "Iso2022JpByHttpEquiv", "text/html",
               Page(R"(<meta http-equiv="Content-Type" content="text/html; charset=csISO2022JP">)",
                    TitleInIso2022Jp),
               TitleOnly(
                   R"(<meta http-equiv="Content-Type" content="text/html; charset=csISO2022JP">)",
                   JapaneseTitle) },
        Case { "Utf8ByMeta", "text/html", Page(R"(<meta charset=utf-8>)", TitleInUtf8),
               TitleOnly(R"(<meta charset=utf-8>)", JapaneseTitle) },
        Case { "Utf8ByServer", "text/html; charset=utf-8", Page("", TitleInUtf8),
               TitleOnly("", JapaneseTitle) },
        Case { "Utf8UndeclaredIsLatin1", "text/html", Page("", TitleInUtf8),
               QString::fromLatin1(Page("", TitleInUtf8)) }),
    CaseName);

// XML responses name their character set themselves; the server's charset is not used.
INSTANTIATE_TEST_SUITE_P(
    Xml, DecodeResponseBodyTable,
    testing::Values(
        Case { "Utf16LeMark", "application/xml; charset=ISO-8859-1",
               QByteArray::fromHex("fffe3c0061003e00")
                   + QByteArray::fromHex("e5652c679e8a6e30da30fc30b830")
                   + QByteArray::fromHex("3c002f0061003e00"),
               u"<a>"_s + JapaneseTitle + u"</a>"_s },
        Case { "Utf8Mark", "application/xml", "\xEF\xBB\xBF<a>" + TitleInUtf8 + "</a>",
               u"<a>"_s + JapaneseTitle + u"</a>"_s },
        Case { "Utf16BeWithoutMark", "application/xml",
               QByteArray::fromHex("003c003f0078006d006c0020003f003e"), u"<?xml ?>"_s },
        Case { "Declaration", "application/xml; charset=UTF-8",
               "<?xml version=\"1.0\" encoding='Shift_JIS'?><a>" + TitleInShiftJis + "</a>",
               u"<?xml version=\"1.0\" encoding='Shift_JIS'?><a>"_s + JapaneseTitle + u"</a>"_s },
        Case { "DefaultUtf8", "application/xml; charset=ISO-8859-1",
               "<?xml version=\"1.0\"?><a>" + TitleInUtf8 + "</a>",
               u"<?xml version=\"1.0\"?><a>"_s + JapaneseTitle + u"</a>"_s },
        Case { "AnyPlusXmlType", "image/svg+xml", "<svg>" + TitleInUtf8 + "</svg>",
               u"<svg>"_s + JapaneseTitle + u"</svg>"_s },
        Case { "ExternalParsedEntity", "application/xml-external-parsed-entity", TitleInUtf8,
               JapaneseTitle },
        Case { "Dtd", "application/xml-dtd", TitleInUtf8, JapaneseTitle },
        Case { "DeclarationNamingUtf16ReadAsUtf8", "application/xml",
               "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + TitleInUtf8,
               u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_s + JapaneseTitle },
        Case {
            "UnknownDeclaredNameIsOnePerByte", "application/xml",
            "<?xml version=\"1.0\" encoding=\"no-such-set\"?>" + TitleInUtf8,
            QString::fromLatin1("<?xml version=\"1.0\" encoding=\"no-such-set\"?>" + TitleInUtf8) },
        // text/xml is not an XML response here: its charset parameter, else US-ASCII.
        Case { "TextXmlUsesServerCharset", "text/xml; charset=Shift_JIS", TitleInShiftJis,
               JapaneseTitle },
        Case { "TextXmlDefaultsToAscii", "text/xml", "<a>\xE9</a>", u"<a>\uFFFD</a>"_s },
        Case { "TextPlusXmlDefaultsToAscii", "text/foo+xml", "\x85!", u"\uFFFD!"_s }),
    CaseName);

// Everything else: the charset parameter, a text default, or one character per byte.
INSTANTIATE_TEST_SUITE_P(
    OtherResponses, DecodeResponseBodyTable,
    testing::Values(
        // 0x80 to 0x9F stay C1 controls: ISO-8859-1, not Windows-1252.
        Case { "TextPlainDefaultsToLatin1", "text/plain", "caf\xE9 \x80\x85\x9F",
               u"caf\u00E9 \u0080\u0085\u009F"_s },
        Case { "TextCssDefaultsToLatin1", "text/css", "\xFF", u"\u00FF"_s },
        Case { "OctetStreamIsOnePerByte", "application/octet-stream", TitleInUtf8,
               QString::fromLatin1(TitleInUtf8) },
        Case { "OctetStreamWithCharset", "application/octet-stream; charset=EUC-JP", TitleInEucJp,
               JapaneseTitle },
        Case { "JsonWithoutCharsetIsOnePerByte", "application/json", TitleInUtf8,
               QString::fromLatin1(TitleInUtf8) },
        Case { "UnknownNameIsOnePerByte", "text/plain; charset=no-such-set", TitleInUtf8,
               QString::fromLatin1(TitleInUtf8) },
        Case { "EmptyNameIsOnePerByte", "text/html; charset=", Page("", TitleInUtf8),
               QString::fromLatin1(Page("", TitleInUtf8)) },
        Case { "UnknownMetaNameIsOnePerByte", "text/html; charset=UTF-8",
               Page(R"(<meta charset="x-unheard-of">)", TitleInUtf8),
               QString::fromLatin1(Page(R"(<meta charset="x-unheard-of">)", TitleInUtf8)) },
        // ICU would read converter options after a comma; a page must not pick them.
        Case { "ConverterOptionsAreNotAName",
               "text/plain; charset=\"ISO_2022,locale=ja,version=0\"", TitleInIso2022Jp,
               QString::fromLatin1(TitleInIso2022Jp) },
        Case { "MediaTypeInAnyLetterCase", "Text/HTML; Charset=Shift_JIS",
               Page("", TitleInShiftJis), TitleOnly("", JapaneseTitle) },
        Case { "EmptyBody", "text/html; charset=Shift_JIS", QByteArray(), QString() },
        Case { "EmptyContentType", "", "\xE9", u"\u00E9"_s }),
    CaseName);

// A title holding UTF-8 "駅" (E9 A7 85) read as Latin-1 gets U+0085, which ends a line.
TEST(DecodeResponseBody, ByteEightyFiveOfUtf8ReadAsLatin1BecomesNextLine)
{
    // These three bytes are one character in UTF-8. Read one by one they give U+00E9, U+00A7 and
    // U+0085; Windows-1252 would turn the last into U+2026, so the check also tells that set from
    // ISO-8859-1.
    const QByteArray body = Page("", "\xE9\xA7\x85");
    // Four ways to the same reading: the HTML default, the full name, its alias latin1, and no
    // header at all.
    for (const QByteArray &contentType :
         { QByteArray("text/html"), QByteArray("text/html; charset=ISO-8859-1"),
           QByteArray("text/html; charset=latin1"), QByteArray() }) {
        const QString text = DecodeResponseBody(body, contentType);
        // Looks only for the title, since the rest of the page is ASCII. data() of a null
        // QByteArray points to an empty string and not to nullptr, so the round without a header
        // can be streamed as well.
        EXPECT_TRUE(text.contains(u"<title>\u00E9\u00A7\u0085</title>"_s)) << contentType.data();
    }
}

// A body compressed without being asked for stays compressed: its bytes are read as text.
TEST(DecodeResponseBody, CompressedBodyIsDecodedAsItsBytes)
{
    // Starts with the gzip mark 1f 8b. DecodeResponseBody is given only the body and the media
    // type, with no word of a content encoding.
    const QByteArray gzip = QByteArray::fromHex(
        "1f8b0800000000000203b3c928c9cdb1b3c9484d4cb1b329c92cc949b50bc92fb0d187306df42112fa6055"
        "001e7ed6802c000000");
    const QString text = DecodeResponseBody(gzip, "text/html");
    // Comparing the whole string fixes the length too: one character for each byte, with the zero
    // bytes kept as U+0000 and not taken for the end of the text.
    EXPECT_EQ(text, QString::fromLatin1(gzip));
    EXPECT_FALSE(text.contains(u"Top"_s));
}

// A page whose META names UTF-16 was evidently readable as ASCII; UTF-16 would make noise.
TEST(DecodeResponseBody, MetaNamingUtf16IsReadAsUtf8)
{
    // Both forms of declaration are tried, one with plain UTF-16 and one with a byte order in the
    // name, as the replacement by UTF-8 has to cover each spelling.
    for (const QByteArray head :
         { QByteArray(R"(<meta charset="utf-16">)"),
           QByteArray(
               R"(<meta http-equiv="Content-Type" content="text/html; charset=UTF-16LE">)") }) {
        // The title's bytes are UTF-8, so it comes out right only if the declared name is swapped
        // for UTF-8. Obeying UTF-16LE would join the page's first two bytes, 3c 21, into the
        // single character U+213C and ruin the markup as well.
        EXPECT_EQ(DecodeResponseBody(Page(head, TitleInUtf8), "text/html"),
                  TitleOnly(head, JapaneseTitle))
            << head.data();
    }
}

// A server that declares UTF-16 for a UTF-16 page is believed.
TEST(DecodeResponseBody, ServerDeclaredUtf16IsUsed)
{
    // Serves both as the source of the body and as the expected text. The head has no declaration,
    // which leaves the header as the only one naming a character set.
    const QString page = TitleOnly("", JapaneseTitle);
    // size() counts UTF-16 units, hence two bytes for each. utf16() gives them in the machine's
    // own byte order and adds no mark, so the bytes match the name UTF-16LE on a little-endian
    // machine. The constructor copies them.
    const QByteArray bytes(reinterpret_cast<const char *>(page.utf16()), page.size() * 2);
    EXPECT_EQ(DecodeResponseBody(bytes, "text/html; charset=UTF-16LE"), page);
}

// Declarations count only inside the head, and only up to where the scan stops.
TEST(DecodeResponseBody, DeclarationOutsideHeadIsIgnored)
{
    // One declaration stands before the head and one in the body, with none inside the head. The
    // title is in Shift_JIS, so obeying either of them would change the text and fail the
    // comparison.
    const QByteArray body = "<meta charset=Shift_JIS><html><head><title>" + TitleInShiftJis
        + "</title></head><body><meta charset=Shift_JIS></body></html>";
    EXPECT_EQ(DecodeResponseBody(body, "text/html"), QString::fromLatin1(body));
}

// A long document with a short head decodes like its bytes; the rest of the body is not scanned
// for declarations.
TEST(DecodeResponseBody, LargeBodyAfterShortHead)
{
    // The head is empty and closes within the first lines, so the scan has a clear end long before
    // the filler starts.
    QByteArray body = Page("", "x");
    // The filler goes into the body element, before its paragraph. Twice the limit puts everything
    // after it out of the scan's reach, and writing it as a multiple keeps that true if the limit
    // changes.
    body.insert(body.indexOf("<p>"), QByteArray(2 * HtmlCharsetScanLimit, 'a'));
    // This declaration sits in a head of its own, so its place far behind the first head is what
    // rules it out.
    body.append("<html><head><meta charset=Shift_JIS>");
    // Checks the full text, so a stretch lost or doubled while decoding a long body would show up
    // too.
    EXPECT_EQ(DecodeResponseBody(body, "text/html"), QString::fromLatin1(body));
}

} // namespace
