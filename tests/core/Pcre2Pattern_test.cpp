// The fixed reading of every pattern: terminators, ASCII classes, case, empty matches, and the
// refusal of invalid UTF-16 exactly where PCRE2's own check refuses it.
#include "core/Exception.h"
#include "core/Pcre2Pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QList>
#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

const QList<char16_t> LineTerminators = { 0x0A, 0x0B, 0x0C, 0x0D, 0x85, 0x2028, 0x2029 };

TEST(Pcre2Pattern, DotStopsAtEachLineTerminator)
{
    const Pcre2Pattern pattern(QStringLiteral("a.b"));
    for (const char16_t terminator : LineTerminators) {
        const QString text = QStringLiteral("a") + QChar(terminator) + QStringLiteral("b");
        EXPECT_FALSE(pattern.Contains(text)) << "U+" << std::hex << int(terminator);
    }
    EXPECT_FALSE(pattern.Contains(u"a\r\nb"));
}

TEST(Pcre2Pattern, DotCrossesOtherCharacters)
{
    const Pcre2Pattern pattern(QStringLiteral("a(.)b"));
    const QList<QString> middles = { u"\t"_s,     u"\u0000"_s, u"\u0084"_s, u"\u0086"_s,
                                     u"\u2027"_s, u"\u202A"_s, u"\u3000"_s, u"\U0001F600"_s };
    for (const QString &middle : middles) {
        const auto match = pattern.Search(u"a"_s + middle + u"b"_s);
        EXPECT_TRUE(match.Found);
        EXPECT_EQ(match.Group1, middle);
    }
}

TEST(Pcre2Pattern, WordClassIsAsciiOnly)
{
    const Pcre2Pattern pattern(QStringLiteral("^\\w$"));
    for (const QString &text : { u"a"_s, u"Z"_s, u"0"_s, u"_"_s })
        EXPECT_TRUE(pattern.Contains(text)) << text.toStdString();
    for (const QString &text : { u"é"_s, u"ß"_s, u"あ"_s, u"٣"_s, u"-"_s })
        EXPECT_FALSE(pattern.Contains(text)) << text.toStdString();
}

TEST(Pcre2Pattern, IsCaseSensitiveAndUnanchored)
{
    const Pcre2Pattern pattern(QStringLiteral("<b>(x)"));
    EXPECT_FALSE(pattern.Contains(u"<B>x"));
    const auto match = pattern.Search(u"zz <b>x <b>x");
    EXPECT_TRUE(match.Found);
    EXPECT_EQ(match.Group1, u"x"_s);
}

TEST(Pcre2Pattern, RefusesEmptyMatch)
{
    const Pcre2Pattern pattern(QStringLiteral("a*"));
    EXPECT_FALSE(pattern.Contains(u""));
    EXPECT_FALSE(pattern.Contains(u"bbb"));
    EXPECT_TRUE(pattern.Contains(u"bab"));
}

TEST(Pcre2Pattern, UnsetGroupGivesEmptyText)
{
    const Pcre2Pattern pattern(QStringLiteral("x(y)?"));
    const auto match = pattern.Search(u"x");
    EXPECT_TRUE(match.Found);
    EXPECT_TRUE(match.Group1.isEmpty());
}

TEST(Pcre2Pattern, BadPatternThrows)
{
    EXPECT_THROW(Pcre2Pattern(QStringLiteral("(unclosed")), Exception);
}

TEST(Pcre2Pattern, UsesJitWhereAvailable)
{
    uint32_t jitBuilt = 0;
    pcre2_config(PCRE2_CONFIG_JIT, &jitBuilt);
    const Pcre2Pattern pattern(QStringLiteral("a"));
    EXPECT_EQ(pattern.UsesJit(), jitBuilt != 0);
}

TEST(Pcre2Pattern, MatcherFailureCountsAsNoMatch)
{
    // Every repetition of a group costs the JIT's small default stack a frame, so a long enough
    // run exhausts it although the text matches.
    const Pcre2Pattern pattern(QStringLiteral("(a|b)*c"));
    if (!pattern.UsesJit())
        GTEST_SKIP() << "the interpreter's limits are far larger";
    EXPECT_TRUE(pattern.Contains(QString(100, u'a') + u'c'));
    EXPECT_FALSE(pattern.Contains(QString(1'000'000, u'a') + u'c'));
}

TEST(Pcre2Pattern, LoneSurrogateIsNoMatch)
{
    const Pcre2Pattern pattern(QStringLiteral("x"));
    EXPECT_FALSE(pattern.Contains(u"x"_s + QChar(0xD800)));
    EXPECT_FALSE(pattern.Contains(QChar(0xDC00) + u"x"_s));
    EXPECT_TRUE(pattern.Contains(u"x\U0001F600"_s));
}

// PCRE2 validating the text itself, for comparison with the check done once per search
// (Qt's), since the matcher is then told not to check again.
bool Pcre2AcceptsAsUtf16(const QString &text)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    const char16_t anything[] = u"(?s).";
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(anything), PCRE2_ZERO_TERMINATED,
                                     PCRE2_UTF | PCRE2_NO_START_OPTIMIZE, &error, &offset, nullptr);
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(code, nullptr);
    static const char16_t empty = 0;
    const int rc = pcre2_match(
        code,
        reinterpret_cast<PCRE2_SPTR>(
            text.isEmpty() ? &empty : reinterpret_cast<const char16_t *>(text.utf16())),
        text.size(), 0, 0, data, nullptr);
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return !(rc <= PCRE2_ERROR_UTF16_ERR1 && rc >= PCRE2_ERROR_UTF16_ERR3);
}

TEST(Pcre2Pattern, Utf16CheckAgreesWithPcre2)
{
    const QList<QString> pieces
        = { u"a"_s,      QString(QChar(0xD83D)), QString(QChar(0xDE00)), u"\U0001F600"_s,
            u"\u3042"_s, QString(QChar(0xFFFF)) };
    std::mt19937 random(12345);
    for (int round = 0; round < 5000; ++round) {
        QString text;
        const int count = random() % 6;
        for (int i = 0; i < count; ++i)
            text += pieces[random() % pieces.size()];
        EXPECT_EQ(QStringView(text).isValidUtf16(), Pcre2AcceptsAsUtf16(text))
            << text.toUtf8().toHex().toStdString();
    }
}

} // namespace
