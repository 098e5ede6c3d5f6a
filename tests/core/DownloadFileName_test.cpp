// Download names: made safe for one folder, numbered when taken, never an existing name.
#include "core/DownloadFileName.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct NameCase
{
    const char *suggested;
    const char *safe;
};

class SafeDownloadNameCases : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(SafeDownloadNameCases, GivesAPlainNameInsideTheFolder)
{
    EXPECT_EQ(SafeDownloadName(QString::fromUtf8(GetParam().suggested)),
              QString::fromUtf8(GetParam().safe));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SafeDownloadNameCases,
    ::testing::Values(NameCase { "report.pdf", "report.pdf" },
                      NameCase { "資料 2024.xlsx", "資料 2024.xlsx" },
                      NameCase { "../../.bashrc", "bashrc" }, NameCase { "/etc/passwd", "passwd" },
                      NameCase { "dir\\evil.exe", "evil.exe" }, NameCase { "..", "download" },
                      NameCase { "", "download" }, NameCase { "  . hidden.txt ", "hidden.txt" },
                      NameCase { "a\nb\tc.txt", "a_b_c.txt" }));

struct LongNameCase
{
    const char *what;
    QString suggested;
    const char *extension; // kept whole at the end
};

void PrintTo(const LongNameCase &c, std::ostream *out)
{
    *out << c.what;
}

class SafeDownloadNameLongCases : public ::testing::TestWithParam<LongNameCase>
{
};

QString Repeated(const char16_t *piece, int count)
{
    return QString::fromUtf16(piece).repeated(count);
}

// A name fits the 255 bytes of a file system even while downloading under a numbered name, is
// the start of the suggested one, ends where a character ends, and keeps its extension.
TEST_P(SafeDownloadNameLongCases, FitsInBytesAndKeepsTheExtension)
{
    const LongNameCase &c = GetParam();
    const QString name = SafeDownloadName(c.suggested);
    const QString extension = QString::fromUtf8(c.extension);
    EXPECT_LE(NumberedFileName(name, 9999).append(u".download"_s).toUtf8().size(), 255);
    ASSERT_TRUE(name.endsWith(extension)) << name.toStdString();
    const QString stem = name.left(name.size() - extension.size());
    ASSERT_FALSE(stem.isEmpty());
    ASSERT_TRUE(c.suggested.startsWith(stem));
    EXPECT_GT(name.toUtf8().size(), 255 - 9 - 7 - 4) << "cut more than needed";
    const QChar next = c.suggested.at(stem.size());
    EXPECT_FALSE(next.isLowSurrogate()) << "a surrogate pair was split";
    EXPECT_NE(next.category(), QChar::Mark_NonSpacing) << "an accent was parted from its letter";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SafeDownloadNameLongCases,
    ::testing::Values(
        LongNameCase { "Latin", QString(300, u'x') + u".zip"_s, ".zip" },
        LongNameCase { "Japanese, 200 characters", Repeated(u"議事録", 67) + u".pdf"_s, ".pdf" },
        LongNameCase { "Japanese, compound extension", Repeated(u"資料", 100) + u".tar.gz"_s,
                       ".tar.gz" },
        LongNameCase { "emoji", Repeated(u"\U0001F600", 80) + u".txt"_s, ".txt" },
        LongNameCase { "accents", Repeated(u"e\u0301", 150) + u".txt"_s, ".txt" },
        LongNameCase { "mixed widths", Repeated(u"a\u00e9\u65e5\U0001F600", 40) + u".html"_s,
                       ".html" }));

TEST(SafeDownloadName, KeepsANameThatFitsExactly)
{
    const QString fits = QString(235, u'x') + u".bin"_s; // 239 bytes
    EXPECT_EQ(SafeDownloadName(fits), fits);
    EXPECT_EQ(SafeDownloadName(u"\u65e5"_s.repeated(78) + u".bin"_s).size(), 78 + 4);
    EXPECT_EQ(SafeDownloadName(u"\u65e5"_s.repeated(79) + u".bin"_s).size(), 78 + 4);
}

TEST(SafeDownloadName, CutsAnEndlessAccentBetweenItsCodePoints)
{
    // One character as the reader sees it, longer than any file name can be.
    const QString name = SafeDownloadName(u"a"_s + QString(400, QChar(0x0301)) + u".txt"_s);
    EXPECT_LE(name.toUtf8().size(), 239);
    EXPECT_TRUE(name.startsWith(u"a\u0301"_s));
    EXPECT_TRUE(name.endsWith(u".txt"_s));
}

struct NumberCase
{
    const char *name;
    int n;
    const char *numbered;
};

class NumberedFileNameCases : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(NumberedFileNameCases, PutsTheNumberBeforeTheExtension)
{
    EXPECT_EQ(NumberedFileName(QString::fromUtf8(GetParam().name), GetParam().n),
              QString::fromUtf8(GetParam().numbered));
}

INSTANTIATE_TEST_SUITE_P(Table, NumberedFileNameCases,
                         ::testing::Values(NumberCase { "data.bin", 1, "data (1).bin" },
                                           NumberCase { "README", 2, "README (2)" },
                                           NumberCase { "src.tar.gz", 3, "src (3).tar.gz" },
                                           NumberCase { "a.b.c", 1, "a.b (1).c" },
                                           NumberCase { "写真.JPG", 12, "写真 (12).JPG" }));

TEST(FreeFileName, KeepsTheNameWhenFree)
{
    EXPECT_EQ(FreeFileName(QStringLiteral("a.txt"), [](const QString &) { return false; }),
              QStringLiteral("a.txt"));
}

TEST(FreeFileName, TakesTheFirstFreeNumber)
{
    const QSet<QString> existing { QStringLiteral("a.txt"), QStringLiteral("a (1).txt"),
                                   QStringLiteral("a (3).txt") };
    EXPECT_EQ(FreeFileName(QStringLiteral("a.txt"),
                           [&](const QString &name) { return existing.contains(name); }),
              QStringLiteral("a (2).txt"));
}

TEST(FreeFileName, GivesNothingWhenEveryNumberIsTaken)
{
    EXPECT_TRUE(
        FreeFileName(QStringLiteral("a.txt"), [](const QString &) { return true; }).isEmpty());
}

} // namespace
