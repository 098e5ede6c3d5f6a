// Chooses the bookmark file's folder from what exists at start, and gathers those facts.
#include "core/BookmarkPlace.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString WithSeparator(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

bool IsFile(const QString &name)
{
    struct stat info;
    return ::stat(QFile::encodeName(name).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

BookmarkPlace ChooseBookmarkPlace(const BookmarkPlaceFacts &facts)
{
    const QString name = QString::fromUtf16(BookmarkFileName);
    const QString program = WithSeparator(facts.ProgramFolder);
    // Without a data folder (no home), the program's folder is the only place there is.
    const QString data = facts.DataFolder.isEmpty() ? program : WithSeparator(facts.DataFolder);

    BookmarkPlace place;
    if (facts.BesideProgram && facts.ProgramFolderWritable)
        place.Folder = program;
    else
        place.Folder = data;
    place.SaveName = place.Folder + name;
    place.ReadName = place.SaveName;
    if (place.Folder != program && facts.BesideProgram && !facts.InDataFolder)
        place.ReadName = program + name;
    return place;
}

bool FolderWritable(const QString &folder)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS)
        == 0;
}

BookmarkPlaceFacts LookAround(const QString &programFolder, const QString &dataFolder,
                              const std::function<bool(const QString &)> &folderWritable)
{
    const QString name = QString::fromUtf16(BookmarkFileName);
    BookmarkPlaceFacts facts;
    facts.ProgramFolder = WithSeparator(programFolder);
    facts.DataFolder = WithSeparator(dataFolder);
    facts.BesideProgram = IsFile(facts.ProgramFolder + name);
    facts.ProgramFolderWritable = folderWritable(facts.ProgramFolder);
    facts.InDataFolder = !facts.DataFolder.isEmpty() && IsFile(facts.DataFolder + name);
    return facts;
}
