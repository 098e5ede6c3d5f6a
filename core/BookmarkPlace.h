// Where the bookmark file lives: beside the program for a portable copy, otherwise in the
// user's data folder. The choice is a pure function of what exists (gathered in platform/).
#pragma once

#include <QString>

// The bookmark file's own name, in whichever folder it lives.
inline constexpr char16_t BookmarkFileName[] = u"MyApp.dat";

// Who owns a file: the user the program runs as, the system (root), or someone else.
enum class FileOwner { ThisUser, System, OtherUser };

// What the file system holds at start.
struct BookmarkPlaceFacts
{
    QString ProgramFolder; // the running program's folder
    QString DataFolder; // the user's data folder for this program; may be empty
    bool BesideProgram = false; // a bookmark file (not a folder) stands beside the program
    bool BesideProgramIsLink = false; // ... and its name is a symbolic link
    FileOwner BesideProgramOwner = FileOwner::ThisUser;
    bool ProgramFolderWritable = false; // this process may create files there
    bool ProgramFolderOpenToOthers = false; // another user may create or replace files there
    bool InDataFolder = false; // a bookmark file stands in the data folder
};

struct BookmarkPlace
{
    QString Folder; // the folder the file is saved in, ending with "/"
    QString SaveName; // Folder followed by the file's name: the file written at exit
    QString ReadName; // the file read at start: SaveName, or the one beside a read-only program
    bool SavesInDataFolder = false; // Folder is the user's data folder, kept to the user alone
};

// A file beside the program is trusted only when it is no symbolic link and the program's
// folder is closed to other users; otherwise someone else could plant it, read what is saved
// there or redirect the save, and the data folder is used as if it were not there.
//
// A trusted file of this user's beside a writable program folder is a portable copy's and
// stays in use. Otherwise the data folder's file is used once it exists; until then a trusted
// file (this user's or the system's) beside a read-only program is read, and saving goes to
// the data folder, which is created on the first save.
BookmarkPlace ChooseBookmarkPlace(const BookmarkPlaceFacts &facts);
