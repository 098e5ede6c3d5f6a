// Reading the media type and charset out of a Content-Type value.
#include "core/MediaType.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Checks how a Content-Type value is taken apart into type, subtype and charset. Each row holds
// one raw value and the three parts expected; the single test body parses the value and compares
// them. Type and subtype are expected in lower case, while the charset keeps its spelling.
struct Case
{
    const char *name;
    QByteArray value;
    QByteArray type;
    QByteArray subtype;
    // No value means no usable charset parameter; `charset=` with nothing after it gives an empty
    // string instead, and the two must not be mixed up.
    std::optional<QByteArray> charset;
};

// GoogleTest finds this overload by argument type and prints the row's name instead of its raw
// bytes.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class MediaTypeTable : public testing::TestWithParam<Case>
{
};

TEST_P(MediaTypeTable, Parses)
{
    const Case &c = GetParam();
    const MediaType parsed = MediaType::Parse(c.value);
    EXPECT_EQ(parsed.Type(), c.type);
    EXPECT_EQ(parsed.Subtype(), c.subtype);
    EXPECT_EQ(parsed.Charset(), c.charset);
}

// A malformed type empties both type and subtype, yet the charset is still read. The row names
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ContentTypeValues, MediaTypeTable,
    testing::Values(
        Case { "Plain", "text/html", "text", "html", std::nullopt },
        Case { "WithCharset", "text/html; charset=Shift_JIS", "text", "html", "Shift_JIS" },
        Case { "NoBlanks", "text/html;charset=utf-8", "text", "html", "utf-8" },
        Case { "AnyLetterCase", " TEXT/Html ; CHARSET=EUC-JP ", "text", "html", "EUC-JP" },
        Case { "Quoted", "text/plain; charset=\"ISO-8859-1\"", "text", "plain", "ISO-8859-1" },
        Case { "QuotedWithSemicolonAndEscape", "text/plain; charset=\"a;b\\\"c\"; x=y", "text",
               "plain", "a;b\"c" },
        Case { "SingleQuotes", "text/html; charset='utf-8'", "text", "html", "utf-8" },
        Case { "AmongOtherParameters", "text/html; q=1; charset=EUC-JP; level=2", "text", "html",
               "EUC-JP" },
        Case { "FirstCharsetWins", "text/html; charset=a; charset=b", "text", "html", "a" },
        Case { "EmptyCharset", "text/html; charset=", "text", "html", QByteArray("") },
        Case { "ParameterWithoutValue", "text/html; charset; x=1", "text", "html", std::nullopt },
        Case { "TrailingSemicolon", "text/html; charset=utf-8;", "text", "html", "utf-8" },
        Case { "NoSubtype", "text", "text", "", std::nullopt },
        Case { "MalformedType", "text html/x; charset=EUC-JP", "", "", "EUC-JP" },
        Case { "ControlCharacterInType", "\x0btext/html", "", "", std::nullopt },
        Case { "FormFeedIsBlank", "\ftext/html\f;\fcharset=x\f", "text", "html", "x" },
        Case { "VerticalTabIsNotBlank", "text/html\x0b; charset=x", "", "", "x" },
        Case { "EightBitSubtype", "text/\xE9", "", "", std::nullopt },
        Case { "Empty", "", "", "", std::nullopt }),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
