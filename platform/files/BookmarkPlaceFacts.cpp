// Looking at the two folders: which bookmark files are there, whose they are, who may write.
#include "platform/files/BookmarkPlaceFacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// faccessat asks for the effective user's right to write the folder, as the save will use it;
// QFileInfo::isWritable asks for the real user's, which differs for a set-user program.
#include <fcntl.h>
#include <unistd.h>

namespace {

FileOwner OwnerOf(const QFileInfo &file)
{
    const uint uid = file.ownerId();
    if (uid == geteuid())
        return FileOwner::ThisUser;
    return uid == 0 ? FileOwner::System : FileOwner::OtherUser;
}

// Another user may put files into the folder or replace those there: it grants group or
// others write access, or it belongs to someone else than this user and the system, who may
// grant it at any time.
bool OpenToOthers(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return true;
    return (info.permissions() & (QFile::WriteGroup | QFile::WriteOther)) != 0
        || OwnerOf(info) == FileOwner::OtherUser;
}

} // namespace

bool FolderWritable(const QString &folder)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS)
        == 0;
}

BookmarkPlaceFacts
ReadBookmarkPlaceFacts(const QString &programFolder, const QString &dataFolder,
                       const std::function<bool(const QString &)> &folderWritable)
{
    const QString name = QString::fromUtf16(BookmarkFileName);
    BookmarkPlaceFacts facts;
    facts.ProgramFolder = programFolder;
    facts.DataFolder = dataFolder;

    const QFileInfo beside(QDir(programFolder).filePath(name));
    facts.BesideProgram = beside.isFile();
    facts.BesideProgramIsLink = beside.isSymLink();
    if (facts.BesideProgram)
        facts.BesideProgramOwner = OwnerOf(beside);
    facts.ProgramFolderWritable = folderWritable(programFolder);
    facts.ProgramFolderOpenToOthers = OpenToOthers(programFolder);
    facts.InDataFolder
        = !dataFolder.isEmpty() && QFileInfo(QDir(dataFolder).filePath(name)).isFile();
    return facts;
}
