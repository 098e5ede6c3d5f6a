#include "core/AddressBoxDecision.h"

#include <algorithm>

namespace {

// The first entry, in list order, that begins with text, letter case ignored; -1 for none.
int FirstEntryBeginningWith(const QStringList &entries, const QString &text)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

// The state with caret and selection inside the text, so that a stale position from a caller
// cannot cut the text at a wrong place.
AddressBoxState Normalized(AddressBoxState state)
{
    const qsizetype size = state.Text.size();
    state.SelectionStart = std::clamp<qsizetype>(state.SelectionStart, 0, size);
    state.SelectionLength
        = std::clamp<qsizetype>(state.SelectionLength, 0, size - state.SelectionStart);
    state.Cursor = state.SelectionLength > 0 ? state.SelectionStart + state.SelectionLength
                                             : std::clamp<qsizetype>(state.Cursor, 0, size);
    if (state.SelectionLength == 0)
        state.SelectionStart = state.Cursor;
    return state;
}

AddressBoxState Caret(const QString &text, qsizetype cursor, int itemIndex)
{
    return { text, cursor, cursor, 0, itemIndex };
}

AddressBoxDecision Type(const AddressBoxState &old, const QStringList &entries,
                        const QString &typed)
{
    const bool selected = old.SelectionLength > 0;
    if (typed.isEmpty() && (selected || old.Cursor != old.Text.size())) {
        // A key that adds nothing completes only at the end of the text: elsewhere it would
        // have to drop what follows the caret.
        return { old, false };
    }
    const qsizetype from = selected ? old.SelectionStart : old.Cursor;
    const qsizetype to = selected ? old.SelectionStart + old.SelectionLength : old.Cursor;
    const QString before = old.Text.left(from);
    const QString entered = before + typed + old.Text.mid(to);

    const int hit = FirstEntryBeginningWith(entries, entered);
    if (hit < 0) {
        // Typing that leaves every entry clears the selection: the text is no entry any more.
        return { Caret(entered, from + typed.size(), -1), false };
    }
    const bool click = hit != old.ItemIndex;
    if (typed.isEmpty()) {
        // Enter: the entry is selected, the text stays as it was.
        return { Caret(old.Text, old.Cursor, hit), click };
    }
    const QString &entry = entries[hit];
    const QString shown = entered + entry.mid(entered.size());
    const qsizetype rest = shown.size() - entered.size();
    return { { shown, shown.size(), entered.size(), rest, hit }, click };
}

AddressBoxDecision Backspace(const AddressBoxState &old)
{
    if (old.SelectionLength > 0) {
        QString text = old.Text;
        text.remove(old.SelectionStart, old.SelectionLength);
        return { Caret(text, old.SelectionStart, -1), false };
    }
    qsizetype from = old.Cursor;
    if (from > 0) {
        --from;
        if (from > 0 && old.Text[from].isLowSurrogate() && old.Text[from - 1].isHighSurrogate())
            --from;
    }
    QString text = old.Text;
    text.remove(from, old.Cursor - from);
    return { Caret(text, from, -1), false };
}

AddressBoxDecision Choose(const AddressBoxState &old, const QStringList &entries, int entry)
{
    if (entry < 0 || entry >= entries.size() || entry == old.ItemIndex)
        return { old, false };
    const QString &text = entries[entry];
    return { Caret(text, text.size(), entry), true };
}

} // namespace

AddressBoxDecision DecideAddressBox(const AddressBoxState &state, const QStringList &entries,
                                    const AddressBoxInput &input)
{
    const AddressBoxState old = Normalized(state);
    switch (input.What) {
    case AddressBoxInput::Kind::Type:
        return Type(old, entries, input.Text);
    case AddressBoxInput::Kind::Backspace:
        return Backspace(old);
    case AddressBoxInput::Kind::Choose:
        return Choose(old, entries, input.Entry);
    }
    return { old, false };
}
