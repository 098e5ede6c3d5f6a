// What a save at exit writes, from the file as this run read it and as it is at exit: nothing
// when nothing changed or the file already holds the result, this run's list over a file that
// is as it was read, and the merge over one another copy saved meanwhile.
#include "core/BookmarkSync.h"

#include "support/BookmarkTestBytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

using Snapshot = BookmarkSync::Snapshot;

QByteArray Utf8(const QStringList &entries)
{
    return BookmarkText::Encode(entries, BookmarkEncoding::Utf8, Latin1Locale);
}

struct PlanCase
{
    const char *name;
    std::optional<QStringList> atStart; // none: no file at start
    std::optional<Snapshot> atExit; // none: the file cannot be read at exit
    QStringList ours;
    QStringList touched;
    std::optional<QStringList> written; // none: nothing is written
};
void PrintTo(const PlanCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkSyncPlan : public testing::TestWithParam<PlanCase>
{
};

TEST_P(BookmarkSyncPlan, WritesWhatNeitherCopyLoses)
{
    const PlanCase &c = GetParam();
    BookmarkSync sync(Latin1Locale);
    const std::optional<QByteArray> bytes
        = c.atStart ? std::optional(Utf8(*c.atStart)) : std::nullopt;
    sync.Read(bytes, bytes ? Snapshot { true, *bytes } : Snapshot {});

    std::optional<BookmarkSync::Write> plan;
    if (sync.Changed(c.ours))
        plan = sync.Plan(c.ours, c.touched, c.atExit);

    ASSERT_EQ(plan.has_value(), c.written.has_value());
    if (!plan)
        return;
    EXPECT_EQ(plan->Entries, *c.written);
    // The encoding of the file found, at start or else at exit, is kept (here UTF-8 with its
    // mark); without any, the system's.
    const bool found = c.atStart || (c.atExit && c.atExit->Exists);
    const BookmarkEncoding encoding = found ? BookmarkEncoding::Utf8 : BookmarkEncoding::Ansi;
    EXPECT_EQ(plan->Bytes, BookmarkText::Encode(*c.written, encoding, Latin1Locale));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkSyncPlan, testing::Values(
    PlanCase{"UnchangedListWritesNothing", QStringList{"x"}, Snapshot{true, Utf8({"b", "x"})},
             {"x"}, {}, std::nullopt},
    PlanCase{"FileAsReadGetsOurList", QStringList{"x"}, Snapshot{true, Utf8({"x"})},
             {"a", "x"}, {"a"}, QStringList{"a", "x"}},
    PlanCase{"FileSavedMeanwhileIsMerged", QStringList{"x"}, Snapshot{true, Utf8({"b", "x"})},
             {"a", "x"}, {"a"}, QStringList{"a", "x", "b"}},
    PlanCase{"FileRemovedMeanwhileLosesWhatWeDidNotTouch", QStringList{"x", "y"}, Snapshot{},
             {"a", "x", "y"}, {"a"}, QStringList{"a"}},
    PlanCase{"FileAlreadyHoldsTheMerge", QStringList{"x", "y"}, Snapshot{true, Utf8({"x"})},
             {"x"}, {}, std::nullopt},
    PlanCase{"UnreadableAtExitGetsOurList", QStringList{"x"}, std::nullopt,
             {"a", "x"}, {"a"}, QStringList{"a", "x"}},
    PlanCase{"NoFileAtStartAndOneAtExitGetsOurList", std::nullopt, Snapshot{true, Utf8({"b"})},
             {"a"}, {"a"}, QStringList{"a", "b"}},
    PlanCase{"NoFileAndAnEmptyListWritesNothing", std::nullopt, Snapshot{},
             {}, {}, std::nullopt}
), [](const testing::TestParamInfo<PlanCase> &info) { return std::string(info.param.name); });
// clang-format on

// A save that found another copy's file where it expected its own or the one it planned
// against: that file's entries are added to what it wrote, none of its own leave.
struct RebaseCase
{
    const char *name;
    QStringList written;
    std::optional<Snapshot> found; // none: it cannot be read
    std::optional<QStringList> next; // none: nothing more to write
};
void PrintTo(const RebaseCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkSyncRebase : public testing::TestWithParam<RebaseCase>
{
};

TEST_P(BookmarkSyncRebase, AddsWhatTheOtherCopyWrote)
{
    const RebaseCase &c = GetParam();
    BookmarkSync sync(Latin1Locale);
    const QByteArray read = Utf8({ "x", "y" });
    sync.Read(read, Snapshot { true, read });
    const BookmarkSync::Write written { c.written, Utf8(c.written) };
    const std::optional<BookmarkSync::Write> next
        = sync.Rebase(written, Snapshot { true, read }, c.found, { "a" });
    ASSERT_EQ(next.has_value(), c.next.has_value());
    if (next) {
        EXPECT_EQ(next->Entries, *c.next);
        EXPECT_EQ(next->Bytes, Utf8(*c.next));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkSyncRebase, testing::Values(
    RebaseCase{"TheirNewEntriesFollowOurs", {"a", "x", "y"}, Snapshot{true, Utf8({"b", "x", "y"})},
               QStringList{"a", "x", "y", "b"}},
    // Their file may be a save from before ours was merged: what it lacks was not deleted.
    RebaseCase{"WhatTheirsLacksStays", {"a", "x", "y"}, Snapshot{true, Utf8({"b"})},
               QStringList{"a", "x", "y", "b"}},
    RebaseCase{"NoFileTakesNothingAway", {"a", "x"}, Snapshot{}, std::nullopt},
    RebaseCase{"EqualButForLetterCaseIsNotAdded", {"a", "x"}, Snapshot{true, Utf8({"A", "X"})},
               std::nullopt},
    RebaseCase{"UnreadableGivesNothingToAdd", {"a", "x"}, std::nullopt, std::nullopt},
    RebaseCase{"TheFileExpectedNeedsNothing", {"a", "x"}, Snapshot{true, Utf8({"x", "y"})},
               std::nullopt}
), [](const testing::TestParamInfo<RebaseCase> &info) { return std::string(info.param.name); });
// clang-format on

} // namespace
