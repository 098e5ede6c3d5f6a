// Where the bookmark file lives: beside the program for a portable copy, otherwise in the
// user's data folder. The choice is a pure function of what exists; LookAround gathers that.
#pragma once

#include <QString>
#include <functional>

// The bookmark file's own name, in whichever folder it lives.
inline constexpr char16_t BookmarkFileName[] = u"MyApp.dat";

// What the file system holds at start.
struct BookmarkPlaceFacts
{
    QString ProgramFolder; // the running program's folder, ending with "/"
    QString DataFolder; // the user's data folder for this program, ending with "/"; may be empty
    bool BesideProgram = false; // a bookmark file (not a folder) stands beside the program
    bool ProgramFolderWritable = false;
    bool InDataFolder = false; // a bookmark file stands in the data folder
};

struct BookmarkPlace
{
    QString Folder; // the folder the file is saved in, ending with "/"
    QString SaveName; // Folder followed by the file's name: the file written at exit
    QString ReadName; // the file read at start: SaveName, or the one beside a read-only program
};

// A file beside a writable program folder is a portable copy's and stays in use. Otherwise
// the data folder's file is used once it exists; until then a file beside a read-only program
// is read, and saving goes to the data folder, which is created on the first save.
BookmarkPlace ChooseBookmarkPlace(const BookmarkPlaceFacts &facts);

// Whether this process may create and replace files in the folder (effective user's rights;
// a read-only file system refuses even root).
bool FolderWritable(const QString &folder);

// The facts for the two folders. folderWritable is asked about the program folder only.
BookmarkPlaceFacts LookAround(const QString &programFolder, const QString &dataFolder,
                              const std::function<bool(const QString &)> &folderWritable
                              = FolderWritable);
