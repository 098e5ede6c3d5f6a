// The title search: worked examples, line terminators, invalid text, and agreement with the
// pattern run by PCRE2 itself over many generated bodies.
#include "core/PageTitle.h"
#include "core/Pcre2Pattern.h"

#include <QList>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>

using namespace Qt::StringLiterals;

namespace {

std::string Units(const QString &text)
{
    std::string units;
    for (const QChar c : text)
        units += c.unicode() >= 0x20 && c.unicode() < 0x7F
            ? std::string(1, char(c.unicode()))
            : QString::asprintf("\\u%04X", c.unicode()).toStdString();
    return units;
}

std::string Show(const std::optional<QString> &title)
{
    return title ? "\"" + Units(*title) + "\"" : std::string("none");
}

struct TitleCase
{
    const char *name;
    QString body;
    std::optional<QString> title;
};

void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExtractPageTitleTable : public testing::TestWithParam<TitleCase>
{
};

TEST_P(ExtractPageTitleTable, FindsTitle)
{
    EXPECT_EQ(Show(ExtractPageTitle(GetParam().body)), Show(GetParam().title));
}

const QString Picture = u"<svg><title>icon</title></svg>"_s;

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ExtractPageTitleTable,
    testing::Values(
        TitleCase { "OneLine",
                    u"<html><head><title>Example Domain</title><meta charset=\"utf-8\">\n"
                    "<body>text</body></html>"_s,
                    u"Example Domain"_s },
        TitleCase { "SpreadOverThreeLines", u"<title>\nNews\n</title>\n<p>x</p>"_s, std::nullopt },
        TitleCase { "PictureOnSameLine", u"<title>Top</title><p>"_s + Picture,
                    u"Top</title><p><svg><title>icon"_s },
        TitleCase { "PictureOnLaterLine",
                    u"<head><title>\nTop\n</title></head>\n<body>"_s + Picture + u"\n"_s,
                    u"icon"_s },
        TitleCase { "CapitalTags", u"<TITLE>Top</TITLE>"_s, std::nullopt },
        TitleCase { "ReferenceKept", u"<title>Tom &amp; Jerry</title>"_s, u"Tom &amp; Jerry"_s },
        TitleCase { "EmptyTitle", u"<title></title>"_s, u""_s }));

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ExtractPageTitleTable,
    testing::Values(
        TitleCase { "EmptyBody", u""_s, std::nullopt },
        TitleCase { "AttributeOnTag", u"<title lang=\"en\">Top</title>"_s, std::nullopt },
        TitleCase { "BlankInTag", u"<title >Top</title>"_s, std::nullopt },
        TitleCase { "BlanksKept", u"<title>  a  b  </title>"_s, u"  a  b  "_s },
        TitleCase { "InnerTagsKept", u"<title><b>x</b></title>"_s, u"<b>x</b>"_s },
        TitleCase { "CloseBeforeOpenOnly", u"</title><title>x"_s, std::nullopt },
        TitleCase { "FirstOpenOnLine", u"<title>a<title>b</title>"_s, u"a<title>b"_s },
        TitleCase { "CloseMayNotOverlapOpen", u"<title>/title>"_s, std::nullopt },
        TitleCase { "LaterLineWins", u"<title>a\n<title>b</title>"_s, u"b"_s },
        TitleCase { "CrLfLines", u"<title>a\r\n</title>\r\n<title>b</title>\r\n"_s, u"b"_s },
        TitleCase { "NonBmpInTitle", u"<title>\U0001F600\u6771\u4EAC</title>"_s,
                    u"\U0001F600\u6771\u4EAC"_s },
        TitleCase { "TabAndNulStayInside", u"<title>a\tb\u0000c</title>"_s,
                    QStringLiteral("a\tb") + QChar(0) + u"c"_s },
        TitleCase { "NextLineAfterNel", u"<title>\u00C3\u0085</title><title>x</title>"_s, u"x"_s },
        TitleCase { "LoneSurrogateElsewhere", u"<title>ok</title>\n"_s + QChar(0xDC00),
                    std::nullopt }));

TEST(ExtractPageTitle, EachLineTerminatorEndsTheLine)
{
    const QList<char16_t> terminators = { 0x0A, 0x0B, 0x0C, 0x0D, 0x85, 0x2028, 0x2029 };
    for (const char16_t terminator : terminators) {
        const QString split = u"<title>a"_s + QChar(terminator) + u"b</title>"_s;
        EXPECT_EQ(ExtractPageTitle(split), std::nullopt) << Units(split);
        const QString after = u"<title>a</title>"_s + QChar(terminator) + u"</title>"_s;
        EXPECT_EQ(Show(ExtractPageTitle(after)), "\"a\"") << Units(after);
        const QString before = u"<title>"_s + QChar(terminator) + u"<title>b</title>"_s;
        EXPECT_EQ(Show(ExtractPageTitle(before)), "\"b\"") << Units(before);
    }
}

TEST(ExtractPageTitle, NextLineCharacterFromLatin1DecodingHidesTitle)
{
    // "…" in UTF-8 is E2 80 A6; "Ņ" is C5 85: decoded byte for byte, 0x85 ends the line.
    const QString body = QString::fromLatin1("<title>\xC5\x85</title>");
    EXPECT_EQ(ExtractPageTitle(body), std::nullopt);
    EXPECT_EQ(Show(ExtractPageTitle(QString::fromLatin1("<title>\xE2\x80\xA6</title>"))),
              Show(QString::fromLatin1("\xE2\x80\xA6")));
}

TEST(ExtractPageTitle, ManyOpenTagsOnOneLineWithoutCloseEnds)
{
    // The backtracking matcher without its JIT needs minutes for this; a linear scan does not.
    QString line;
    for (int i = 0; i < 100'000; ++i)
        line += u"<title>"_s;
    line += u"\n<title>found</title>"_s;
    EXPECT_EQ(Show(ExtractPageTitle(line)), "\"found\"");
}

TEST(ExtractPageTitle, LargeBodyTitleAtTheEnd)
{
    QString body;
    body.reserve(16 * 1024 * 1024 + 64);
    const QString line = QString(1023, u'x') + u'\n';
    while (body.size() < 16 * 1024 * 1024)
        body += line;
    body += u"<title>last</title>"_s;
    EXPECT_EQ(Show(ExtractPageTitle(body)), "\"last\"");
}

// The pattern itself, through the same matcher settings the address test uses.
std::optional<QString> Reference(const QString &body)
{
    static const Pcre2Pattern pattern(TitlePattern);
    const auto match = pattern.Search(body);
    return match.Found ? std::optional<QString>(match.Group1) : std::nullopt;
}

TEST(ExtractPageTitle, AgreesWithPatternOnGeneratedBodies)
{
    // The tags come up more often than the rest, so that many bodies hold a title.
    const QList<QString> common = {
        u"<title>"_s, u"<title>"_s, u"<title>"_s,    u"</title>"_s, u"</title>"_s, u"</title>"_s,
        u"<TITLE>"_s, u"x"_s,       u"x"_s,          u"<"_s,        u"</"_s,       u"title>"_s,
        u"\n"_s,      u"\u000B"_s,  u"\u000C"_s,     u"\r"_s,       u"\u0085"_s,   u"\u2028"_s,
        u"\u2029"_s,  u"\r\n"_s,    u"\U0001F600"_s, u"\u00E9"_s,
    };
    const QList<QString> rare = { QString(QChar(0xD83D)), QString(QChar(0xDE00)) };
    std::mt19937 random(20240601);
    int found = 0;
    int refused = 0;
    for (int round = 0; round < 20'000; ++round) {
        QString body;
        const int pieces = random() % 14;
        for (int i = 0; i < pieces; ++i)
            body += random() % 40 == 0 ? rare[random() % rare.size()]
                                       : common[random() % common.size()];
        const auto expected = Reference(body);
        found += expected.has_value();
        refused += !QStringView(body).isValidUtf16();
        ASSERT_EQ(Show(ExtractPageTitle(body)), Show(expected)) << Units(body);
    }
    // The generator must reach both answers and the refused texts often enough to mean much.
    EXPECT_GT(found, 2000) << found;
    EXPECT_GT(refused, 1000) << refused;
}

TEST(ExtractPageTitle, PatternReferenceRunsThroughJit)
{
    // The generated comparison above is only as fast as the reference matcher.
    EXPECT_TRUE(Pcre2Pattern(TitlePattern).UsesJit());
}

} // namespace

TEST(CutTitle, KeepsTheFirst4096UnitsWithoutSplittingAPair)
{
    const QString pair = QStringLiteral(u"\U0001F600"); // two UTF-16 units
    const QString long4095 = QString(4095, u'a');
    const struct
    {
        const char *name;
        QString title;
        QString caption;
    } cases[] = {
        { "empty", QString(), QString() },
        { "short", QStringLiteral(u"日本語の題名"), QStringLiteral(u"日本語の題名") },
        { "exactly the limit", QString(4096, u'x'), QString(4096, u'x') },
        { "one over", QString(4096, u'x') + u'y', QString(4096, u'x') },
        { "five megabytes", QString(5 * 1024 * 1024, u'z'), QString(4096, u'z') },
        { "pair across the cut", long4095 + pair + u'b', long4095 },
        { "pair ending at the cut", QString(4094, u'a') + pair + u'b', QString(4094, u'a') + pair },
    };
    for (const auto &c : cases) {
        const QString cut = CutTitle(c.title);
        EXPECT_EQ(cut.size(), c.caption.size()) << c.name;
        EXPECT_TRUE(cut == c.caption) << c.name;
    }
}
