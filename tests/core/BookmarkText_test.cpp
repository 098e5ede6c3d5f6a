// The bookmark file's bytes for a list of entries and the entries a file's bytes hold: marks,
// the system character set, line breaks.
#include "core/BookmarkText.h"

#include "support/BookmarkTestBytes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ostream>

namespace {

using E = BookmarkEncoding;

// ---- The bytes written --------------------------------------------------------------------

struct EncodeCase
{
    // Ends up as the last part of the generated test name, so it has to be unique in its table and
    // hold only letters, digits and underscores.
    const char *name;
    // Each entry is written with a CR LF after it, the last one too, so an empty entry still
    // leaves a line: "", "x", "" gives three breaks with x before the second.
    QStringList entries;
    // Ansi stands for whatever the codeset names. When that is UTF-8 in either spelling, or a set
    // that is unknown, the expected bytes are UTF-8 with its mark.
    E encoding;
    // Decides the bytes only for Ansi. The Utf8 and Utf16 rows pass Latin1Locale and still expect
    // characters outside Latin-1 to come through whole.
    const char *codeset;
    // A QByteArray compares by its length. The UTF-16 rows contain zero bytes, at which a plain C
    // string comparison would stop.
    QByteArray expected;
};
// GoogleTest finds this through the namespace of its argument, so it must stay beside EncodeCase.
// Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const EncodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkTextEncode : public testing::TestWithParam<EncodeCase>
{
};

TEST_P(BookmarkTextEncode, GivesExactBytes)
{
    const EncodeCase &c = GetParam();
    EXPECT_EQ(BookmarkText::Encode(c.entries, c.encoding, c.codeset), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkTextEncode, testing::Values(
    EncodeCase{"AnsiEightBitHasNoMark", {"alpha", "beta"}, E::Ansi, Latin1Locale,
               B("alpha\r\nbeta\r\n")},
    EncodeCase{"AnsiUtf8LocaleGetsUtf8Mark", {"alpha", "beta"}, E::Ansi, Utf8Locale,
               B("\xEF\xBB\xBF" "alpha\r\nbeta\r\n")},
    EncodeCase{"AnsiUtf8LocaleSpelledOtherwise", {"a"}, E::Ansi, "utf8",
               B("\xEF\xBB\xBF" "a\r\n")},
    EncodeCase{"Utf8WithMark", {"日本", "b"}, E::Utf8, Latin1Locale,
               B("\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC\r\nb\r\n")},
    EncodeCase{"Utf16LittleEndian", {"a", "日"}, E::Utf16LE, Latin1Locale,
               B("\xFF\xFE" "a\0\r\0\n\0\xE5\x65\r\0\n\0")},
    EncodeCase{"Utf16BigEndian", {"a", "日"}, E::Utf16BE, Latin1Locale,
               B("\xFE\xFF" "\0a\0\r\0\n\x65\xE5\0\r\0\n")},
    EncodeCase{"Utf16KeepsSurrogatePair", {"😀"}, E::Utf16LE, Latin1Locale,
               B("\xFF\xFE\x3D\xD8\x00\xDE\r\0\n\0")},
    EncodeCase{"EightBitConvertsWhatItHolds", {"café"}, E::Ansi, Latin1Locale,
               B("caf\xE9\r\n")},
    EncodeCase{"EightBitSubstitutesWhatItCannotHold", {"日本é", "😀x"}, E::Ansi, Latin1Locale,
               B("??\xE9\r\n?x\r\n")},
    EncodeCase{"MultiByteLocaleCharset", {"日本"}, E::Ansi, "EUC-JP",
               B("\xC6\xFC\xCB\xDC\r\n")},
    EncodeCase{"EmptyEntriesAreEmptyLines", {"", "x", ""}, E::Ansi, Latin1Locale,
               B("\r\nx\r\n\r\n")},
    EncodeCase{"UnknownCharsetKeepsEveryCharacterAsUtf8", {"日"}, E::Ansi, "NO-SUCH-SET",
               B("\xEF\xBB\xBF\xE6\x97\xA5\r\n")}
), [](const testing::TestParamInfo<EncodeCase> &info) { return std::string(info.param.name); });
// clang-format on

// ---- The entries read ---------------------------------------------------------------------

struct DecodeCase
{
    const char *name;
    // A mark counts only at the very start: EF BB BF after an x is decoded as the character U+FEFF
    // and stays in the entry.
    QByteArray bytes;
    // Used when the bytes begin with no mark. A mark overrides it, as in the rows that read UTF-8
    // or UTF-16 under Latin1Locale.
    const char *codeset;
    // A break ends an entry and does not begin another: "a", CR LF, CR LF, CR LF gives "a" and two
    // empty entries, while no bytes, or a mark alone, give an empty list.
    QStringList expected;
    // Tells which mark was found, not which character set was used: UTF-8 text without a mark is
    // Ansi even under a UTF-8 locale.
    E encoding;
};
void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkTextDecode : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(BookmarkTextDecode, GivesEntriesAndEncoding)
{
    const DecodeCase &c = GetParam();
    // Starts as a value no row expects, so a Decode that leaves it unset fails also in the rows
    // that expect Ansi.
    E found = E(-1);
    EXPECT_EQ(BookmarkText::Decode(c.bytes, c.codeset, &found), c.expected);
    EXPECT_EQ(found, c.encoding);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkTextDecode, testing::Values(
    DecodeCase{"NoFinalBreak", B("alpha\r\nbeta"), Latin1Locale, {"alpha", "beta"}, E::Ansi},
    DecodeCase{"FinalBreakAddsNoEntry", B("alpha\r\nbeta\r\n"), Latin1Locale, {"alpha", "beta"}, E::Ansi},
    DecodeCase{"TwoLineFeedsMakeEmptyMiddleEntry", B("alpha\n\nbeta"), Latin1Locale,
               {"alpha", "", "beta"}, E::Ansi},
    DecodeCase{"CrLfAloneIsOneEmptyEntry", B("\r\n"), Latin1Locale, {""}, E::Ansi},
    DecodeCase{"LfCrIsTwoBreaks", B("a\n\rb"), Latin1Locale, {"a", "", "b"}, E::Ansi},
    DecodeCase{"LoneCrBreaks", B("a\rb\r"), Latin1Locale, {"a", "b"}, E::Ansi},
    DecodeCase{"EmptyLinesBeforeEndKept", B("a\r\n\r\n\r\n"), Latin1Locale, {"a", "", ""}, E::Ansi},
    DecodeCase{"EmptyFile", B(""), Latin1Locale, {}, E::Ansi},
    DecodeCase{"Utf8MarkOnly", B("\xEF\xBB\xBF"), Latin1Locale, {}, E::Utf8},
    DecodeCase{"Utf16LittleEndianMarkOnly", B("\xFF\xFE"), Latin1Locale, {}, E::Utf16LE},
    DecodeCase{"Utf16BigEndianMarkOnly", B("\xFE\xFF"), Latin1Locale, {}, E::Utf16BE},
    DecodeCase{"Utf8WithMark", B("\xEF\xBB\xBF\xE6\x97\xA5\r\nb"), Latin1Locale, {"日", "b"}, E::Utf8},
    DecodeCase{"Utf16LittleEndian", B("\xFF\xFE" "a\0\n\0\xE5\x65"), Latin1Locale, {"a", "日"},
               E::Utf16LE},
    DecodeCase{"Utf16BigEndian", B("\xFE\xFF" "\0a\0\r\0\n\x65\xE5"), Latin1Locale, {"a", "日"},
               E::Utf16BE},
    DecodeCase{"Utf16OddLastByteIsReplaced", B("\xFF\xFE" "a\0b"), Latin1Locale, {"a\uFFFD"},
               E::Utf16LE},
    DecodeCase{"EightBitWithoutMark", B("caf\xE9\r\n"), Latin1Locale, {"café"}, E::Ansi},
    DecodeCase{"Utf8LocaleWithoutMark", B("\xE6\x97\xA5\r\n"), Utf8Locale, {"日"}, E::Ansi},
    DecodeCase{"MultiByteLocaleCharset", B("\xC6\xFC\xCB\xDC\nx"), "EUC-JP", {"日本", "x"},
               E::Ansi},
    DecodeCase{"ByteOutsideCharsetIsReplaced", B("a\xE9z"), "ANSI_X3.4-1968", {"a\uFFFDz"},
               E::Ansi},
    DecodeCase{"MarkBytesLaterAreText", B("x\xEF\xBB\xBF"), Utf8Locale, {"x\uFEFF"}, E::Ansi}
), [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });
// clang-format on

// ---- The locale's character set -----------------------------------------------------------

TEST(BookmarkText, SystemCharsetComesFromEnvironmentWithoutChangingLocale)
{
    // With a null pointer setlocale only reports the current setting. The text is copied because a
    // later setlocale call may overwrite it.
    const QByteArray before = setlocale(LC_CTYPE, nullptr);
    const char *oldLcAll = getenv("LC_ALL");
    // Copied before the first setenv, which may invalidate what getenv returned. After that
    // oldLcAll serves only to tell an unset variable from an empty one.
    const QByteArray saved = oldLcAll ? QByteArray(oldLcAll) : QByteArray();

    // LC_ALL takes precedence over LC_CTYPE and LANG, so the result does not depend on how the
    // machine running the test is set up.
    setenv("LC_ALL", "C.UTF-8", 1);
    const QByteArray utf8 = BookmarkText::SystemAnsiCodeset();
    // A second value in the same process: an answer remembered from the first call would fail
    // here.
    setenv("LC_ALL", "C", 1);
    const QByteArray ascii = BookmarkText::SystemAnsiCodeset();
    if (oldLcAll)
        setenv("LC_ALL", saved.constData(), 1);
    else
        unsetenv("LC_ALL");

    EXPECT_EQ(utf8, "UTF-8");
    // The name glibc gives the character set of the C locale, which is plain ASCII.
    EXPECT_EQ(ascii, "ANSI_X3.4-1968");
    // Fails if the lookup switched the process to the environment's locale and left it there.
    EXPECT_EQ(QByteArray(setlocale(LC_CTYPE, nullptr)), before);
}

} // namespace
