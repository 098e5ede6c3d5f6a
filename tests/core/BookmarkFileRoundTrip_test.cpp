// Entries come back from the bookmark file exactly as written, whatever their first character,
// in every encoding the file can be in.
#include "core/BookmarkText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct RoundTripCase
{
    const char *name;
    BookmarkEncoding encoding;
    QByteArray ansiCodeset;
};

void PrintTo(const RoundTripCase &c, std::ostream *out)
{
    *out << c.name;
}

class BookmarkFileRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

// U+FEFF reads like a byte order mark when it stands first in the text after the file's own
// mark; as an entry's first character it is text and must survive.
TEST_P(BookmarkFileRoundTrip, LeadingZeroWidthNoBreakSpaceSurvives)
{
    const RoundTripCase &c = GetParam();
    const QStringList entries { u"\uFEFFhttps://example.com/"_s, u"\uFEFF"_s, u"b"_s };
    const QByteArray bytes = BookmarkText::Encode(entries, c.encoding, c.ansiCodeset);
    EXPECT_EQ(BookmarkText::Decode(bytes, c.ansiCodeset), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, BookmarkFileRoundTrip,
    testing::Values(RoundTripCase { "utf8", BookmarkEncoding::Utf8, "ISO-8859-1" },
                    RoundTripCase { "ansiUtf8Locale", BookmarkEncoding::Ansi, "UTF-8" },
                    RoundTripCase { "utf16le", BookmarkEncoding::Utf16LE, "ISO-8859-1" },
                    RoundTripCase { "utf16be", BookmarkEncoding::Utf16BE, "ISO-8859-1" }),
    [](const testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

} // namespace
