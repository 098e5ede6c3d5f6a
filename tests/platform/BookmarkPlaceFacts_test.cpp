// Where the bookmark file is read and saved, in real folders: a portable copy, a copy installed
// where its user may not write, and files beside the program that someone else could have put
// there or could read.
#include "platform/files/BookmarkPlaceFacts.h"

#include "platform/files/BookmarkFile.h"
#include "support/AsOtherUser.h"
#include "support/BookmarkTestBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As root, a run of the program acts as "nobody" (AsOtherUser) and files are handed to users
// by number; another user can then be played by any other number.
constexpr uid_t RunUser = 65534;
constexpr uid_t SomeoneElse = 4242;

bool Root()
{
    return geteuid() == 0;
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void Own(const QString &path, uid_t user)
{
    ASSERT_EQ(lchown(QFile::encodeName(path).constData(), user, user), 0) << path.toStdString();
}

void Mode(const QString &path, mode_t mode)
{
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

mode_t ModeOf(const QString &path)
{
    struct stat info
    {
    };
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

class BookmarkPlaceOnDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Lets "nobody" (AsOtherUser) into the folders.
        Mode(dir.path(), 0777);
        program = dir.filePath("program/");
        home = dir.filePath("home/");
        data = home + ".local/share/Quillmoor/";
        ASSERT_TRUE(QDir().mkpath(program));
        ASSERT_TRUE(QDir().mkpath(home));
        Mode(program, 0755);
        Mode(home, 0777);
        umask(022);
    }
    void TearDown() override { chmod(QFile::encodeName(program).constData(), 0755); }

    // The program's folder (and, when given, the file beside it) belongs to the run's user.
    void ProgramIsTheUsers(const QString &beside = {})
    {
        if (!Root())
            return;
        Own(program, RunUser);
        if (!beside.isEmpty())
            Own(beside, RunUser);
    }

    // The facts as the user of the run sees them: as root the check runs as "nobody", so a
    // folder without write permission is refused as it would be to an ordinary user.
    BookmarkPlace Start()
    {
        AsOtherUser other;
        return ChooseBookmarkPlace(ReadBookmarkPlaceFacts(program, data));
    }

    // One run of the program, as the window's creation and destruction do it: read at start,
    // one entry added, saved at exit (as "nobody" too).
    QStringList Run(const QString &added)
    {
        AsOtherUser other;
        const BookmarkPlace place = ChooseBookmarkPlace(ReadBookmarkPlaceFacts(program, data));
        BookmarkFile file(place.SaveName, "UTF-8");
        file.ReadFrom(place.ReadName);
        if (place.SavesInDataFolder)
            file.KeepFolderPrivate();
        QStringList entries = file.Load();
        entries.prepend(added);
        file.Save(entries);
        return entries;
    }

    QTemporaryDir dir;
    QString program, home, data;
};

TEST_F(BookmarkPlaceOnDisk, PortableCopyKeepsItsFileBesideTheProgram)
{
    const QString beside = program + "MyApp.dat";
    WriteBytes(beside, "old\r\n");
    ProgramIsTheUsers(beside);
    EXPECT_EQ(Start().Folder, program);

    EXPECT_EQ(Run("new"), QStringList({ "new", "old" }));
    EXPECT_EQ(ReadBytes(beside), "\xEF\xBB\xBFnew\r\nold\r\n");
    EXPECT_EQ(ModeOf(beside), 0600u);
    EXPECT_FALSE(QFileInfo::exists(data));
}

TEST_F(BookmarkPlaceOnDisk, ReadOnlyProgramFolderIsReadOnceThenDataFolderIsUsed)
{
    const QByteArray installed = "shipped\r\n";
    WriteBytes(program + "MyApp.dat", installed);
    Mode(program, 0555);
    const BookmarkPlace first = Start();
    EXPECT_EQ(first.Folder, data);
    EXPECT_EQ(first.ReadName, program + "MyApp.dat");

    // The first save creates the data folder and its file; the installed file stays as it was.
    EXPECT_EQ(Run("one"), QStringList({ "one", "shipped" }));
    EXPECT_EQ(ReadBytes(data + "MyApp.dat"), "\xEF\xBB\xBFone\r\nshipped\r\n");
    EXPECT_EQ(ReadBytes(program + "MyApp.dat"), installed);

    // From then on the data folder's file is read and saved.
    EXPECT_EQ(Start().ReadName, data + "MyApp.dat");
    EXPECT_EQ(Run("two"), QStringList({ "two", "one", "shipped" }));
    EXPECT_EQ(ReadBytes(program + "MyApp.dat"), installed);
}

// The data folder and every folder made on the way to it are the user's alone, and so is the
// file; a data folder made earlier by others' rules (the web engine's, an older copy's) is
// narrowed.
TEST_F(BookmarkPlaceOnDisk, DataFolderAndItsFileArePrivate)
{
    ProgramIsTheUsers();
    EXPECT_EQ(Start().Folder, data);
    Run("first");
    EXPECT_EQ(ReadBytes(data + "MyApp.dat"),
              "\xEF\xBB\xBF"
              "first\r\n");
    EXPECT_FALSE(QFileInfo::exists(program + "MyApp.dat"));
    EXPECT_EQ(ModeOf(data + "MyApp.dat"), 0600u);
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(home + ".local/share"), 0700u);
    EXPECT_EQ(ModeOf(home + ".local"), 0700u);

    Mode(data, 0755);
    Run("second");
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(data + "MyApp.dat"), 0600u);
}

// ---- A file beside the program that is not the user's own to trust --------------------------

enum class Planted { LinkToUsersFile, OtherUsersFile, FolderOpenToOthers, FolderOfOtherUser };

struct PlantedCase
{
    const char *name;
    Planted kind;
};
void PrintTo(const PlantedCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkPlacePlanted : public BookmarkPlaceOnDisk,
                             public testing::WithParamInterface<PlantedCase>
{
};

// Neither read (its entries could be anyone's) nor written (the list would land where the
// link leads or where another user reads it): the data folder is used as if it were not there.
TEST_P(BookmarkPlacePlanted, IsNeitherReadNorWritten)
{
    if (!Root())
        GTEST_SKIP() << "needs root to hand files to other users";
    const QByteArray planted = "planted\r\n";
    const QString beside = program + "MyApp.dat";
    QString plantedFile = beside;
    ProgramIsTheUsers();
    switch (GetParam().kind) {
    case Planted::LinkToUsersFile:
        // A file of the user's that the list must never overwrite.
        plantedFile = dir.filePath("profile");
        WriteBytes(plantedFile, planted);
        Own(plantedFile, RunUser);
        ASSERT_TRUE(QFile::link(plantedFile, beside));
        Own(beside, RunUser);
        break;
    case Planted::OtherUsersFile:
        WriteBytes(beside, planted);
        Own(beside, SomeoneElse);
        Mode(beside, 0666);
        break;
    case Planted::FolderOpenToOthers:
        WriteBytes(beside, planted);
        Own(beside, RunUser);
        Mode(program, 0777);
        break;
    case Planted::FolderOfOtherUser:
        WriteBytes(beside, planted);
        Own(beside, RunUser);
        Own(program, SomeoneElse);
        break;
    }

    const BookmarkPlace place = Start();
    EXPECT_EQ(place.Folder, data);
    EXPECT_EQ(place.ReadName, data + "MyApp.dat");
    EXPECT_EQ(Run("new"), QStringList { "new" });

    EXPECT_EQ(ReadBytes(data + "MyApp.dat"),
              "\xEF\xBB\xBF"
              "new\r\n");
    EXPECT_EQ(ReadBytes(plantedFile), planted);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkPlacePlanted, testing::Values(
    PlantedCase{"SymbolicLink", Planted::LinkToUsersFile},
    PlantedCase{"OwnedByAnotherUser", Planted::OtherUsersFile},
    PlantedCase{"InAFolderOthersMayWrite", Planted::FolderOpenToOthers},
    PlantedCase{"InAnotherUsersFolder", Planted::FolderOfOtherUser}
), [](const testing::TestParamInfo<PlantedCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(FolderWritable, InjectedCheckDecidesForTheProgramFolder)
{
    QTemporaryDir dir;
    WriteBytes(dir.filePath("MyApp.dat"), "x\r\n");
    QStringList asked;
    const auto refuse = [&](const QString &folder) {
        asked << folder;
        return false;
    };
    const BookmarkPlaceFacts facts
        = ReadBookmarkPlaceFacts(dir.path(), dir.filePath("data"), refuse);
    EXPECT_EQ(asked, QStringList { dir.path() });
    EXPECT_TRUE(facts.BesideProgram);
    EXPECT_FALSE(facts.ProgramFolderWritable);
    EXPECT_FALSE(facts.InDataFolder);
    EXPECT_EQ(ChooseBookmarkPlace(facts).Folder, dir.filePath("data") + "/");
}

} // namespace
