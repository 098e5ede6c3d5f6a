// The bookmark commands on the address box's list: add (or move to the top) the box text and
// delete the selected entry. Works on plain values; the window applies the outcome to its box.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The notice a command asks the window to show (always of the success kind).
struct BookmarkNotice
{
    QString Title;
    QString Text;
};

class BookmarkList
{
public:
    enum Change {
        NoChange, // nothing happened
        Inserted, // the box text became the new top entry
        MovedToTop, // the entry at Outcome::Index moved to the top
        Removed, // the entry at Outcome::Index was removed
    };

    struct Outcome
    {
        Change What = NoChange;
        // The entry's former index for MovedToTop and Removed, 0 for Inserted, else -1.
        int Index = -1;
        // True when the command set the box text (the new text is BookmarkList::Text).
        bool TextSet = false;
        std::optional<BookmarkNotice> Notice;
    };

    // The entries, top first; the box text; the selected entry, -1 for none.
    QStringList Items;
    QString Text;
    int ItemIndex = -1;

    // Bookmarks the box text: nothing for an empty text; an entry equal to it but for letter
    // case moves to the top and its stored text replaces the box text, without a notice;
    // otherwise the text becomes the new top entry with the notice "Succes" / "登録しました".
    // The selection stays on the entry it was on.
    Outcome Bookmark();

    // Deletes the selected entry; nothing with an empty list or no selection. The box text
    // stays, no entry is selected afterwards, notice "Succes" / "削除しました".
    Outcome Delete();

    // The index of the first entry equal to text as a whole string, letter case ignored
    // (Unicode case folding, as QString::compare with Qt::CaseInsensitive); -1 for none.
    static int IndexOf(const QStringList &items, const QString &text);
};
