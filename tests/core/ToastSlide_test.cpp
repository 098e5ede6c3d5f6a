// The toast's slide machine fed with notices, slide ticks and wait ticks, and the box's
// horizontal position rule.
#include "core/ToastLayout.h"
#include "core/ToastSlide.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The three events that drive the machine. The tables and recorded runs hold them as data, and
// Apply turns each into the matching call.
enum class Input { Toast, SlideTick, WaitTick };

const char *Name(Input input)
{
    switch (input) {
    case Input::Toast:
        return "Toast";
    case Input::SlideTick:
        return "SlideTick";
    case Input::WaitTick:
        return "WaitTick";
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers that
    // check switches can point out an enumerator added later.
    return "?";
}

const char *Name(ToastPhase phase)
{
    switch (phase) {
    case ToastPhase::Hidden:
        return "Hidden";
    case ToastPhase::SlidingIn:
        return "SlidingIn";
    case ToastPhase::Shown:
        return "Shown";
    case ToastPhase::SlidingOut:
        return "SlidingOut";
    case ToastPhase::Other:
        return "Other";
    }
    return "?";
}

// The state passed in stays as it is and the next one is returned, so a caller has to keep the
// result or the step is lost.
ToastSlide Apply(const ToastSlide &s, Input input)
{
    switch (input) {
    case Input::Toast:
        return s.Toast();
    case Input::SlideTick:
        return s.SlideTick();
    case Input::WaitTick:
        return s.WaitTick();
    }
    return s;
}

// Leaves MaxTop and MinTop at their defaults, so the tops in the tables are to be read against 7
// at rest and -52 out of sight.
ToastSlide Make(int tag, int top, bool slide, bool wait)
{
    ToastSlide s;
    s.Tag = tag;
    s.Top = top;
    s.SlideTimer = slide;
    s.WaitTimer = wait;
    return s;
}

struct Transition
{
    const char *what;
    ToastSlide from;
    Input input;
    ToastSlide to;
};

} // namespace

// Found by lookup from the assertions, so it stands beside ToastSlide in the global namespace.
std::ostream &operator<<(std::ostream &os, const ToastSlide &s)
{
    // Prints the stored values beside the phase worked out from them, so a failed comparison shows
    // which of them differs even when both phases are the same.
    return os << "{tag " << s.Tag << ", top " << s.Top << ", slide " << s.SlideTimer << ", wait "
              << s.WaitTimer << ", " << Name(s.Phase()) << "}";
}

TEST(ToastSlide, StartsHiddenAtMinTop)
{
    const ToastSlide s;
    EXPECT_EQ(s.MaxTop, 7);
    EXPECT_EQ(s.MinTop, -52);
    EXPECT_EQ(s.Phase(), ToastPhase::Hidden);
    EXPECT_EQ(s, Make(0, -52, false, false));
}

TEST(ToastSlide, PhaseFollowsFlagTopAndTimers)
{
    // No single value settles the phase. With tag 1 and top 7, the wait timer alone means Shown,
    // both timers mean SlidingOut and no timer means Other.
    const struct
    {
        ToastSlide s;
        ToastPhase phase;
    } cases[] = {
        { Make(0, -52, false, false), ToastPhase::Hidden },
        { Make(0, -52, true, false), ToastPhase::SlidingIn },
        { Make(0, 0, true, false), ToastPhase::SlidingIn },
        { Make(0, 6, true, false), ToastPhase::SlidingIn },
        { Make(1, 7, false, true), ToastPhase::Shown },
        { Make(1, 7, true, true), ToastPhase::SlidingOut },
        { Make(1, -51, true, true), ToastPhase::SlidingOut },
        // Combinations the machine never produces.
        { Make(0, 7, false, false), ToastPhase::Other },
        { Make(1, 7, false, false), ToastPhase::Other },
        { Make(0, 3, false, false), ToastPhase::Other },
        { Make(2, 7, false, true), ToastPhase::Other },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.s.Phase(), c.phase) << c.s;
}

TEST(ToastSlide, EveryTransitionOfTheTable)
{
    // Compares whole states, so a wrong flag, top or timer fails even where the phase would still
    // be right. From top 6 one slide tick reaches 7, and in that same step the slide timer stops,
    // the wait timer starts and the tag becomes 1.
    const Transition table[] = {
        { "a notice starts the slide in", Make(0, -52, false, false), Input::Toast,
          Make(0, -52, true, false) },
        { "a slide tick moves one pixel down", Make(0, -52, true, false), Input::SlideTick,
          Make(0, -51, true, false) },
        { "a slide tick in the middle moves down", Make(0, 0, true, false), Input::SlideTick,
          Make(0, 1, true, false) },
        { "arriving at rest stops the slide, starts the wait, turns the flag",
          Make(0, 6, true, false), Input::SlideTick, Make(1, 7, false, true) },
        { "a notice while sliding in leaves the slide as it is", Make(0, -20, true, false),
          Input::Toast, Make(0, -20, true, false) },
        { "the end of the rest starts the slide out", Make(1, 7, false, true), Input::WaitTick,
          Make(1, 7, true, true) },
        { "a notice at rest cuts the rest short", Make(1, 7, false, true), Input::Toast,
          Make(1, 7, true, true) },
        { "a slide tick moves one pixel up", Make(1, 7, true, true), Input::SlideTick,
          Make(1, 6, true, true) },
        { "leaving the sight stops both timers and turns the flag", Make(1, -51, true, true),
          Input::SlideTick, Make(0, -52, false, false) },
        { "a wait tick while sliding out changes nothing", Make(1, -10, true, true),
          Input::WaitTick, Make(1, -10, true, true) },
        { "a notice while sliding out changes nothing", Make(1, -10, true, true), Input::Toast,
          Make(1, -10, true, true) },
        { "an unknown flag makes a slide tick do nothing", Make(2, 0, true, false),
          Input::SlideTick, Make(2, 0, true, false) },
    };
    for (const auto &t : table) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(Apply(t.from, t.input), t.to) << Name(t.input) << " on " << t.from;
    }
}

TEST(ToastSlide, PhaseChangesOfTheTable)
{
    const struct
    {
        ToastSlide from;
        Input input;
        ToastPhase to;
    } table[] = {
        { Make(0, -52, false, false), Input::Toast, ToastPhase::SlidingIn },
        { Make(0, -52, true, false), Input::SlideTick, ToastPhase::SlidingIn },
        { Make(0, 6, true, false), Input::SlideTick, ToastPhase::Shown },
        { Make(0, 3, true, false), Input::Toast, ToastPhase::SlidingIn },
        { Make(1, 7, false, true), Input::WaitTick, ToastPhase::SlidingOut },
        { Make(1, 7, false, true), Input::Toast, ToastPhase::SlidingOut },
        { Make(1, 7, true, true), Input::SlideTick, ToastPhase::SlidingOut },
        { Make(1, -51, true, true), Input::SlideTick, ToastPhase::Hidden },
        { Make(1, 0, true, true), Input::WaitTick, ToastPhase::SlidingOut },
        { Make(1, 0, true, true), Input::Toast, ToastPhase::SlidingOut },
    };
    for (const auto &t : table) {
        // A row has to start from a state with a real phase; a mistyped one would otherwise test a
        // combination outside the machine's course.
        ASSERT_NE(t.from.Phase(), ToastPhase::Other) << t.from;
        EXPECT_EQ(Apply(t.from, t.input).Phase(), t.to) << Name(t.input) << " on " << t.from;
    }
}

namespace {

// Plays a notice the way the timers deliver it: slide ticks while the slide timer runs, a wait
// tick when only the wait timer runs. Records the inputs and the tops.
struct Played
{
    // Runs in step with `tops`: tops[i] is the position after inputs[i]. The starting position is
    // not recorded.
    std::vector<Input> inputs;
    std::vector<int> tops;
    ToastSlide end;
};

// The limit ends the loop if the timers never stop, and it also lets a test halt midway: 59 inputs
// after a notice leave the box at rest.
Played Play(ToastSlide s, int limit = 1000)
{
    Played run;
    while (limit-- > 0 && (s.SlideTimer || s.WaitTimer)) {
        // The slide timer goes first whenever it is on. During the slide out both timers are on,
        // so no wait tick is played there; WaitTicksDuringSlideOutChangeNothing feeds those by
        // hand.
        const Input input = s.SlideTimer ? Input::SlideTick : Input::WaitTick;
        s = Apply(s, input);
        run.inputs.push_back(input);
        run.tops.push_back(s.Top);
    }
    run.end = s;
    return run;
}

std::string Shape(const std::vector<Input> &inputs)
{
    // Runs of equal inputs, e.g. "59 SlideTick, 1 WaitTick, 59 SlideTick".
    std::string out;
    for (size_t i = 0; i < inputs.size();) {
        // j always gets past i, since an input equals itself, so the outer loop moves on by at
        // least one each turn. No inputs at all give an empty string.
        size_t j = i;
        while (j < inputs.size() && inputs[j] == inputs[i])
            ++j;
        if (!out.empty())
            out += ", ";
        out += std::to_string(j - i) + " " + Name(inputs[i]);
        i = j;
    }
    return out;
}

} // namespace

TEST(ToastSlide, OneNoticeIs59TicksDownOneWaitTick59Up)
{
    const Played run = Play(ToastSlide().Toast());
    EXPECT_EQ(Shape(run.inputs), "59 SlideTick, 1 WaitTick, 59 SlideTick");
    // 59 down, one wait and 59 up make 119. This has to be an ASSERT, because the loops below
    // index up to 118.
    ASSERT_EQ(run.tops.size(), 119u);
    // Each top is taken after its tick, so the first is -51 and not the starting -52.
    for (int i = 0; i < 59; ++i)
        EXPECT_EQ(run.tops[i], -51 + i) << "tick " << i;
    EXPECT_EQ(run.tops[58], 7);
    EXPECT_EQ(run.tops[59], 7) << "the wait tick does not move the box";
    // The way up begins at index 60, after the wait tick at 59: tops[60] is 6 and tops[118] is 6 -
    // 58 = -52.
    for (int i = 0; i < 59; ++i)
        EXPECT_EQ(run.tops[60 + i], 6 - i) << "tick " << 60 + i;
    EXPECT_EQ(run.end, ToastSlide());
    EXPECT_EQ(run.end.Phase(), ToastPhase::Hidden);
}

TEST(ToastSlide, ArrivalAfter59TicksStopsSlideAndStartsWait)
{
    ToastSlide s = ToastSlide().Toast();
    // From -52, 58 ticks reach 6, one pixel short of rest, so the next tick alone shows the change
    // to waiting.
    for (int i = 0; i < 58; ++i)
        s = s.SlideTick();
    EXPECT_EQ(s, Make(0, 6, true, false));
    s = s.SlideTick();
    EXPECT_EQ(s, Make(1, 7, false, true));
}

TEST(ToastSlide, NoticeWhileSlidingInKeepsTheWholeCourse)
{
    ToastSlide s = ToastSlide().Toast();
    // 20 ticks bring the box to -32, which leaves 39 to reach 7. A notice that restarted the slide
    // would make the run below longer.
    for (int i = 0; i < 20; ++i)
        s = s.SlideTick();
    s = s.Toast();
    const Played run = Play(s);
    EXPECT_EQ(Shape(run.inputs), "39 SlideTick, 1 WaitTick, 59 SlideTick");
    EXPECT_EQ(run.end.Phase(), ToastPhase::Hidden);
}

TEST(ToastSlide, NoticeAtRestLeavesWithoutAnotherRest)
{
    ToastSlide s = Play(ToastSlide().Toast(), 59).end; // stop at rest
    ASSERT_EQ(s.Phase(), ToastPhase::Shown);
    s = s.Toast();
    const Played run = Play(s);
    // The wait timer runs on, but the slide timer wins every turn: straight up.
    EXPECT_EQ(Shape(run.inputs), "59 SlideTick");
    // The first recorded input already moves the box up from 7, so no turn was spent waiting.
    EXPECT_EQ(run.tops.front(), 6);
    EXPECT_EQ(run.end.Phase(), ToastPhase::Hidden);
}

TEST(ToastSlide, NoticeWhileSlidingOutStaysHiddenAfterwards)
{
    ToastSlide s = Play(ToastSlide().Toast(), 70).end; // 59 down, the wait, 10 up
    ASSERT_EQ(s, Make(1, -3, true, true));
    s = s.Toast();
    const Played run = Play(s);
    // From -3 to -52 is 49 pixels. The late notice is not queued: the run ends in the plain
    // starting state with no timer on.
    EXPECT_EQ(Shape(run.inputs), "49 SlideTick");
    EXPECT_EQ(run.end, ToastSlide());
}

TEST(ToastSlide, WaitTicksDuringSlideOutChangeNothing)
{
    ToastSlide s = Make(1, 7, true, true);
    // Interleave: the 500 ms timer fires during the 590 ms slide out.
    for (int i = 0; i < 59; ++i) {
        // True for i = 0, 25 and 50, when the box is at 7, -18 and -43, so the wait tick is tried
        // at the start, the middle and near the end.
        if (i % 25 == 0) {
            const ToastSlide before = s;
            s = s.WaitTick();
            EXPECT_EQ(s, before);
        }
        s = s.SlideTick();
    }
    EXPECT_EQ(s, ToastSlide());
}

TEST(ToastSlide, StoppedIsHiddenFromEveryPhase)
{
    // The last state has the phase Other, so stopping must lead back to the start even from a
    // combination outside the normal course.
    const ToastSlide from[]
        = { Make(0, -52, false, false), Make(0, -30, true, false), Make(1, 7, false, true),
            Make(1, 0, true, true), Make(1, 7, false, false) };
    for (const auto &s : from) {
        EXPECT_EQ(s.Stopped(), ToastSlide()) << s;
        EXPECT_EQ(s.Stopped().Toast().Phase(), ToastPhase::SlidingIn) << s;
    }
}

TEST(ToastSlide, OtherLimitsAreHonoured)
{
    ToastSlide s;
    s.MaxTop = 2;
    s.MinTop = -3;
    // Top has its own default of -52 and does not follow MinTop, so it must be set as well. The
    // course is then 2 - (-3) = 5 ticks each way.
    s.Top = -3;
    const Played run = Play(s.Toast());
    EXPECT_EQ(Shape(run.inputs), "5 SlideTick, 1 WaitTick, 5 SlideTick");
    EXPECT_EQ(run.end.Top, -3);
}

TEST(PanelBoxLeft, HalfWidthMinusHalfBoxTruncatedTowardZero)
{
    // The halves must not be truncated one by one: for 736 and 185 that gives 368 - 92 = 276,
    // while 275.5 truncated once gives 275.
    const struct
    {
        int formWidth;
        int boxWidth;
        int left;
    } cases[] = {
        { 737, 185, 276 }, // 368.5 - 92.5
        { 736, 185, 275 }, // 275.5
        { 100, 185, -42 }, // -42.5 toward zero, not -43
        { 185, 185, 0 },    { 184, 185, 0 }, // -0.5
        { 0, 185, -92 }, // -92.5
        { 186, 185, 0 }, // 0.5
        { 1000, 200, 400 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(PanelBoxLeft(c.formWidth, c.boxWidth), c.left)
            << c.formWidth << " wide, box " << c.boxWidth;
}
