// The bookmark file on disk: read at start, written back atomically at exit, and only when the
// list changed; changes another running copy saved meanwhile are merged in, not overwritten.
#pragma once

#include "core/BookmarkText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class BookmarkFile
{
public:
    // ansiCodeset: the character set a file without a mark is in (see BookmarkText).
    explicit BookmarkFile(QString fileName,
                          QByteArray ansiCodeset = BookmarkText::SystemAnsiCodeset());

    const QString &FileName() const { return fileName_; }

    // Makes Load read another file than the one Save writes (a file left beside a program
    // that may not be written, while saving goes to the user's data folder).
    void ReadFrom(const QString &readName) { readName_ = readName; }

    // The encoding found by the last successful read; none before.
    std::optional<BookmarkEncoding> RecordedEncoding() const { return recorded_; }

    // True after a Load that found the file but could not read it.
    bool ReadFailed() const { return readFailed_; }

    // The entries of the file when a file (not a folder) of that name exists, else an empty
    // list; records the encoding. A file that exists but cannot be read raises
    // "ファイル <path> は開けません。 <system error> " and is remembered for Save.
    QStringList Load();

    // Writes the entries by the recorded encoding (Ansi when none); a missing folder is created
    // first. After a successful Load, a list equal to the one read is not written at all, and
    // an emptied list is written (the encoding's mark alone). When the file no longer holds
    // what Load read (another copy of the program saved it), the two lists are merged (see
    // MergeBookmarks; touched: the entries this run added or moved to the top). Without a
    // successful Load, an empty list writes nothing.
    //
    // The file is replaced only once the new contents are complete and on disk, so a failure
    // leaves the previous file as it was. If Load could not read the file, the file is first
    // kept beside it as "<name>.bak". Raises "ファイル "<path>" を作成できません。<system
    // error>" when the file cannot be created and "ストリームへの書き込みエラー" when writing
    // fails.
    void Save(const QStringList &entries, const QStringList &touched = {});

private:
    // The saved file's bytes as this run last read or wrote them; exists false for no file.
    struct Snapshot
    {
        bool Exists = false;
        QByteArray Bytes;
        bool operator==(const Snapshot &) const = default;
    };

    std::optional<Snapshot> TakeSnapshot() const;
    void Write(const QByteArray &bytes);

    QString fileName_;
    QString readName_;
    QByteArray ansiCodeset_;
    std::optional<BookmarkEncoding> recorded_;
    bool readFailed_ = false;
    // Set by a successful Load and kept up to date by Save.
    std::optional<QStringList> read_;
    Snapshot onDisk_;
};
