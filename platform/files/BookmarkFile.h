// The bookmark file on disk: read at start, written back atomically at exit, and only when the
// list changed; changes another running copy saved meanwhile are merged in, not overwritten.
#pragma once

#include "core/BookmarkSync.h"
#include "core/BookmarkText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class BookmarkFile
{
public:
    // A larger file is not read: no list of bookmarks grows that big, so it is something else,
    // and reading it would hold the start and its memory.
    static constexpr qint64 MaxSize = 64 * 1024 * 1024;
    // How long a save waits for another copy of the program to finish saving into the folder.
    static constexpr std::chrono::milliseconds LockWait { 2000 };

    // ansiCodeset: the character set a file without a mark is in (see BookmarkText).
    explicit BookmarkFile(QString fileName,
                          QByteArray ansiCodeset = BookmarkText::SystemAnsiCodeset());

    const QString &FileName() const { return fileName_; }

    // Makes Load read another file than the one Save writes (a file left beside a program
    // that may not be written, while saving goes to the user's data folder).
    void ReadFrom(const QString &readName) { readName_ = readName; }

    // The folder Save writes in is the user's own data folder: each save makes it (created or
    // found) accessible to its owner alone.
    void KeepFolderPrivate() { privateFolder_ = true; }

    // The encoding found by the last successful read; none before.
    std::optional<BookmarkEncoding> RecordedEncoding() const { return sync_.RecordedEncoding(); }

    // True after a Load that found the file but could not read it.
    bool ReadFailed() const { return readFailed_; }

    // The entries of the file when a file (not a folder) of that name exists, else an empty
    // list; records the encoding. A file that exists but cannot be read, or is larger than
    // MaxSize, raises "ファイル <path> は開けません。 <system error> " and is remembered for Save.
    QStringList Load();

    // Writes the entries by the recorded encoding (Ansi when none); missing folders are
    // created, accessible to this user alone. After a successful Load, a list equal to the one
    // read is not written at all, and an emptied list is written (the encoding's mark alone).
    // When the file no longer holds what Load read (another copy of the program saved it), the
    // two lists are merged (see BookmarkSync; touched: the entries this run added or moved to
    // the top). Without a successful Load, an empty list writes nothing.
    //
    // The file is replaced by a new one, readable and writable by this user alone, only once
    // its contents are complete and on disk, so a failure leaves the previous file as it was.
    // If the file could not be read (at start, or now), it is first kept beside it as
    // "<name>.bak". Copies of the program take turns through the lock file "<name>.lock",
    // waiting at most LockWait; past it, or when another copy saves without waiting its turn,
    // what that copy saved is merged in before this save ends, never overwritten. Raises
    // "ファイル "<path>" を作成できません。<system error>" when the file cannot be created and
    // "ストリームへの書き込みエラー" when writing fails.
    void Save(const QStringList &entries, const QStringList &touched = {});

private:
    // What putting a new file in place did.
    struct Installed
    {
        enum Kind {
            Done, // in place, over nothing or over the file expected
            Swapped, // in place; Replaced is the file it replaced (none: unreadable, kept)
            FileChanged, // not in place: the file is not the one expected
        };
        Kind Outcome = Done;
        std::optional<BookmarkSync::Snapshot> Replaced;
    };

    std::optional<BookmarkSync::Snapshot> TakeSnapshot() const;
    void PrepareFolder() const;
    void Replace(BookmarkSync::Write &plan, std::optional<BookmarkSync::Snapshot> expected,
                 const QStringList &touched, bool keepOld) const;
    Installed Install(const QByteArray &bytes,
                      const std::optional<BookmarkSync::Snapshot> &expected, bool keepOld) const;

    QString fileName_;
    QString readName_;
    BookmarkSync sync_;
    bool readFailed_ = false;
    bool privateFolder_ = false;
};
