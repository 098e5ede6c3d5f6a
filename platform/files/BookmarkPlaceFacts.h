// Gathers what ChooseBookmarkPlace decides on: which bookmark files exist beside the program
// and in the data folder, who owns them, and who may write the program's folder.
#pragma once

#include "core/BookmarkPlace.h"

#include <QString>
#include <functional>

// Whether this process may create and replace files in the folder (effective user's rights;
// a read-only file system refuses even root).
bool FolderWritable(const QString &folder);

// The facts for the two folders. folderWritable is asked about the program folder only.
BookmarkPlaceFacts ReadBookmarkPlaceFacts(const QString &programFolder, const QString &dataFolder,
                                          const std::function<bool(const QString &)> &folderWritable
                                          = FolderWritable);
