// The address box's completion, Backspace, Enter and list choices over any list and any key
// sequence. Input (see FuzzText.h): the entries separated by LF, U+001E, the initial text,
// U+001E, the keys; among the keys U+0008 is Backspace, CR is Enter, U+0001 to U+0006 choose
// entries -1 to 4, U+000E to U+0013 move the caret or selection, any other character is typed.
#include "FuzzText.h"

#include "core/AddressBoxDecision.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Aborts rather than returning a failure, so the fuzzer records the input as a crash; the state
// printed is the one after the decision.
void Require(bool condition, const char *what, const AddressBoxState &state)
{
    if (!condition) {
        fprintf(stderr, "violated: %s\ntext \"%s\" cursor %lld selection %lld+%lld entry %d\n",
                what, qPrintable(state.Text), qlonglong(state.Cursor),
                qlonglong(state.SelectionStart), qlonglong(state.SelectionLength), state.ItemIndex);
        abort();
    }
}

// Caret and selection moves a user makes with the keyboard or the mouse between key presses.
AddressBoxState Moved(AddressBoxState state, char16_t key)
{
    const qsizetype size = state.Text.size();
    qsizetype cursor = state.Cursor;
    // A caret step counts UTF-16 code units, so it can stop between the halves of a surrogate
    // pair.
    switch (key) {
    case 0x0E:
        cursor = 0;
        break;
    case 0x0F:
        cursor = size;
        break;
    case 0x10:
        cursor = qMax<qsizetype>(0, cursor - 1);
        break;
    case 0x11:
        cursor = qMin(size, cursor + 1);
        break;
    case 0x12:
        return { state.Text, size, 0, size, state.ItemIndex };
    default:
        // The caller passes only 0x0E to 0x13, so this is 0x13: it selects from the start to the
        // caret, 0 to 3 for a caret at 3.
        return { state.Text, cursor, 0, cursor, state.ItemIndex };
    }
    // The plain moves drop the selection but keep the selected entry, so decisions also start with
    // the caret away from the end.
    return { state.Text, cursor, cursor, 0, state.ItemIndex };
}

void Check(const AddressBoxState &before, const QStringList &entries, const AddressBoxInput &input,
           const AddressBoxDecision &decision)
{
    const AddressBoxState &s = decision.State;
    Require(s.SelectionStart >= 0 && s.SelectionLength >= 0
                && s.SelectionStart + s.SelectionLength <= s.Text.size(),
            "selection lies inside the text", s);
    Require(s.Cursor >= 0 && s.Cursor <= s.Text.size(), "caret lies inside the text", s);
    Require(s.SelectionLength == 0 || s.Cursor == s.SelectionStart + s.SelectionLength,
            "caret at the end of the selection", s);
    Require(s.ItemIndex >= -1 && s.ItemIndex < entries.size(), "selected entry exists", s);
    Require(!decision.Click || (s.ItemIndex >= 0 && s.ItemIndex != before.ItemIndex),
            "a click always comes with a newly selected entry", s);

    switch (input.What) {
    case AddressBoxInput::Kind::Backspace:
        Require(!decision.Click && s.ItemIndex == -1, "Backspace never completes", s);
        // With the caret at 0 and nothing selected there is nothing to delete; a selection must
        // still shrink the text.
        Require(s.Text.size() < before.Text.size() || before.Text.isEmpty()
                    || (before.Cursor == 0 && before.SelectionLength == 0),
                "Backspace deletes something unless at the start", s);
        break;
    case AddressBoxInput::Kind::Choose:
        // The keys give entries -1 to 4, so a short list also gets indexes outside it; those, and
        // the entry already selected, must leave the state as it was.
        if (input.Entry >= 0 && input.Entry < entries.size() && input.Entry != before.ItemIndex)
            Require(decision.Click && s.Text == entries[input.Entry], "a choice shows its entry",
                    s);
        else
            Require(!decision.Click && s == before, "a choice of nothing new changes nothing", s);
        break;
    case AddressBoxInput::Kind::Type:
        if (s.ItemIndex >= 0 && !input.Text.isEmpty()) {
            const QString &entry = entries[s.ItemIndex];
            // Typed letters may keep their own case: "HT" completed from "http" can read "HTtp",
            // but from the selection start, 2, the rest "tp" must match exactly.
            Require(s.Text.size() == entry.size()
                        && s.Text.compare(entry, Qt::CaseInsensitive) == 0,
                    "a completed text is its entry but for letter case", s);
            Require(s.Text.mid(s.SelectionStart) == entry.mid(s.SelectionStart),
                    "the completed rest is the entry's own", s);
        }
        if (input.Text.isEmpty() && s.ItemIndex != before.ItemIndex)
            Require(s.Text == before.Text, "Enter never changes the text", s);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzText::FromBytes(data, size);
    const QStringList parts = text.split(QChar(0x1E));
    // At most 16 entries are kept. Splitting empty text still gives one empty entry, so the list
    // is never empty.
    const QStringList entries = parts.value(0).split(u'\n').mid(0, 16);
    AddressBoxState state;
    state.Text = parts.value(1);
    state.Cursor = state.SelectionStart = state.Text.size();
    // An absent part reads as an empty string, so input without a second separator runs no keys.
    const QString keys = parts.value(2);

    for (qsizetype i = 0; i < keys.size(); ++i) {
        const char16_t key = keys[i].unicode();
        AddressBoxInput input;
        // Moves go around the decision and its check; they only set up the state the next key
        // meets.
        if (key >= 0x0E && key <= 0x13) {
            state = Moved(state, key);
            continue;
        }
        if (key == 0x08) {
            input = AddressBoxInput::Backspace();
        } else if (key == 0x0D) {
            input = AddressBoxInput::Nothing();
        } else if (key >= 0x01 && key <= 0x06) {
            input = AddressBoxInput::Choose(int(key) - 2);
        } else if (QChar::isHighSurrogate(key) && i + 1 < keys.size()
                   && keys[i + 1].isLowSurrogate()) {
            // Both halves go in as one input and the low one is skipped; a lone surrogate falls to
            // the last branch and is typed by itself.
            input = AddressBoxInput::Typed(keys.mid(i, 2));
            ++i;
        } else {
            input = AddressBoxInput::Typed(QString(QChar(key)));
        }
        const AddressBoxDecision decision = DecideAddressBox(state, entries, input);
        // Checked before state is overwritten, since the rules compare the decision with the state
        // it started from.
        Check(state, entries, input, decision);
        state = decision.State;
    }
    return 0;
}
