// Where the bookmark file is read and saved: the choice from what exists, and the real folders
// of a portable copy and of a copy installed where its user may not write.
#include "core/BookmarkPlace.h"

#include "AsOtherUser.h"
#include "core/BookmarkFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ostream>
#include <sys/stat.h>

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString Program = QStringLiteral("/opt/quillmoor/");
const QString Data = QStringLiteral("/home/u/.local/share/Quillmoor/");
const QString InProgram = Program + "MyApp.dat";
const QString InData = Data + "MyApp.dat";

struct PlaceCase
{
    const char *name;
    bool besideProgram;
    bool programWritable;
    bool inDataFolder;
    QString folder;
    QString readName;
};
void PrintTo(const PlaceCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChooseBookmarkPlaceTable : public testing::TestWithParam<PlaceCase>
{
};

TEST_P(ChooseBookmarkPlaceTable, GivesFolderAndTheFilesReadAndSaved)
{
    const PlaceCase &c = GetParam();
    const BookmarkPlace place = ChooseBookmarkPlace(
        { Program, Data, c.besideProgram, c.programWritable, c.inDataFolder });
    EXPECT_EQ(place.Folder, c.folder);
    EXPECT_EQ(place.SaveName, c.folder + "MyApp.dat");
    EXPECT_EQ(place.ReadName, c.readName);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ChooseBookmarkPlaceTable, testing::Values(
    PlaceCase{"PortableFileInWritableFolder",       true,  true,  false, Program, InProgram},
    PlaceCase{"PortableFileWinsOverDataFolderFile", true,  true,  true,  Program, InProgram},
    PlaceCase{"BesideReadOnlyProgramIsReadOnce",    true,  false, false, Data,    InProgram},
    PlaceCase{"DataFolderFileWinsOverReadOnlyOne",  true,  false, true,  Data,    InData},
    PlaceCase{"DataFolderFileOnly",                 false, false, true,  Data,    InData},
    PlaceCase{"DataFolderFileBesideWritableFolder", false, true,  true,  Data,    InData},
    PlaceCase{"NoneAnywhereReadOnlyProgram",        false, false, false, Data,    InData},
    PlaceCase{"NoneAnywhereWritableProgram",        false, true,  false, Data,    InData}
), [](const testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(ChooseBookmarkPlace, WithoutDataFolderStaysBesideProgram)
{
    const BookmarkPlace place = ChooseBookmarkPlace({ "/opt/q", "", false, false, false });
    EXPECT_EQ(place.Folder, "/opt/q/");
    EXPECT_EQ(place.ReadName, "/opt/q/MyApp.dat");
}

// ---- Real folders ---------------------------------------------------------------------------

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

class BookmarkPlaceOnDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Lets "nobody" (AsOtherUser) into the folders.
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        program = dir.filePath("program/");
        home = dir.filePath("home/");
        data = home + ".local/share/Quillmoor/";
        ASSERT_TRUE(QDir().mkpath(program));
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_EQ(chmod(QFile::encodeName(home).constData(), 0777), 0);
    }
    void TearDown() override { chmod(QFile::encodeName(program).constData(), 0755); }

    // The facts as the user of the run sees them: as root the check runs as "nobody", so a
    // folder without write permission is refused as it would be to an ordinary user.
    BookmarkPlace Start()
    {
        AsOtherUser other;
        return ChooseBookmarkPlace(LookAround(program, data));
    }

    // One run of the program: read at start, one entry added, saved at exit (as "nobody" too).
    QStringList Run(const QString &added)
    {
        AsOtherUser other;
        const BookmarkPlace place = ChooseBookmarkPlace(LookAround(program, data));
        BookmarkFile file(place.SaveName, "UTF-8");
        file.ReadFrom(place.ReadName);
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
    WriteBytes(program + "MyApp.dat", "old\r\n");
    ASSERT_EQ(chmod(QFile::encodeName(program + "MyApp.dat").constData(), 0666), 0);
    ASSERT_EQ(chmod(QFile::encodeName(program).constData(), 0777), 0);
    EXPECT_EQ(Start().Folder, program);

    EXPECT_EQ(Run("new"), QStringList({ "new", "old" }));
    EXPECT_EQ(ReadBytes(program + "MyApp.dat"), "\xEF\xBB\xBFnew\r\nold\r\n");
    EXPECT_FALSE(QFileInfo::exists(data));
}

TEST_F(BookmarkPlaceOnDisk, ReadOnlyProgramFolderIsReadOnceThenDataFolderIsUsed)
{
    const QByteArray installed = "shipped\r\n";
    WriteBytes(program + "MyApp.dat", installed);
    ASSERT_EQ(chmod(QFile::encodeName(program).constData(), 0555), 0);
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

TEST_F(BookmarkPlaceOnDisk, NoFileAnywhereSavesInDataFolder)
{
    ASSERT_EQ(chmod(QFile::encodeName(program).constData(), 0777), 0);
    EXPECT_EQ(Start().Folder, data);
    Run("first");
    EXPECT_EQ(ReadBytes(data + "MyApp.dat"),
              "\xEF\xBB\xBF"
              "first\r\n");
    EXPECT_FALSE(QFileInfo::exists(program + "MyApp.dat"));
}

TEST(FolderWritable, InjectedCheckDecidesForTheProgramFolder)
{
    QTemporaryDir dir;
    WriteBytes(dir.filePath("MyApp.dat"), "x\r\n");
    QStringList asked;
    const auto refuse = [&](const QString &folder) {
        asked << folder;
        return false;
    };
    const BookmarkPlaceFacts facts = LookAround(dir.path(), dir.filePath("data"), refuse);
    EXPECT_EQ(asked, QStringList { dir.path() + "/" });
    EXPECT_TRUE(facts.BesideProgram);
    EXPECT_FALSE(facts.ProgramFolderWritable);
    EXPECT_FALSE(facts.InDataFolder);
    EXPECT_EQ(ChooseBookmarkPlace(facts).Folder, dir.filePath("data") + "/");
}

} // namespace
