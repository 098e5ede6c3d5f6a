// Where the bookmark file is read and saved, chosen from what exists: a portable copy's file,
// the data folder's, one beside a read-only program, and files someone else could have put
// beside the program.
#include "core/BookmarkPlace.h"

#include <gtest/gtest.h>

#include <ostream>

// Checks which folder ChooseBookmarkPlace picks for the bookmark file and which file is read
// first. Rows describe what was found on disk as plain facts, so no real file is needed. A file
// beside the program is used for saving only if it is this user's own, no link, and in a folder
// that is writable but not open to others; otherwise saving goes to the data folder.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Program and Data end in a slash because file names are appended directly, here and in the test.
const QString Program = QStringLiteral("/opt/quillmoor/");
const QString Data = QStringLiteral("/home/u/.local/share/Quillmoor/");
// Stays below Program and Data, which must be constructed before they are joined.
const QString InProgram = Program + "MyApp.dat";
const QString InData = Data + "MyApp.dat";

using O = FileOwner;

struct PlaceCase
{
    const char *name;
    bool besideProgram;
    bool isLink;
    // A system file beside the program may be read but is not saved to, even in a writable folder.
    // Another user's file is not even read.
    FileOwner owner;
    bool programWritable;
    // Outweighs the owner: with this set, a file of this user or of the system beside the program
    // is ignored.
    bool openToOthers;
    // Decides between two readable files: the data folder's wins over one beside a read-only
    // program, but loses to a portable copy's.
    bool inDataFolder;
    QString folder;
    // Can lie outside folder: beside a read-only program the file is read there once, then saved
    // under Data.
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
    // Filled by position; the bool facts are interchangeable to the compiler, so their order must
    // follow BookmarkPlaceFacts.
    const BookmarkPlace place
        = ChooseBookmarkPlace({ Program, Data, c.besideProgram, c.isLink, c.owner,
                                c.programWritable, c.openToOthers, c.inDataFolder });
    EXPECT_EQ(place.Folder, c.folder);
    EXPECT_EQ(place.SaveName, c.folder + "MyApp.dat");
    EXPECT_EQ(place.ReadName, c.readName);
    // Must agree with the folder, also when the file read lies beside the program.
    EXPECT_EQ(place.SavesInDataFolder, c.folder == Data);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ChooseBookmarkPlaceTable, testing::Values(
    //        name                                  beside link   owner         writable open   inData  folder   read
    PlaceCase{"PortableFileInWritableFolder",       true,  false, O::ThisUser,  true,  false, false, Program, InProgram},
    PlaceCase{"PortableFileWinsOverDataFolderFile", true,  false, O::ThisUser,  true,  false, true,  Program, InProgram},
    PlaceCase{"BesideReadOnlyProgramIsReadOnce",    true,  false, O::ThisUser,  false, false, false, Data,    InProgram},
    PlaceCase{"SystemsFileIsReadOnce",              true,  false, O::System,    false, false, false, Data,    InProgram},
    PlaceCase{"SystemsFileIsNoPortableCopys",       true,  false, O::System,    true,  false, false, Data,    InProgram},
    PlaceCase{"DataFolderFileWinsOverReadOnlyOne",  true,  false, O::ThisUser,  false, false, true,  Data,    InData},
    PlaceCase{"DataFolderFileOnly",                 false, false, O::ThisUser,  false, false, true,  Data,    InData},
    PlaceCase{"DataFolderFileBesideWritableFolder", false, false, O::ThisUser,  true,  false, true,  Data,    InData},
    PlaceCase{"NoneAnywhereReadOnlyProgram",        false, false, O::ThisUser,  false, false, false, Data,    InData},
    PlaceCase{"NoneAnywhereWritableProgram",        false, false, O::ThisUser,  true,  false, false, Data,    InData},
    // Someone else could have put these there: neither read nor written.
    PlaceCase{"LinkInWritableFolder",               true,  true,  O::ThisUser,  true,  false, false, Data,    InData},
    PlaceCase{"LinkBesideReadOnlyProgram",          true,  true,  O::System,    false, false, false, Data,    InData},
    PlaceCase{"OtherUsersFileInWritableFolder",     true,  false, O::OtherUser, true,  false, false, Data,    InData},
    PlaceCase{"OtherUsersFileBesideReadOnlyProgram",true,  false, O::OtherUser, false, false, false, Data,    InData},
    PlaceCase{"OwnFileInFolderOpenToOthers",        true,  false, O::ThisUser,  true,  true,  false, Data,    InData},
    PlaceCase{"SystemsFileInFolderOpenToOthers",    true,  false, O::System,    false, true,  false, Data,    InData}
), [](const testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(ChooseBookmarkPlace, WithoutDataFolderStaysBesideProgram)
{
    // Only the program folder is set, so there is no data folder to fall back on.
    BookmarkPlaceFacts facts;
    facts.ProgramFolder = "/opt/q";
    const BookmarkPlace place = ChooseBookmarkPlace(facts);
    // The folder was given without its slash; the result has one, so that names can be appended.
    EXPECT_EQ(place.Folder, "/opt/q/");
    EXPECT_EQ(place.ReadName, "/opt/q/MyApp.dat");
    EXPECT_FALSE(place.SavesInDataFolder);
}

} // namespace
