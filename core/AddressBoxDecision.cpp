// Completion, Backspace, Enter and list choices of the address box, without any widget.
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
    const qsizetype size = state.text.size();
    state.selectionStart = std::clamp<qsizetype>(state.selectionStart, 0, size);
    state.selectionLength
        = std::clamp<qsizetype>(state.selectionLength, 0, size - state.selectionStart);
    state.cursor = state.selectionLength > 0 ? state.selectionStart + state.selectionLength
                                             : std::clamp<qsizetype>(state.cursor, 0, size);
    if (state.selectionLength == 0)
        state.selectionStart = state.cursor;
    return state;
}

AddressBoxState Caret(const QString &text, qsizetype cursor, int itemIndex)
{
    return { text, cursor, cursor, 0, itemIndex };
}

AddressBoxDecision Type(const AddressBoxState &old, const QStringList &entries,
                        const QString &typed)
{
    const bool selected = old.selectionLength > 0;
    if (typed.isEmpty() && (selected || old.cursor != old.text.size())) {
        // A key that adds nothing completes only at the end of the text: elsewhere it would
        // have to drop what follows the caret.
        return { old, false };
    }
    const qsizetype from = selected ? old.selectionStart : old.cursor;
    const qsizetype to = selected ? old.selectionStart + old.selectionLength : old.cursor;
    const QString before = old.text.left(from);
    const QString entered = before + typed + old.text.mid(to);

    const int hit = FirstEntryBeginningWith(entries, entered);
    if (hit < 0) {
        // Typing that leaves every entry clears the selection: the text is no entry any more.
        return { Caret(entered, from + typed.size(), -1), false };
    }
    const bool click = hit != old.itemIndex;
    if (typed.isEmpty()) {
        // Enter: the entry is selected, the text stays as it was.
        return { Caret(old.text, old.cursor, hit), click };
    }
    const QString &entry = entries[hit];
    const QString shown = entered + entry.mid(entered.size());
    const qsizetype rest = shown.size() - entered.size();
    return { { shown, shown.size(), entered.size(), rest, hit }, click };
}

AddressBoxDecision Backspace(const AddressBoxState &old)
{
    if (old.selectionLength > 0) {
        QString text = old.text;
        text.remove(old.selectionStart, old.selectionLength);
        return { Caret(text, old.selectionStart, -1), false };
    }
    qsizetype from = old.cursor;
    if (from > 0) {
        --from;
        if (from > 0 && old.text[from].isLowSurrogate() && old.text[from - 1].isHighSurrogate())
            --from;
    }
    QString text = old.text;
    text.remove(from, old.cursor - from);
    return { Caret(text, from, -1), false };
}

AddressBoxDecision Choose(const AddressBoxState &old, const QStringList &entries, int entry)
{
    if (entry < 0 || entry >= entries.size() || entry == old.itemIndex)
        return { old, false };
    const QString &text = entries[entry];
    return { Caret(text, text.size(), entry), true };
}

} // namespace

AddressBoxDecision DecideAddressBox(const AddressBoxState &state, const QStringList &entries,
                                    const AddressBoxInput &input)
{
    const AddressBoxState old = Normalized(state);
    switch (input.kind) {
    case AddressBoxInput::Kind::Type:
        return Type(old, entries, input.typed);
    case AddressBoxInput::Kind::Backspace:
        return Backspace(old);
    case AddressBoxInput::Kind::Choose:
        return Choose(old, entries, input.entry);
    }
    return { old, false };
}
