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

} // namespace
