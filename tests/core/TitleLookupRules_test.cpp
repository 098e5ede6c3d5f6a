// Title changes merge into the lookup scheduled for them, or into one more while it waits or
// shows its failure; a failure a title change brings is shown once per address and text; Go always
// shows.
#include "core/TitleLookupRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Origin = TitleLookupRules::Origin;

// One step on one instance, with what the rules answer.
struct Step
{
    // The kind picks the method of the rules that the loop calls. Only TitleChanged, LookupEnded
    // and Fails have an answer to compare with `expected`; for the other two it stays false and is
    // not read.
    enum Kind {
        TitleChanged, // answers: schedule a lookup now
        LookupRuns,
        LookupEnded, // answers: schedule one more
        Starts, // a lookup of `address` begins
        Fails, // answers: show `text`
    } kind;
    bool expected = false;
    const char *address = "";
    const char *text = "";
    Origin origin = Origin::Page;
};

Step changed(bool schedules)
{
    return { Step::TitleChanged, schedules };
}
Step runs()
{
    return { Step::LookupRuns };
}
Step ended(bool again)
{
    return { Step::LookupEnded, again };
}
Step starts(const char *address, Origin origin = Origin::Page)
{
    return { Step::Starts, false, address, "", origin };
}
// Carries no address: the rules judge the text against the address of the latest LookupStarts, so
// each failure in the table comes after a Starts step.
Step fails(const char *text, bool shown, Origin origin = Origin::Page)
{
    return { Step::Fails, shown, "", text, origin };
}

TEST(TitleLookupRules, SequencesOnOneInstance)
{
    const char *forbidden = "HTTP/1.1 403 Forbidden.";
    const char *broken = "HTTP/1.1 500 Internal Server Error.";
    const struct
    {
        const char *name;
        // Steps run in order and build on each other. In "changes while it runs merge into one
        // more", three changes during the run answer false, LookupEnded then answers true once for
        // all three, and the next change answers false because that extra lookup is already
        // waiting.
        std::vector<Step> steps;
    } cases[] = {
        { "changes apart each get a lookup",
          { changed(true), runs(), ended(false), changed(true), runs(), ended(false) } },
        { "changes before the scheduled one runs merge into it",
          { changed(true), changed(false), changed(false), runs(), ended(false), changed(true) } },
        { "changes while it runs merge into one more",
          { changed(true), runs(), changed(false), changed(false), changed(false), ended(true),
            changed(false), runs(), ended(false), changed(true) } },
        { "a change while the one more runs gives one more again",
          { changed(true), runs(), changed(false), ended(true), runs(), changed(false), ended(true),
            runs(), ended(false) } },
        { "the same failure for the same address is shown once",
          { starts("a"), fails(forbidden, true), starts("a"), fails(forbidden, false), starts("a"),
            fails(forbidden, false) } },
        { "another text for the address is shown, once",
          { starts("a"), fails(forbidden, true), starts("a"), fails(broken, true), starts("a"),
            fails(forbidden, false), starts("a"), fails(broken, false) } },
        { "a success between keeps the address's failures known",
          { starts("a"), fails(forbidden, true), starts("a"), starts("a"),
            fails(forbidden, false) } },
        { "another address shows its failure",
          { starts("a"), fails(forbidden, true), starts("b"), fails(forbidden, true) } },
        { "back to the address after another shows it again",
          { starts("a"), fails(forbidden, true), starts("b"), starts("a"),
            fails(forbidden, true) } },
        { "Go always shows its failure",
          { starts("a", Origin::User), fails(forbidden, true, Origin::User),
            starts("a", Origin::User), fails(forbidden, true, Origin::User) } },
        { "a failure Go showed is not shown again for a title change",
          { starts("a", Origin::User), fails(forbidden, true, Origin::User), starts("a"),
            fails(forbidden, false) } },
        { "Go shows a failure title changes no longer show",
          { starts("a"), fails(forbidden, true), starts("a"), fails(forbidden, false),
            starts("a", Origin::User), fails(forbidden, true, Origin::User) } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new instance for each case, so that neither a waiting lookup nor a failure already
        // shown carries over into the next one.
        TitleLookupRules rules;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step &s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            switch (s.kind) {
            case Step::TitleChanged:
                EXPECT_EQ(rules.TitleChanged(), s.expected);
                break;
            case Step::LookupRuns:
                rules.LookupRuns();
                break;
            case Step::LookupEnded:
                // True leaves one more lookup scheduled, so the caller must run it; false leaves
                // nothing waiting, and the next title change schedules again.
                EXPECT_EQ(rules.LookupEnded(), s.expected);
                break;
            case Step::Starts:
                // Starting the same address again keeps its shown failures known, while another
                // address drops them: after a, b, a the 403 text is shown a second time.
                rules.LookupStarts(QString::fromUtf8(s.address));
                break;
            case Step::Fails:
                // The origin decides here. A User failure is shown even when its text is known,
                // and it is remembered too, so a Page failure with the same text and address then
                // answers false.
                EXPECT_EQ(rules.ShowFailure(s.origin, QString::fromUtf8(s.text)), s.expected);
                break;
            }
        }
    }
}

} // namespace
