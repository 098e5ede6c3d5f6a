// Joining this run's bookmark list with what another copy of the program saved meanwhile.
#include "core/BookmarkMerge.h"

#include <gtest/gtest.h>

#include <ostream>

// Checks how MergeBookmarks joins three lists: the one read at start, the one now in the file and
// this run's own. The result keeps this run's order, drops entries the other copy removed unless
// this run touched them, and appends the other copy's additions in the file's order.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The four input lists have the same type and are filled by position, so a swapped pair compiles
// and shows only as a wrong result.
struct MergeCase
{
    const char *name;
    // The point of comparison: an entry here but not in theirs was removed by them, one in theirs
    // but not here was added. Copies are counted: d, d against a single d means one d was removed.
    QStringList base; // read at start
    QStringList theirs; // in the file at exit
    QStringList ours; // this run's list at exit
    // Shields an entry from their removal. With b listed here it stays although the file lost it;
    // with only o listed, b goes.
    QStringList touched; // added or moved to the top by this run
    // Base a, b with theirs t, a, b and ours o, a, b gives o, a, b, t.
    QStringList expected;
};
void PrintTo(const MergeCase &c, std::ostream *os)
{
    *os << c.name;
}

class MergeBookmarksTable : public testing::TestWithParam<MergeCase>
{
};

TEST_P(MergeBookmarksTable, KeepsBothRunsChanges)
{
    const MergeCase &c = GetParam();
    // Same order of arguments as the fields of MergeCase.
    EXPECT_EQ(MergeBookmarks(c.base, c.theirs, c.ours, c.touched), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, MergeBookmarksTable, testing::Values(
    MergeCase{"FileUnchangedGivesOurs",
              {"a", "b"}, {"a", "b"}, {"o", "b"}, {"o"}, {"o", "b"}},
    MergeCase{"TheirAdditionFollowsOurs",
              {"a", "b"}, {"t", "a", "b"}, {"o", "a", "b"}, {"o"}, {"o", "a", "b", "t"}},
    MergeCase{"SeveralAdditionsKeepTheFilesOrder",
              {"a"}, {"t2", "t1", "a"}, {"a", "o"}, {"o"}, {"a", "o", "t2", "t1"}},
    MergeCase{"TheirRemovalOfAnEntryWeLeftAloneStands",
              {"a", "b", "c"}, {"a", "c"}, {"o", "a", "b", "c"}, {"o"}, {"o", "a", "c"}},
    MergeCase{"OurRemovalStandsThoughTheyKeptIt",
              {"a", "b"}, {"t", "a", "b"}, {"a"}, {}, {"a", "t"}},
    MergeCase{"AnEntryWeMovedSurvivesTheirRemoval",
              {"a", "b", "c"}, {"a", "c"}, {"b", "a", "c"}, {"b"}, {"b", "a", "c"}},
    MergeCase{"AnEntryWeAddedBackSurvivesTheirRemoval",
              {"a", "b"}, {"a"}, {"b", "a"}, {"b"}, {"b", "a"}},
    MergeCase{"BothAddedTheSameEntry",
              {"a"}, {"x", "a"}, {"x", "a"}, {"x"}, {"x", "a"}},
    MergeCase{"TheirsDifferingOnlyInCaseIsNotAdded",
              {"a"}, {"HTTP://Example.com/", "a"}, {"http://example.com/", "a"},
              {"http://example.com/"}, {"http://example.com/", "a"}},
    MergeCase{"CaseFoldingBeyondAscii",
              {"a"}, {"ÄRGER", "a"}, {"ärger", "a"}, {"ärger"}, {"ärger", "a"}},
    MergeCase{"TheirMoveDoesNotReorderOurs",
              {"a", "b"}, {"b", "a"}, {"o", "a", "b"}, {"o"}, {"o", "a", "b"}},
    MergeCase{"DuplicatesFromTheFileCountOneByOne",
              {"d", "d", "a"}, {"d", "a"}, {"o", "d", "d", "a"}, {"o"}, {"o", "d", "a"}},
    MergeCase{"EntriesDifferingInCaseFromTheFileAreDistinct",
              {"A", "a"}, {"A"}, {"o", "A", "a"}, {"o"}, {"o", "A"}},
    MergeCase{"FileCreatedElsewhereAfterOurStart",
              {}, {"t1", "t2"}, {"o"}, {"o"}, {"o", "t1", "t2"}},
    MergeCase{"FileEmptiedElsewhere",
              {"a", "b"}, {}, {"o", "a", "b"}, {"o"}, {"o"}},
    MergeCase{"BothRemovedTheSameEntry",
              {"a", "b"}, {"a"}, {"a"}, {}, {"a"}},
    MergeCase{"EmptyEntryTheyAddedIsKept",
              {"a"}, {"", "a"}, {"o", "a"}, {"o"}, {"o", "a", ""}}
), [](const testing::TestParamInfo<MergeCase> &info) { return std::string(info.param.name); });
// clang-format on

} // namespace
