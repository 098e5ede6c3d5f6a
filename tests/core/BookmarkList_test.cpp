// The bookmark and delete commands on the list, the box text and the selection.
#include "core/BookmarkList.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Runs the Bookmark and Delete commands of BookmarkList and checks the list, the box text, the
// selection and the returned Outcome. For each row the test sets the three fields directly, calls
// one command and compares everything afterwards. Bookmark puts a new text on top, or moves an
// entry that differs at most in letter case there and takes over its stored spelling; Delete
// removes the selected entry and leaves the text alone. A last test runs both commands on one
// list, since the second depends on what the first left behind.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// The test compares with Add alone, so a further value would run Delete unless the choice there is
// extended.
enum Command { Add, Del };

// Filled by position: the name and command, the state before, the state after, then the parts of
// the Outcome.
struct Case
{
    const char *name;
    Command command;
    // Before.
    QStringList items;
    // Matched as a whole string with its blanks: " abc" is a different entry from "abc", and
    // blanks alone can be bookmarked. Only an empty text does nothing.
    QString text;
    // -1 means nothing is selected. It may also be stale: 2 in a list of two entries must make
    // Delete change nothing.
    int itemIndex;
    // After.
    QStringList expectedItems;
    // Differs from text only where an entry is found in another spelling: "abc" typed against a
    // stored "ABC" leaves "ABC" in the box.
    QString expectedText;
    // The selection follows its entry, not its position. With b selected at 1 in a, b, c, moving c
    // to the top makes it 2; with c itself selected, 2 becomes 0. A successful Delete leaves -1.
    int expectedItemIndex;
    BookmarkList::Change expectedChange;
    // For a move this is the place the entry came from, so 2 for the last of three, and 0 if it
    // was on top already. An insertion gives 0, a removal the old place, no change -1.
    int expectedIndex;
    // True for each move, even if the box already held the very same text; false for the other
    // outcomes.
    bool expectedTextSet;
    const char *expectedNotice; // nullptr: no notice
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkCommand : public testing::TestWithParam<Case>
{
};

TEST_P(BookmarkCommand, ChangesListTextSelectionAndNotice)
{
    const Case &c = GetParam();
    BookmarkList list;
    // Writing the fields directly allows starting states the commands would not produce, such as
    // case twins read from a file.
    list.Items = c.items;
    list.Text = c.text;
    list.ItemIndex = c.itemIndex;

    const BookmarkList::Outcome outcome = c.command == Add ? list.Bookmark() : list.Delete();

    EXPECT_EQ(list.Items, c.expectedItems);
    EXPECT_EQ(list.Text, c.expectedText);
    EXPECT_EQ(list.ItemIndex, c.expectedItemIndex);
    EXPECT_EQ(outcome.What, c.expectedChange);
    EXPECT_EQ(outcome.Index, c.expectedIndex);
    EXPECT_EQ(outcome.TextSet, c.expectedTextSet);
    if (c.expectedNotice) {
        // ASSERT and not EXPECT: the next lines dereference the optional, which must not happen
        // when it is empty.
        ASSERT_TRUE(outcome.Notice.has_value());
        // Insertion and removal share this title; only the text below it differs.
        EXPECT_EQ(outcome.Notice->Title, QStringLiteral("Succes"));
        EXPECT_EQ(outcome.Notice->Text, QString::fromUtf8(c.expectedNotice));
    } else {
        EXPECT_FALSE(outcome.Notice.has_value());
    }
}

using C = BookmarkList::Change;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkCommand, testing::Values(
    Case{"EmptyTextChangesNothing", Add,
         {"a", "b"}, "", 1,
         {"a", "b"}, "", 1, C::NoChange, -1, false, nullptr},
    Case{"BlanksAloneAreBookmarkedUnchanged", Add,
         {"a"}, "  ", -1,
         {"  ", "a"}, "  ", -1, C::Inserted, 0, false, "登録しました"},
    Case{"NewTextGoesOnTopWithNotice", Add,
         {"a", "b"}, "http://x/", -1,
         {"http://x/", "a", "b"}, "http://x/", -1, C::Inserted, 0, false, "登録しました"},
    Case{"IntoEmptyList", Add,
         {}, "x", -1,
         {"x"}, "x", -1, C::Inserted, 0, false, "登録しました"},
    Case{"InsertKeepsSelectedEntrySelected", Add,
         {"a", "b"}, "c", 1,
         {"c", "a", "b"}, "c", 2, C::Inserted, 0, false, "登録しました"},
    Case{"OtherCaseMovesStoredEntryToTopWithoutNotice", Add,
         {"a", "b", "Http://X/"}, "http://x/", -1,
         {"Http://X/", "a", "b"}, "Http://X/", -1, C::MovedToTop, 2, true, nullptr},
    Case{"TopEntryStaysButBoxTakesStoredText", Add,
         {"ABC", "b"}, "abc", -1,
         {"ABC", "b"}, "ABC", -1, C::MovedToTop, 0, true, nullptr},
    Case{"ExactTopEntryChangesNothingVisible", Add,
         {"abc", "b"}, "abc", 0,
         {"abc", "b"}, "abc", 0, C::MovedToTop, 0, true, nullptr},
    Case{"LeadingOrTrailingBlankMakesADifferentEntry", Add,
         {"abc"}, " abc", -1,
         {" abc", "abc"}, " abc", -1, C::Inserted, 0, false, "登録しました"},
    Case{"WholeStringOnlyNotPrefix", Add,
         {"abcd"}, "abc", -1,
         {"abc", "abcd"}, "abc", -1, C::Inserted, 0, false, "登録しました"},
    Case{"CaseTwinsFromFileStayTopmostFound", Add,
         {"x", "Dup", "DUP", "dup"}, "dUp", -1,
         {"Dup", "x", "DUP", "dup"}, "Dup", -1, C::MovedToTop, 1, true, nullptr},
    Case{"NonAsciiCaseIgnored", Add,
         {"a", "ÄRGER", "ΣΟΦΊΑ"}, "σοφία", -1,
         {"ΣΟΦΊΑ", "a", "ÄRGER"}, "ΣΟΦΊΑ", -1, C::MovedToTop, 2, true, nullptr},
    Case{"MovedSelectedEntryStaysSelected", Add,
         {"a", "b", "c"}, "C", 2,
         {"c", "a", "b"}, "c", 0, C::MovedToTop, 2, true, nullptr},
    Case{"SelectionAboveMovedEntryFollowsItsEntry", Add,
         {"a", "b", "c"}, "c", 1,
         {"c", "a", "b"}, "c", 2, C::MovedToTop, 2, true, nullptr},
    Case{"SelectionBelowMovedEntryStays", Add,
         {"a", "b", "c"}, "b", 2,
         {"b", "a", "c"}, "b", 2, C::MovedToTop, 1, true, nullptr},
    Case{"DeleteWithEmptyListChangesNothing", Del,
         {}, "a", 0,
         {}, "a", 0, C::NoChange, -1, false, nullptr},
    Case{"DeleteWithoutSelectionChangesNothing", Del,
         {"a", "b"}, "a", -1,
         {"a", "b"}, "a", -1, C::NoChange, -1, false, nullptr},
    Case{"DeleteWithStaleSelectionChangesNothing", Del,
         {"a", "b"}, "a", 2,
         {"a", "b"}, "a", 2, C::NoChange, -1, false, nullptr},
    Case{"DeleteRemovesOnlySelectedEntryAndKeepsText", Del,
         {"a", "b", "c"}, "b", 1,
         {"a", "c"}, "b", -1, C::Removed, 1, false, "削除しました"},
    Case{"DeleteLastRemainingEntry", Del,
         {"a"}, "typed", 0,
         {}, "typed", -1, C::Removed, 0, false, "削除しました"}
), [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });
// clang-format on

TEST(BookmarkList, DeletedEntryComesBackOnTopWhenBookmarkedAgain)
{
    BookmarkList list;
    list.Items = { "a", "b", "c" };
    list.Text = "b";
    list.ItemIndex = 1;
    // The rest makes sense only once "b" is gone, so the test stops here otherwise. The box still
    // holds "b" afterwards.
    ASSERT_EQ(list.Delete().What, BookmarkList::Removed);

    const BookmarkList::Outcome outcome = list.Bookmark();

    // Inserted and not MovedToTop shows that no trace of the deleted entry was found in the list.
    EXPECT_EQ(outcome.What, BookmarkList::Inserted);
    EXPECT_TRUE(outcome.Notice.has_value());
    EXPECT_EQ(list.Items, QStringList({ "b", "a", "c" }));
}

} // namespace
