// Three-way join of bookmark lists: what this run read, what the file holds now, and this
// run's own list.
#include "core/BookmarkMerge.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace {

QHash<QString, int> Counts(const QStringList &entries)
{
    QHash<QString, int> counts;
    counts.reserve(entries.size());
    for (const QString &entry : entries)
        ++counts[entry];
    return counts;
}

} // namespace

QStringList MergeBookmarks(const QStringList &base, const QStringList &theirs,
                           const QStringList &ours, const QStringList &touched)
{
    const QHash<QString, int> baseCounts = Counts(base);
    const QHash<QString, int> theirCounts = Counts(theirs);
    const QSet<QString> touchedSet(touched.begin(), touched.end());

    // How many of each entry the other copy removed, and how many it added.
    QHash<QString, int> removed;
    for (auto it = baseCounts.cbegin(); it != baseCounts.cend(); ++it) {
        const int lost = it.value() - theirCounts.value(it.key());
        if (lost > 0)
            removed.insert(it.key(), lost);
    }

    QStringList merged;
    merged.reserve(ours.size() + theirs.size());
    for (const QString &entry : ours) {
        auto gone = removed.find(entry);
        if (gone != removed.end() && gone.value() > 0 && !touchedSet.contains(entry)) {
            --gone.value();
            continue;
        }
        merged.append(entry);
    }

    // Added entries go to the top of the other copy's list, so the topmost occurrences of a
    // text are the new ones.
    QHash<QString, int> added;
    for (auto it = theirCounts.cbegin(); it != theirCounts.cend(); ++it) {
        const int gained = it.value() - baseCounts.value(it.key());
        if (gained > 0)
            added.insert(it.key(), gained);
    }
    if (added.isEmpty())
        return merged;
    // Letter case ignored as BookmarkList::IndexOf does: Qt compares case-folded characters one
    // by one, which is what toCaseFolded gives, so a hash of folded texts finds the same match.
    QSet<QString> present;
    present.reserve(merged.size() + added.size());
    for (const QString &entry : std::as_const(merged))
        present.insert(entry.toCaseFolded());
    for (const QString &entry : theirs) {
        auto fresh = added.find(entry);
        if (fresh == added.end() || fresh.value() == 0)
            continue;
        --fresh.value();
        const QString folded = entry.toCaseFolded();
        if (present.contains(folded))
            continue;
        present.insert(folded);
        merged.append(entry);
    }
    return merged;
}
