// Character set names and the decoding behind them.
#include "core/CharsetConverter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CharsetConverter, NamesInAnyLetterCaseAndSpelling)
{
    const std::pair<const char *, const char *> cases[] = {
        { "utf-8", "UTF-8" },       { "UTF8", "UTF-8" },
        { "Latin1", "ISO-8859-1" }, { "ISO_8859-1:1987", "ISO-8859-1" },
        { "us-ascii", "US-ASCII" }, { "UTF16LE", "UTF-16LE" },
        { "UTF32BE", "UTF-32BE" },  { "utf7", "UTF-7" },
    };
    for (const auto &[name, canonical] : cases)
        EXPECT_EQ(CharsetConverter::CanonicalName(name), QByteArray(canonical)) << name;
}

TEST(CharsetConverter, UnknownOrMalformedNamesAreNotFound)
{
    for (const char *name : { "", "no-such-set", "x-user-defined", "UTF-16,version=1",
                              "ISO_2022,locale=ja,version=2", "utf-8\n", "utf 8" }) {
        EXPECT_EQ(CharsetConverter::CanonicalName(name), std::nullopt) << name;
        EXPECT_EQ(CharsetConverter::Decode("abc", name), std::nullopt) << name;
    }
}

// Every broken or unmapped sequence becomes U+FFFD, also where a table's own substitute differs.
TEST(CharsetConverter, MalformedInputBecomesReplacementCharacter)
{
    const std::pair<const char *, QByteArray> cases[] = {
        { "Shift_JIS",
          QByteArray("a\xFF"
                     "b") },
        { "EUC-JP",
          QByteArray("a\xA4"
                     "b") },
        { "UTF-8",
          QByteArray("a\xC3"
                     "b") },
        { "us-ascii",
          QByteArray("a\x85"
                     "b") },
    };
    for (const auto &[name, bytes] : cases)
        EXPECT_EQ(CharsetConverter::Decode(bytes, name), u"a\uFFFDb"_s) << name;
}

// A stateful encoding left in a multi-byte mode at the end still gives what came before.
TEST(CharsetConverter, TruncatedIso2022JpKeepsItsText)
{
    const QByteArray bytes = QByteArray::fromHex("1b2442467c4b5c");
    EXPECT_EQ(CharsetConverter::Decode(bytes, "ISO-2022-JP"), u"日本"_s);
}

TEST(CharsetConverter, Latin1KeepsEveryByte)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const std::optional<QString> text = CharsetConverter::Decode(all, "ISO-8859-1");
    ASSERT_TRUE(text);
    ASSERT_EQ(text->size(), 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(text->at(i).unicode(), i);
}

TEST(CharsetConverter, ByteOrderMarkIsNotText)
{
    const std::pair<const char *, QByteArray> cases[] = {
        { "UTF-8",
          QByteArray("\xEF\xBB\xBF"
                     "a") },
        { "UTF-16", QByteArray("\xFE\xFF\0a", 4) },
        { "UTF-16LE",
          QByteArray("\xFF\xFE"
                     "a\0",
                     4) },
        { "UTF-16BE", QByteArray("\xFE\xFF\0a", 4) },
        { "UTF-32", QByteArray("\xFF\xFE\0\0a\0\0\0", 8) },
        { "UTF-32LE", QByteArray("\xFF\xFE\0\0a\0\0\0", 8) },
        { "UTF-32BE", QByteArray("\0\0\xFE\xFF\0\0\0a", 8) },
    };
    for (const auto &[name, bytes] : cases)
        EXPECT_EQ(CharsetConverter::Decode(bytes, name), u"a"_s) << name;
}

// SCSU can give two UTF-16 units for one byte (a window into the supplementary planes), more
// text than the first guess of one unit per byte.
TEST(CharsetConverter, TextLongerThanItsBytes)
{
    QByteArray bytes = QByteArray::fromHex("0b01ec"); // window 0 at U+1F600
    QString expected;
    for (int i = 0; i < 5000; ++i) {
        bytes += char(0x80 + i % 2);
        expected += QString::fromUcs4(i % 2 ? U"\U0001F601" : U"\U0001F600");
    }
    EXPECT_EQ(CharsetConverter::Decode(bytes, "SCSU"), expected);
}

} // namespace
