/*
 * Changes the entry list in place and describes each change as an Outcome, so a caller can repeat
 * it on its own copy. An early return leaves Outcome at its NoChange defaults.
 */
#include "core/BookmarkList.h"

int BookmarkList::IndexOf(const QStringList &items, const QString &text)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (QString::compare(items.at(i), text, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

BookmarkList::Outcome BookmarkList::Bookmark()
{
    Outcome outcome;
    if (Text.isEmpty())
        return outcome;

    const int i = IndexOf(Items, Text);
    if (i < 0) {
        Items.insert(0, Text);
        // The new top entry pushes the others down, so a selection at 2 becomes 3.
        if (ItemIndex >= 0)
            ++ItemIndex;
        outcome.What = Inserted;
        outcome.Index = 0;
        outcome.Notice
            = BookmarkNotice { QStringLiteral("Succes"), QStringLiteral("登録しました") };
        return outcome;
    }

    Items.move(i, 0);
    // Moving entry 3 to the top shifts entries 0 to 2 down: a selection at 1 becomes 2, one at 3
    // becomes 0, and one at 4 stays.
    if (ItemIndex == i)
        ItemIndex = 0;
    else if (ItemIndex >= 0 && ItemIndex < i)
        ++ItemIndex;
    outcome.What = MovedToTop;
    outcome.Index = i;
    outcome.TextSet = true;
    Text = Items.first();
    return outcome;
}

BookmarkList::Outcome BookmarkList::Delete()
{
    Outcome outcome;
    // A selection that does not name an entry counts as none.
    if (Items.isEmpty() || ItemIndex < 0 || ItemIndex >= Items.size())
        return outcome;

    outcome.What = Removed;
    outcome.Index = ItemIndex;
    Items.removeAt(ItemIndex);
    ItemIndex = -1;
    outcome.Notice = BookmarkNotice { QStringLiteral("Succes"), QStringLiteral("削除しました") };
    return outcome;
}
