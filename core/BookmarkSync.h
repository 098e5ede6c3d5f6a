// What one run knows of its bookmark file, and what its save at exit must write: the file as
// read, compared with the file as it is now, and merged with another running copy's save.
#pragma once

#include "core/BookmarkText.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

class BookmarkSync
{
public:
    // A saved file as one run read or wrote it; Exists false for no file.
    struct Snapshot
    {
        bool Exists = false;
        QByteArray Bytes;
        bool operator==(const Snapshot &) const = default;
    };

    // What a save writes: the list and its bytes.
    struct Write
    {
        QStringList Entries;
        QByteArray Bytes;
    };

    // ansiCodeset: the character set a file without a mark is in (see BookmarkText).
    explicit BookmarkSync(QByteArray ansiCodeset);

    // The encoding found by the last successful read; none before.
    std::optional<BookmarkEncoding> RecordedEncoding() const { return recorded_; }

    // The file read at start held these bytes (none: there was no file); saved: the file the
    // save writes, as it is now. Gives the entries and records the encoding.
    QStringList Read(const std::optional<QByteArray> &bytes, const Snapshot &saved);

    // Whether a save of these entries has anything to do: after a read, only a list that
    // differs from the one read; without one, only a list that is not empty.
    bool Changed(const QStringList &entries) const;

    // What to write for these entries, now: the saved file as it is when saving (none: it
    // exists but cannot be read). When it no longer holds what this run last read or wrote,
    // another copy saved it and the lists are merged (see MergeBookmarks; touched: the entries
    // this run added or moved to the top). None when the file already holds the result.
    std::optional<Write> Plan(const QStringList &entries, const QStringList &touched,
                              const std::optional<Snapshot> &now);

    // A save put `written` in place of a file, or was about to, and found not the file it
    // planned against (expected; none: it could not be read): another copy saved in between.
    // found: that copy's file (none: it cannot be read). What to write next: `written` with
    // the entries of `found` it lacks added after its own, so that a race between saves loses
    // no entry (an entry another racing copy deleted may come back); none when `written`
    // already holds them all, or they cannot be read.
    std::optional<Write> Rebase(const Write &written, const std::optional<Snapshot> &expected,
                                const std::optional<Snapshot> &found,
                                const QStringList &touched) const;

    // The plan was written.
    void Written(Write written);

private:
    QByteArray ansiCodeset_;
    std::optional<BookmarkEncoding> recorded_;
    // Set by a read and kept up to date by each save.
    std::optional<QStringList> read_;
    Snapshot onDisk_;
};
