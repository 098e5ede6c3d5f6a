// Download names: made safe for one folder, numbered when taken, never an existing name.
#include "core/DownloadFileName.h"

#include <QSet>
#include <gtest/gtest.h>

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

TEST(SafeDownloadName, CutsLongNamesButKeepsTheExtension)
{
    const QString name = SafeDownloadName(QString(300, u'x') + QStringLiteral(".zip"));
    EXPECT_LE(name.size(), 200);
    EXPECT_TRUE(name.endsWith(QStringLiteral("x.zip")));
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
