// Completion, Backspace, Enter and list choices of the address box, as a table of key presses.
#include "core/AddressBoxDecision.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The item indexes 0 to 3 in the cases below count into this list, so its order matters. Entries 0
// and 1 share their first 16 characters apart from case, which shows which of two fitting entries
// wins.
const QStringList Bookmarks = { u"https://example.com/"_s, u"https://Example.org/"_s,
                                u"news.example"_s, u"\u6771\u4EAC \u5929\u6C17"_s };

// Without a selection, the selection start equals the caret and the length is 0. Show prints the
// start too, so an expected state must carry it. An item index of -1 means that no entry is
// selected.
AddressBoxState At(const QString &text, qsizetype cursor, int itemIndex = -1)
{
    return { text, cursor, cursor, 0, itemIndex };
}

AddressBoxState AtEnd(const QString &text, int itemIndex = -1)
{
    return At(text, text.size(), itemIndex);
}

// The caret stands at the end of the selection: start 1 and length 19 put it at 20.
AddressBoxState Selecting(const QString &text, qsizetype start, qsizetype length,
                          int itemIndex = -1)
{
    return { text, start + length, start, length, itemIndex };
}

struct DecisionCase
{
    const char *name;
    AddressBoxState before;
    AddressBoxInput input;
    AddressBoxState after;
    // In every row this is true exactly when the input selects an entry other than the one
    // selected before; falling back to -1 is no click.
    bool click;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name for the parameter of
// a failed test.
void PrintTo(const DecisionCase &c, std::ostream *os)
{
    *os << c.name;
}

// Puts all five fields into one string, so a single comparison covers them and a failure shows
// both states whole.
std::string Show(const AddressBoxState &s)
{
    return QStringLiteral("\"%1\" cursor %2 selection %3+%4 entry %5")
        .arg(s.Text)
        .arg(s.Cursor)
        .arg(s.SelectionStart)
        .arg(s.SelectionLength)
        .arg(s.ItemIndex)
        .toStdString();
}

class AddressBoxTable : public testing::TestWithParam<DecisionCase>
{
};

TEST_P(AddressBoxTable, Decides)
{
    const DecisionCase &c = GetParam();
    const AddressBoxDecision decision = DecideAddressBox(c.before, Bookmarks, c.input);
    EXPECT_EQ(Show(decision.State), Show(c.after));
    EXPECT_EQ(decision.Click, c.click);
}

using In = AddressBoxInput;

INSTANTIATE_TEST_SUITE_P(
    Completion, AddressBoxTable,
    testing::Values(
        DecisionCase { "FirstLetterCompletesToFirstEntryInListOrder", AtEnd(u""_s),
                       In::Typed(u"h"_s), Selecting(u"https://example.com/"_s, 1, 19, 0), true },
        DecisionCase { "NextLetterOnSameEntryRaisesNoClick",
                       Selecting(u"https://example.com/"_s, 1, 19, 0), In::Typed(u"t"_s),
                       Selecting(u"https://example.com/"_s, 2, 18, 0), false },
        DecisionCase { "CaseIgnoredTypedCaseKept", AtEnd(u"HTTPS://EXAMPLE."_s), In::Typed(u"O"_s),
                       Selecting(u"HTTPS://EXAMPLE.Org/"_s, 17, 3, 1), true },
        DecisionCase { "LaterEntryWhenFirstNoLongerFits",
                       Selecting(u"https://example.com/"_s, 16, 4, 0), In::Typed(u"o"_s),
                       Selecting(u"https://example.org/"_s, 17, 3, 1), true },
        DecisionCase { "TypedTextCompletesWholeEntry", AtEnd(u"news.exampl"_s), In::Typed(u"e"_s),
                       Selecting(u"news.example"_s, 12, 0, 2), true },
        DecisionCase { "JapaneseEntry", AtEnd(u"\u6771"_s), In::Typed(u"\u4EAC"_s),
                       Selecting(u"\u6771\u4EAC \u5929\u6C17"_s, 2, 3, 3), true },
        DecisionCase { "NewTextIncludesTextAfterCaret", At(u"nws.example"_s, 1), In::Typed(u"e"_s),
                       Selecting(u"news.example"_s, 12, 0, 2), true },
        DecisionCase { "TypedCharacterReplacesSelection", Selecting(u"news.xyz"_s, 5, 3),
                       In::Typed(u"e"_s), Selecting(u"news.example"_s, 6, 6, 2), true },
        DecisionCase { "NoHitInsertsAndClearsSelectedEntry",
                       Selecting(u"https://example.com/"_s, 2, 18, 0), In::Typed(u"x"_s),
                       AtEnd(u"htx"_s), false },
        DecisionCase { "NoHitInsertsAtCaret", At(u"ac"_s, 1), In::Typed(u"b"_s), At(u"abc"_s, 2),
                       false },
        DecisionCase { "NoHitAtEndAppends", AtEnd(u"weathe"_s), In::Typed(u"r"_s),
                       AtEnd(u"weather"_s), false },
        DecisionCase { "SurrogatePairTypedAsOneCharacter", At(u"ab"_s, 1),
                       In::Typed(u"\U0001F600"_s), At(u"a\U0001F600b"_s, 3), false }));

// Enter looks up an entry only when the caret is at the end and nothing is selected. Unlike
// typing, it leaves the text alone: "NEWS" selects entry 2 but is not completed. Empty text begins
// any entry, so entry 0 is the hit.
INSTANTIATE_TEST_SUITE_P(
    Enter, AddressBoxTable,
    testing::Values(DecisionCase { "SelectsEntryTextStaysAndClicks", AtEnd(u"NEWS"_s),
                                   In::Nothing(), AtEnd(u"NEWS"_s, 2), true },
                    DecisionCase { "WholeEntryTextClicks", AtEnd(u"news.example"_s), In::Nothing(),
                                   AtEnd(u"news.example"_s, 2), true },
                    DecisionCase { "AlreadySelectedEntryDoesNothing", AtEnd(u"news.example"_s, 2),
                                   In::Nothing(), AtEnd(u"news.example"_s, 2), false },
                    DecisionCase { "NoEntryDoesNothing", AtEnd(u"weather"_s), In::Nothing(),
                                   AtEnd(u"weather"_s), false },
                    DecisionCase { "CaretInsideTextDoesNothing", At(u"news"_s, 2), In::Nothing(),
                                   At(u"news"_s, 2), false },
                    DecisionCase { "SelectionDoesNothing", Selecting(u"news.example"_s, 4, 8),
                                   In::Nothing(), Selecting(u"news.example"_s, 4, 8), false },
                    DecisionCase { "EmptyTextBeginsTheFirstEntry", AtEnd(u""_s), In::Nothing(),
                                   AtEnd(u""_s, 0), true }));

// The "ht" left in the first row still begins entry 0, yet nothing is completed; otherwise the
// deleted text would come straight back. The selected entry is dropped even at the start of the
// text, where there is nothing to delete.
INSTANTIATE_TEST_SUITE_P(
    Backspace, AddressBoxTable,
    testing::Values(DecisionCase { "DeletesSelectionNeverCompletes",
                                   Selecting(u"https://example.com/"_s, 2, 18, 0), In::Backspace(),
                                   AtEnd(u"ht"_s), false },
                    DecisionCase { "DeletesCharacterBeforeCaret", At(u"news"_s, 2), In::Backspace(),
                                   At(u"nws"_s, 1), false },
                    DecisionCase { "LeavesNoEntrySelected", AtEnd(u"news.example"_s, 2),
                                   In::Backspace(), AtEnd(u"news.exampl"_s), false },
                    DecisionCase { "AtStartDeletesNothing", At(u"news"_s, 0, 2), In::Backspace(),
                                   At(u"news"_s, 0), false },
                    DecisionCase { "DeletesWholeSurrogatePair", AtEnd(u"a\U0001F600"_s),
                                   In::Backspace(), AtEnd(u"a"_s), false },
                    DecisionCase { "EmptyTextStaysEmpty", AtEnd(u""_s), In::Backspace(),
                                   AtEnd(u""_s), false }));

// A choice replaces the whole text and puts the caret at its end, but only if the entry changes:
// choosing entry 2 again keeps the edited text and its caret. Index 4 is the first one past the
// list and leaves even the selected entry as it was.
INSTANTIATE_TEST_SUITE_P(
    Choose, AddressBoxTable,
    testing::Values(DecisionCase { "OtherEntryReplacesTextAndClicks", Selecting(u"typed"_s, 1, 2),
                                   In::Choose(1), AtEnd(u"https://Example.org/"_s, 1), true },
                    DecisionCase { "FromSelectedEntryToNext", AtEnd(u"https://example.com/"_s, 0),
                                   In::Choose(1), AtEnd(u"https://Example.org/"_s, 1), true },
                    DecisionCase { "SelectedEntryChangesNothing", At(u"edited"_s, 3, 2),
                                   In::Choose(2), At(u"edited"_s, 3, 2), false },
                    DecisionCase { "OutsideListChangesNothing", AtEnd(u"x"_s, 0), In::Choose(4),
                                   AtEnd(u"x"_s, 0), false }));

TEST(DecideAddressBox, EmptyListNeverCompletesNorClicks)
{
    // With bookmarks, Enter on empty text would select entry 0; here the index must stay -1.
    // Choose(0) is already outside the list.
    for (const AddressBoxInput &input : { In::Typed(u"h"_s), In::Nothing(), In::Choose(0) }) {
        const AddressBoxDecision decision = DecideAddressBox(AtEnd(u""_s), {}, input);
        EXPECT_FALSE(decision.Click);
        EXPECT_EQ(decision.State.ItemIndex, -1);
    }
}

TEST(DecideAddressBox, StalePositionsStayInsideText)
{
    // Caret 9 and selection 7+5 lie beyond a text of two units. They are pulled back to its end,
    // so "c" lands at 2 and the caret at 3. No bookmark begins with "abc", so completion does not
    // blur the result.
    const AddressBoxDecision decision
        = DecideAddressBox({ u"ab"_s, 9, 7, 5, -1 }, Bookmarks, In::Typed(u"c"_s));
    EXPECT_EQ(Show(decision.State), Show(AtEnd(u"abc"_s)));
}

TEST(AddressBoxOwnership, ViewAddressWaitsOnlyForTextTheUserIsEditingInTheBox)
{
    using Event = AddressBoxOwnership::Event;
    // In these cases the last event decides: the address has to wait only if that event is
    // UserEdited and the box has the focus. Events are listed in the order they happen.
    const struct
    {
        const char *name;
        std::vector<Event> events;
        bool hasFocus;
        bool replaces;
    } cases[] = {
        { "untouched box", {}, true, true },
        { "user typing in the box", { Event::UserEdited }, true, false },
        { "typed text in a box without focus", { Event::UserEdited }, false, true },
        { "user left the box", { Event::UserEdited, Event::LeftBox }, true, true },
        { "text went to Go", { Event::UserEdited, Event::GoRun }, true, true },
        { "program set the text", { Event::UserEdited, Event::ProgramSet }, true, true },
        { "typing again after Go", { Event::GoRun, Event::UserEdited }, true, false },
        { "typing again after leaving", { Event::LeftBox, Event::UserEdited }, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that no event carries over from the case before.
        AddressBoxOwnership ownership;
        for (const Event event : c.events)
            ownership.Note(event);
        EXPECT_EQ(ownership.ViewAddressReplacesText(c.hasFocus), c.replaces);
    }
}

} // namespace
