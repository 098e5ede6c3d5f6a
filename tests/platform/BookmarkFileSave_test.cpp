// When the bookmark file is written at exit: an unchanged list leaves the file alone, an
// emptied one empties it, and two copies of the program saving one file keep each other's
// changes, in either order of closing, whoever else holds a lock.
#include "platform/files/BookmarkFile.h"

#include "support/BookmarkTestBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <ostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class BookmarkFileSave : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("MyApp.dat"));
    }

    void Write(const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        // A time long past, so any rewrite shows even within the file system's time step.
        const timespec times[2] = { { 946684800, 0 }, { 946684800, 0 } };
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    QByteArray Read() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    timespec ModificationTime() const
    {
        struct stat info
        {
        };
        stat(QFile::encodeName(path).constData(), &info);
        return info.st_mtim;
    }

    QStringList Folder() const
    {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // What the next start of the program would show.
    QStringList NextStart(const char *codeset = Utf8Locale) const
    {
        return BookmarkFile(path, codeset).Load();
    }

    QTemporaryDir dir;
    QString path;
};

// ---- An unchanged list ----------------------------------------------------------------------

struct UnchangedCase
{
    const char *name;
    QByteArray bytes;
    const char *codeset;
};
void PrintTo(const UnchangedCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkFileUnchanged : public BookmarkFileSave,
                              public testing::WithParamInterface<UnchangedCase>
{
};

// Writing these back would change them: a mark gained, U+FFFD for bad bytes, CR LF for lone
// breaks, "?" for what the character set cannot hold. Left alone, they keep every byte.
TEST_P(BookmarkFileUnchanged, StartThenCloseLeavesBytesAndTimeAlone)
{
    const UnchangedCase &c = GetParam();
    Write(c.bytes);
    const timespec before = ModificationTime();

    BookmarkFile file(path, c.codeset);
    QStringList entries = file.Load();
    // Added and deleted again during the run: the list ends as it was read.
    entries.prepend("added then deleted");
    entries.removeFirst();
    file.Save(entries, { "added then deleted" });

    EXPECT_EQ(Read(), c.bytes);
    const timespec after = ModificationTime();
    EXPECT_EQ(after.tv_sec, before.tv_sec);
    EXPECT_EQ(after.tv_nsec, before.tv_nsec);
    EXPECT_EQ(Folder(), QStringList { "MyApp.dat" });
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkFileUnchanged, testing::Values(
    UnchangedCase{"InvalidUtf8WithoutMark", B("ok\r\nbad \xFF\xC3 bytes\r\n"), Utf8Locale},
    UnchangedCase{"InvalidUtf8AfterMark", B("\xEF\xBB\xBF" "a\xE6\x97\r\n"), Latin1Locale},
    UnchangedCase{"Utf8LocaleFileWithoutMark", B("\xE6\x97\xA5\r\n"), Utf8Locale},
    UnchangedCase{"LoneBreaksAndNoFinalBreak", B("a\nb\rc"), Latin1Locale},
    UnchangedCase{"OddUtf16", B("\xFF\xFE" "a\0b"), Latin1Locale},
    UnchangedCase{"ByteOutsideAscii", B("caf\xE9\r\n"), "ANSI_X3.4-1968"},
    UnchangedCase{"EmptyFile", B(""), Utf8Locale}
), [](const testing::TestParamInfo<UnchangedCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(BookmarkFileSave, InvalidUtf8IsRewrittenOnceTheListChanged)
{
    Write(B("bad \xFF\r\n"));
    BookmarkFile file(path, Utf8Locale);
    QStringList entries = file.Load();
    ASSERT_EQ(entries, QStringList { u"bad \uFFFD"_s });
    entries.prepend("new");
    file.Save(entries, { "new" });
    EXPECT_EQ(Read(),
              B("\xEF\xBB\xBF"
                "new\r\nbad \xEF\xBF\xBD\r\n"));
}

TEST_F(BookmarkFileSave, NoFileAndAnEmptyListCreateNothing)
{
    BookmarkFile file(path, Utf8Locale);
    EXPECT_TRUE(file.Load().isEmpty());
    file.Save({});
    EXPECT_TRUE(Folder().isEmpty());
}

// ---- An emptied list --------------------------------------------------------------------------

struct EmptiedCase
{
    const char *name;
    QByteArray bytes;
    const char *codeset;
    QByteArray emptied; // the file's encoding is kept: its mark alone
};
void PrintTo(const EmptiedCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkFileEmptied : public BookmarkFileSave, public testing::WithParamInterface<EmptiedCase>
{
};

TEST_P(BookmarkFileEmptied, DeleteAllThenCloseLeavesAnEmptyFile)
{
    const EmptiedCase &c = GetParam();
    Write(c.bytes);
    BookmarkFile file(path, c.codeset);
    ASSERT_FALSE(file.Load().isEmpty());

    file.Save({});

    EXPECT_EQ(Read(), c.emptied);
    EXPECT_TRUE(NextStart(c.codeset).isEmpty());
    EXPECT_EQ(Folder(), QStringList({ "MyApp.dat", "MyApp.dat.lock" }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkFileEmptied, testing::Values(
    EmptiedCase{"EightBit", B("one\r\ntwo\r\n"), Latin1Locale, B("")},
    EmptiedCase{"Utf8Locale", B("one\r\n"), Utf8Locale, B("\xEF\xBB\xBF")},
    EmptiedCase{"Utf8Mark", B("\xEF\xBB\xBF" "one\r\n"), Latin1Locale, B("\xEF\xBB\xBF")},
    EmptiedCase{"Utf16LittleEndian", B("\xFF\xFE" "o\0\r\0\n\0"), Latin1Locale, B("\xFF\xFE")},
    EmptiedCase{"OnlyAnEmptyEntry", B("\r\n"), Latin1Locale, B("")}
), [](const testing::TestParamInfo<EmptiedCase> &info) { return std::string(info.param.name); });
// clang-format on

// ---- Two copies of the program on one file ----------------------------------------------------

// One run: the list it read, its list at exit and the entries it added or moved on the way.
struct Run
{
    QStringList atExit;
    QStringList touched;
};

struct TwoCopiesCase
{
    const char *name;
    QStringList atStart; // the file both copies read
    Run first; // the copy that closes first
    Run second;
    QStringList expected; // what the next start shows
};
void PrintTo(const TwoCopiesCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkFileTwoCopies : public BookmarkFileSave,
                              public testing::WithParamInterface<TwoCopiesCase>
{
};

TEST_P(BookmarkFileTwoCopies, KeepEachOthersChanges)
{
    const TwoCopiesCase &c = GetParam();
    if (!c.atStart.isEmpty())
        Write(BookmarkText::Encode(c.atStart, BookmarkEncoding::Utf8, Latin1Locale));
    BookmarkFile first(path, Utf8Locale);
    BookmarkFile second(path, Utf8Locale);
    ASSERT_EQ(first.Load(), c.atStart);
    ASSERT_EQ(second.Load(), c.atStart);

    first.Save(c.first.atExit, c.first.touched);
    second.Save(c.second.atExit, c.second.touched);

    EXPECT_EQ(NextStart(), c.expected);
    EXPECT_EQ(Folder(), QStringList({ "MyApp.dat", "MyApp.dat.lock" }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkFileTwoCopies, testing::Values(
    TwoCopiesCase{"EachAddsOneAndAClosesFirst", {"x"},
                  {{"a", "x"}, {"a"}}, {{"b", "x"}, {"b"}}, {"b", "x", "a"}},
    TwoCopiesCase{"EachAddsOneAndBClosesFirst", {"x"},
                  {{"b", "x"}, {"b"}}, {{"a", "x"}, {"a"}}, {"a", "x", "b"}},
    TwoCopiesCase{"EachAddsOneToNoFile", {},
                  {{"a"}, {"a"}}, {{"b"}, {"b"}}, {"b", "a"}},
    TwoCopiesCase{"DeletingCopyClosesFirstOtherUnchanged", {"x", "y"},
                  {{"y"}, {}}, {{"x", "y"}, {}}, {"y"}},
    TwoCopiesCase{"DeletingCopyClosesFirstOtherAdds", {"x", "y"},
                  {{"y"}, {}}, {{"b", "x", "y"}, {"b"}}, {"b", "y"}},
    TwoCopiesCase{"DeletingCopyClosesLastOtherAdds", {"x", "y"},
                  {{"b", "x", "y"}, {"b"}}, {{"y"}, {}}, {"y", "b"}},
    TwoCopiesCase{"DeletingCopyClosesLastOtherUnchanged", {"x", "y"},
                  {{"x", "y"}, {}}, {{"y"}, {}}, {"y"}},
    TwoCopiesCase{"MovedEntrySurvivesTheOthersDeletion", {"y", "x"},
                  {{"y"}, {}}, {{"x", "y"}, {"x"}}, {"x", "y"}},
    TwoCopiesCase{"EmptiedListAndAnAddition", {"x"},
                  {{}, {}}, {{"b", "x"}, {"b"}}, {"b"}},
    TwoCopiesCase{"BothAddTheSameTextInOtherCase", {"x"},
                  {{"https://Example.com/", "x"}, {"https://Example.com/"}},
                  {{"https://example.com/", "x"}, {"https://example.com/"}},
                  {"https://example.com/", "x"}}
), [](const testing::TestParamInfo<TwoCopiesCase> &info) { return std::string(info.param.name); });
// clang-format on

// The merged file keeps the encoding it was in; a third save in one run builds on the second.
TEST_F(BookmarkFileSave, MergeKeepsTheFilesEncodingAndLaterSavesBuildOnIt)
{
    Write(BookmarkText::Encode({ "x" }, BookmarkEncoding::Utf16BE, Latin1Locale));
    BookmarkFile first(path, Latin1Locale);
    BookmarkFile second(path, Latin1Locale);
    first.Load();
    second.Load();
    first.Save({ "日本", "x" }, { "日本" });
    second.Save({ "b", "x" }, { "b" });
    EXPECT_EQ(Read(),
              BookmarkText::Encode({ "b", "x", "日本" }, BookmarkEncoding::Utf16BE, Latin1Locale));

    // The first copy saves again: the file now holds the merge, which it did not write.
    first.Save({ "c", "日本", "x" }, { "日本", "c" });
    EXPECT_EQ(NextStart(Latin1Locale), QStringList({ "c", "日本", "x", "b" }));
}

// ---- Whoever else holds a lock -----------------------------------------------------------------

enum class Holder { LockNameIsAFolder, OtherUsersLockFile, AnotherCopy, LinkAsLockFile };

struct LockCase
{
    const char *name;
    Holder holder;
};
void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkFileLocked : public BookmarkFileSave, public testing::WithParamInterface<LockCase>
{
};

// A lock held for ever, by another user or by a copy of the program that hangs, neither hangs
// the exit nor costs the list: the save goes on after a bounded wait, and still merges what
// the file holds then.
TEST_P(BookmarkFileLocked, SaveEndsAndKeepsEveryonesEntries)
{
    const QString lockName = path + ".lock";
    const QString elsewhere = dir.filePath("elsewhere");
    Write(BookmarkText::Encode({ "x" }, BookmarkEncoding::Utf8, Latin1Locale));
    BookmarkFile file(path, Utf8Locale);
    ASSERT_EQ(file.Load(), QStringList { "x" });
    // Meanwhile another copy saved an entry of its own.
    Write(BookmarkText::Encode({ "b", "x" }, BookmarkEncoding::Utf8, Latin1Locale));

    int held = -1;
    switch (GetParam().holder) {
    case Holder::LockNameIsAFolder:
        // Nothing can be locked there: the save goes on without its turn.
        ASSERT_TRUE(QDir(dir.path()).mkdir("MyApp.dat.lock"));
        break;
    case Holder::OtherUsersLockFile:
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to hand a file to another user";
        held = open(QFile::encodeName(lockName).constData(), O_RDWR | O_CREAT, 0666);
        ASSERT_EQ(fchown(held, 4242, 4242), 0);
        ASSERT_EQ(fchmod(held, 0666), 0);
        break;
    case Holder::AnotherCopy:
        held = open(QFile::encodeName(lockName).constData(), O_RDWR | O_CREAT, 0600);
        break;
    case Holder::LinkAsLockFile:
        // Opening it to lock would create the file it leads to.
        ASSERT_TRUE(QFile::link(elsewhere, lockName));
        break;
    }
    if (GetParam().holder == Holder::OtherUsersLockFile
        || GetParam().holder == Holder::AnotherCopy) {
        ASSERT_GE(held, 0) << strerror(errno);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0) << strerror(errno);
    }

    // Far beyond the wait the save allows itself: only a save that hangs takes this long.
    auto save = std::async(std::launch::async, [&] { file.Save({ "a", "x" }, { "a" }); });
    const bool ended = save.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (held >= 0)
        close(held);
    save.get();
    EXPECT_TRUE(ended) << "the save waited for the lock until it was released";

    EXPECT_EQ(NextStart(), QStringList({ "a", "x", "b" }));
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkFileLocked, testing::Values(
    LockCase{"LockNameIsAFolder", Holder::LockNameIsAFolder},
    LockCase{"AnotherUserHoldsALockFileOfTheirs", Holder::OtherUsersLockFile},
    LockCase{"AnotherCopyHangsHoldingTheLock", Holder::AnotherCopy},
    LockCase{"LockFileIsASymbolicLink", Holder::LinkAsLockFile}
), [](const testing::TestParamInfo<LockCase> &info) { return std::string(info.param.name); });
// clang-format on

// Copies that all ran out of their wait for a hung copy's lock save at the same moment: each
// one's entry survives, whichever order their reads and replacements of the file take.
TEST_F(BookmarkFileSave, SavesRacingPastTheWaitKeepEveryCopysEntries)
{
    constexpr int Copies = 6;
    Write(BookmarkText::Encode({ "x" }, BookmarkEncoding::Utf8, Latin1Locale));
    std::vector<std::unique_ptr<BookmarkFile>> copies;
    for (int i = 0; i < Copies; ++i) {
        copies.push_back(std::make_unique<BookmarkFile>(path, Utf8Locale));
        ASSERT_EQ(copies.back()->Load(), QStringList { "x" });
    }
    const int held
        = open(QFile::encodeName(path + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0) << strerror(errno);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0) << strerror(errno);

    std::vector<std::future<void>> saves;
    for (int i = 0; i < Copies; ++i) {
        saves.push_back(std::async(std::launch::async, [&copies, i] {
            const QString own = u"copy "_s + QString::number(i);
            copies.at(i)->Save({ own, "x" }, { own });
        }));
    }
    for (std::future<void> &save : saves)
        save.get();
    close(held);

    QStringList found = NextStart();
    found.sort();
    QStringList expected { "x" };
    for (int i = 0; i < Copies; ++i)
        expected.append(u"copy "_s + QString::number(i));
    expected.sort();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(Folder(), QStringList({ "MyApp.dat", "MyApp.dat.lock" }));
}

} // namespace
