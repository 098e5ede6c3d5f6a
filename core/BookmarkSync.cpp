/*
 * Holds the list and bytes of the last read or finished save as a baseline for telling another
 * copy's changes from this run's. Read sets it, Plan compares the current file with it and yields
 * what to write, Rebase extends that plan if the file changed again meanwhile, and Written makes
 * the finished save the new baseline.
 */
#include "core/BookmarkSync.h"

#include "core/BookmarkMerge.h"

#include <utility>

BookmarkSync::BookmarkSync(QByteArray ansiCodeset) : ansiCodeset_(std::move(ansiCodeset)) { }

QStringList BookmarkSync::Read(const std::optional<QByteArray> &bytes, const Snapshot &saved)
{
    QStringList entries;
    if (bytes) {
        BookmarkEncoding encoding;
        entries = BookmarkText::Decode(*bytes, ansiCodeset_, &encoding);
        recorded_ = encoding;
    }
    read_ = entries;
    // This describes the save target, which can be another file than the one the bytes came from.
    onDisk_ = saved;
    return entries;
}

bool BookmarkSync::Changed(const QStringList &entries) const
{
    return read_ ? entries != *read_ : !entries.isEmpty();
}

std::optional<BookmarkSync::Write> BookmarkSync::Plan(const QStringList &entries,
                                                      const QStringList &touched,
                                                      const std::optional<Snapshot> &now)
{
    QStringList result = entries;
    if (read_ && now && *now != onDisk_) {
        BookmarkEncoding found = BookmarkEncoding::Ansi;
        // A file that has since gone counts as an empty list, so entries in read_ that this run
        // did not touch count as deleted.
        const QStringList theirs
            = now->Exists ? BookmarkText::Decode(now->Bytes, ansiCodeset_, &found) : QStringList();
        if (now->Exists && !recorded_)
            recorded_ = found;
        result = MergeBookmarks(*read_, theirs, entries, touched);
        // Nothing needs writing, but the baseline still moves on, so a later Plan does not count
        // the same changes twice.
        if (result == theirs) {
            read_ = theirs;
            onDisk_ = *now;
            return std::nullopt;
        }
    }
    QByteArray bytes
        = BookmarkText::Encode(result, recorded_.value_or(BookmarkEncoding::Ansi), ansiCodeset_);
    return Write { std::move(result), std::move(bytes) };
}

std::optional<BookmarkSync::Write> BookmarkSync::Rebase(const Write &written,
                                                        const std::optional<Snapshot> &expected,
                                                        const std::optional<Snapshot> &found,
                                                        const QStringList &touched) const
{
    if (!found || found == expected)
        return std::nullopt;
    // What the other copy wrote may itself be a save made from an older file, still on its way
    // to being merged: what it lacks tells nothing of a deletion. So its entries are only
    // added (after ours, unless ours holds one equal but for letter case); nothing leaves ours.
    BookmarkEncoding ignored;
    const QStringList theirs = found->Exists
        ? BookmarkText::Decode(found->Bytes, ansiCodeset_, &ignored)
        : QStringList();
    // For example, written [A, B] and theirs [b, C] give [A, B, C].
    QStringList result = MergeBookmarks({}, theirs, written.Entries, touched);
    if (result == written.Entries)
        return std::nullopt;
    QByteArray bytes
        = BookmarkText::Encode(result, recorded_.value_or(BookmarkEncoding::Ansi), ansiCodeset_);
    return Write { std::move(result), std::move(bytes) };
}

void BookmarkSync::Written(Write written)
{
    // Without a read the baseline stays unset, and Changed goes on reporting a non-empty list as
    // unsaved.
    if (!read_)
        return;
    read_ = std::move(written.Entries);
    onDisk_ = Snapshot { true, std::move(written.Bytes) };
}
