/*
 * Settles the save folder first; the read path then differs from the save path only while the data
 * folder has no file yet and the one beside the program may be read.
 */
#include "core/BookmarkPlace.h"

namespace {

QString WithSeparator(QString folder)
{
    // An empty folder stays empty, since a lone slash would name the root folder.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

BookmarkPlace ChooseBookmarkPlace(const BookmarkPlaceFacts &facts)
{
    const QString name = QString::fromUtf16(BookmarkFileName);
    const QString program = WithSeparator(facts.ProgramFolder);
    // Without a data folder (no home), the program's folder is the only place there is.
    const QString data = facts.DataFolder.isEmpty() ? program : WithSeparator(facts.DataFolder);

    const bool trusted = facts.BesideProgram && !facts.BesideProgramIsLink
        && !facts.ProgramFolderOpenToOthers && facts.BesideProgramOwner != FileOwner::OtherUser;
    const bool portable
        = trusted && facts.BesideProgramOwner == FileOwner::ThisUser && facts.ProgramFolderWritable;

    BookmarkPlace place;
    place.Folder = portable ? program : data;
    place.SaveName = place.Folder + name;
    place.ReadName = place.SaveName;
    // Without a data folder both paths are the program's, so this stays false.
    place.SavesInDataFolder = place.Folder != program;
    if (place.Folder != program && trusted && !facts.InDataFolder)
        place.ReadName = program + name;
    return place;
}
