// The merge of this run's bookmark list with another copy's save, over any lists: what must
// survive survives, and no entry is added that the list already holds but for letter case
// (checked against the bookmark command's own comparison).
// Input: four lists (base, theirs, ours, touched) separated by U+001F, entries by LF (FuzzText).
#include "FuzzText.h"

#include "core/BookmarkList.h"
#include "core/BookmarkMerge.h"

#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool condition, const char *what)
{
    if (!condition) {
        fprintf(stderr, "violated: %s\n", what);
        abort();
    }
}

QStringList Entries(const QString &part)
{
    return part.isEmpty() ? QStringList() : part.split(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = FuzzText::FromBytes(data, size).split(QChar(0x1F));
    const QStringList base = Entries(parts.value(0));
    const QStringList theirs = Entries(parts.value(1));
    const QStringList ours = Entries(parts.value(2));
    const QStringList touched = Entries(parts.value(3));

    const QStringList merged = MergeBookmarks(base, theirs, ours, touched);

    if (theirs == base)
        Require(merged == ours, "an unchanged file leaves our list as it is");

    // Our kept entries come first, in our order; the rest are the other copy's additions.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < ours.size() && kept < merged.size(); ++i) {
        if (ours[i] == merged[kept])
            ++kept;
    }
    for (const QString &entry : ours) {
        if (!base.contains(entry) || touched.contains(entry))
            Require(merged.first(kept).contains(entry), "entries we added or moved are kept");
    }
    for (qsizetype i = kept; i < merged.size(); ++i) {
        Require(theirs.count(merged[i]) > base.count(merged[i]), "only their additions follow");
        Require(BookmarkList::IndexOf(merged.first(i), merged[i]) < 0,
                "no addition equal to an earlier entry but for letter case");
    }
    for (const QString &entry : theirs) {
        if (theirs.count(entry) > base.count(entry))
            Require(BookmarkList::IndexOf(merged, entry) >= 0, "their additions are kept");
    }
    return 0;
}
