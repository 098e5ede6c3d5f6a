// The toast on a real window: control tree, colours, icons, position, the slide stepped by
// hand and on its real timers, failures, and what actually reaches the screen.
#include "ui/uTToastMessage.h"

#include "core/Exception.h"
#include "core/ToastLayout.h"
#include "core/ToastSlide.h"
#include "support/MoveWatch.h"
#include "ui/TForm.h"
#include "ui/TTimer.h"
#include "ui/ToastIcons.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

// Reaches the toast's private state: steps its timers by hand and swaps an icon text.
class ToastMessageProbe
{
public:
    // Keeps a reference only, so the toast has to outlive the probe.
    explicit ToastMessageProbe(TToastMessage &toast) : t_(toast) { }

    // Calls the timer's handler directly with the timer as its argument, so a step needs no event
    // loop and no elapsed time. The real timers still run once started: a test that steps by hand
    // gets extra steps if it lets Qt process events in between.
    void SlideTick() { t_.Animate(t_.TimerAnimation); }
    void WaitTick() { t_.Wait(t_.TimerWaiting); }
    // Returns a copy. Tests compare it with a default-built ToastSlide, which stands for hidden
    // and still, to show that nothing is left over from an earlier notice.
    ToastSlide State() const { return t_.SlideState(); }
    const TTimer *UnusedTimer() const { return t_.Timer; }
    // Replaces the Base64 text that the next tpSuccess notice decodes, which lets a test feed in a
    // broken or untidy icon.
    void SetSuccessImage(const QString &text) { t_.SuccessImage = text; }
    QString SuccessImage() const { return t_.SuccessImage; }

    // Slide ticks until the box rests; the count of ticks taken.
    int SlideToRest()
    {
        // The end of a slide is recognised by the slide timer switching itself off, so this serves
        // both directions and returns 0 when no slide is on. A full way is 59 ticks, from -52 to
        // 7; the limit of 200 only keeps a slide that never ends from hanging the test.
        int ticks = 0;
        while (t_.TimerAnimation->Enabled() && ticks < 200) {
            SlideTick();
            ++ticks;
        }
        return ticks;
    }

private:
    TToastMessage &t_;
};

namespace {

// The colours are defined above Kinds because its entries copy them, and objects in one source
// file are initialised in the order they are written.
const QColor White(255, 255, 255);
const QColor SuccessStripe(71, 215, 100);
const QColor InfoStripe(18, 112, 234);
const QColor ErrorStripe(244, 67, 54);

// What one kind of notice must show: the stripe colour, the disc colour at DiscPixel and the
// Base64 text of its icon. Stripe and disc are held apart because they differ for success and
// info.
struct Kind
{
    tpMode mode;
    const char *name;
    QColor stripe;
    QColor disc;
    const char *icon;
};

// Tests pick entries by index, Kinds[1] being info, so the order matters.
const Kind Kinds[] = {
    { tpSuccess, "success", SuccessStripe, QColor(58, 210, 69), ToastIcons::Success },
    { tpInfo, "info", InfoStripe, QColor(33, 150, 243), ToastIcons::Info },
    { tpError, "error", ErrorStripe, QColor(244, 67, 54), ToastIcons::Error },
};

// The expected picture, decoded here independently of the toast. It is left unpremultiplied so
// that alpha and colour can be read pixel by pixel. Text that does not decode gives a null image,
// which cannot equal a 30 x 30 icon.
QImage DecodeIcon(const char *text)
{
    QImage image;
    image.loadFromData(QByteArray::fromBase64(QByteArray(text).trimmed()), "PNG");
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The picture a label shows, comparable with DecodeIcon: a pixmap keeps its colours
// premultiplied by alpha, so both sides are compared that way.
QImage Shown(const QLabel *image)
{
    return image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Premultiplying drops colour detail where alpha is low: transparent red and transparent white
// both become 0. Putting the expected icon through the same step keeps such pixels from counting
// as differences.
QImage Premultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A pixel of the icon on the upper part of the disc, clear of every sign.
constexpr QPoint DiscPixel(15, 4);

// Searches the whole tree below root by object name, so a control may sit at any depth. Gives null
// when there is none, which the destruction tests rely on. Renaming a control in the toast breaks
// these lookups.
template<typename T> T *Find(QObject &root, const char *name)
{
    return root.findChild<T *>(QString::fromLatin1(name));
}

// Reads the colour the palette holds, not what is painted. A child widget fills itself with it
// only when autoFillBackground is on, hence the separate check of that flag in the control tree
// test.
QColor Background(const QWidget *w)
{
    return w->palette().color(QPalette::Window);
}

// A window with a toast, created before the window is first shown, as at start-up.
struct ToastWindow
{
    // Window flags are set before show() because changing them on a visible window hides it.
    explicit ToastWindow(Qt::WindowFlags extra = {})
    {
        form.setWindowFlags(form.windowFlags() | extra);
        form.resize(721, 416);
        // A control of the window made before the toast, as the window's own are.
        sibling = new QWidget(&form);
        // Covers the whole client area, so a box that was not on top would lie behind it.
        sibling->setGeometry(0, 0, 721, 416);
        toast = std::make_unique<TToastMessage>(&form);
        form.show();
        // EXPECT, not ASSERT: a fatal assertion returns from the function, which gtest does not
        // allow in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // These look the object up on every call and keep no pointer, so they give null, not a
    // dangling pointer, once the toast is destroyed.
    QFrame *Box() { return Find<QFrame>(form, "PanelBox"); }
    TTimer *Slide() { return Find<TTimer>(form, "TimerAnimation"); }
    TTimer *Waiting() { return Find<TTimer>(form, "TimerWaiting"); }

    // Members are destroyed in reverse order, so the toast goes before the form that holds its box
    // and timers. DestroyAfterTheWindowIsGone covers the opposite order.
    TForm form;
    QWidget *sibling = nullptr;
    std::unique_ptr<TToastMessage> toast;
};

} // namespace

TEST(TToastMessage, BuildsItsControlTreeHiddenAndStill)
{
    ToastWindow w;
    QFrame *box = w.Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &w.form);
    EXPECT_EQ(box->size(), QSize(185, 50));
    // At -52 a box 50 high ends at row -3, wholly above the window's top edge. It is out of sight
    // by position alone, which is why isVisible() is still true.
    EXPECT_EQ(box->y(), -52);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->property("Tag").toInt(), 0);
    EXPECT_EQ(box->frameShape(), QFrame::NoFrame);

    // The widths add up to the box: 5 + 31 + 149 = 185. Image fills PanelImage, so its position is
    // counted from that panel and starts at 0.
    const struct
    {
        const char *name;
        const char *parent;
        QRect geometry; // in the parent
    } tree[] = {
        { "PanelLine", "PanelBox", QRect(0, 0, 5, 50) },
        { "PanelImage", "PanelBox", QRect(5, 0, 31, 50) },
        { "Image", "PanelImage", QRect(0, 0, 31, 50) },
        { "PanelMessage", "PanelBox", QRect(36, 0, 149, 50) },
    };
    for (const auto &c : tree) {
        QWidget *widget = Find<QWidget>(w.form, c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->parentWidget()->objectName(), c.parent) << c.name;
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
        EXPECT_TRUE(widget->isVisible()) << c.name;
    }
    // The columns tile the box without gap or overlap: stripe 0-4, icon 5-35, message 36-184.
    EXPECT_EQ(Find<QWidget>(w.form, "PanelImage")->geometry().left(), 5);
    // QRect::right() is the last column inside, left + width - 1: 5 + 31 - 1 = 35 here, and 36 +
    // 149 - 1 = 184 for the message.
    EXPECT_EQ(Find<QWidget>(w.form, "PanelImage")->geometry().right(), 35);
    EXPECT_EQ(Find<QWidget>(w.form, "PanelMessage")->geometry().right(), 184);

    for (const char *name : { "PanelBox", "PanelImage", "PanelMessage" }) {
        auto *panel = Find<QWidget>(w.form, name);
        EXPECT_EQ(Background(panel), White) << name;
        EXPECT_TRUE(panel->autoFillBackground()) << name;
    }

    const struct
    {
        const char *name;
        QColor color;
        int points;
    } labels[] = { { "Title", QColor(63, 63, 63), 10 }, { "Text", QColor(97, 97, 97), 8 } };
    for (const auto &c : labels) {
        auto *label = Find<QLabel>(w.form, c.name);
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->parentWidget()->objectName(), "PanelMessage");
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.color) << c.name;
        EXPECT_EQ(label->font().family(), "Segoe UI") << c.name;
        EXPECT_EQ(label->font().pointSize(), c.points) << c.name;
        EXPECT_TRUE(label->font().bold()) << c.name;
        EXPECT_TRUE(label->wordWrap()) << c.name;
        EXPECT_EQ(label->alignment(), Qt::AlignHCenter | Qt::AlignVCenter) << c.name;
        EXPECT_FALSE(label->autoFillBackground()) << c.name;
        EXPECT_EQ(label->width(), 149) << c.name;
    }
    EXPECT_EQ(Find<QLabel>(w.form, "Title")->y(), 0);
    EXPECT_EQ(Find<QLabel>(w.form, "Image")->alignment(), Qt::AlignCenter);

    // Topmost among the window's children.
    QWidget *top = nullptr;
    // Qt keeps child widgets in stacking order, back to front, so the last widget found is the
    // topmost. The timers are children of the form too and are skipped.
    for (QObject *child : w.form.children())
        if (child->isWidgetType())
            top = static_cast<QWidget *>(child);
    EXPECT_EQ(top, box);

    ASSERT_NE(w.Slide(), nullptr);
    ASSERT_NE(w.Waiting(), nullptr);
    // Box and timers belong to the form, not to the toast object, so the form deletes them if it
    // goes first.
    EXPECT_EQ(w.Slide()->parent(), &w.form);
    EXPECT_EQ(w.Waiting()->parent(), &w.form);
    EXPECT_EQ(w.Slide()->Interval(), 10);
    EXPECT_EQ(w.Waiting()->Interval(), 500);
    EXPECT_FALSE(w.Slide()->Enabled());
    EXPECT_FALSE(w.Waiting()->Enabled());
    EXPECT_EQ(ToastMessageProbe(*w.toast).UnusedTimer(), nullptr);
    EXPECT_EQ(ToastMessageProbe(*w.toast).State().Phase(), ToastPhase::Hidden);
}

TEST(TToastMessage, EachKindSetsItsStripeAndIconAndTheNextReplacesBoth)
{
    ToastWindow w;
    auto *stripe = Find<QWidget>(w.form, "PanelLine");
    auto *image = Find<QLabel>(w.form, "Image");
    // Every kind after every other, the first from a fresh toast.
    const Kind *order[] = { &Kinds[0], &Kinds[1], &Kinds[2], &Kinds[0], &Kinds[2], &Kinds[1] };
    int n = 0;
    for (const Kind *kind : order) {
        SCOPED_TRACE(kind->name);
        // The number makes each round's texts differ, so a label that was not updated shows up. It
        // is advanced only in the second statement, so title and text of one round share it.
        const QString title = QStringLiteral("題 %1").arg(n);
        const QString text = QStringLiteral("本文 %1").arg(n++);
        w.toast->Toast(kind->mode, title, text);
        EXPECT_EQ(Find<QLabel>(w.form, "Title")->text(), title);
        EXPECT_EQ(Find<QLabel>(w.form, "Text")->text(), text);
        EXPECT_EQ(Background(stripe), kind->stripe);
        const QImage icon = Shown(image);
        // The size is a fatal check because the pixel read below needs an image that reaches that
        // far.
        ASSERT_EQ(icon.size(), QSize(30, 30));
        EXPECT_EQ(icon.pixelColor(DiscPixel), kind->disc);
        EXPECT_TRUE(icon == Premultiplied(DecodeIcon(kind->icon)));
    }
    // No events ran between the six calls, so no real tick was taken and the box is still on its
    // way in.
    EXPECT_TRUE(w.Slide()->Enabled());
}

TEST(TToastMessage, EmptyTextsAreShownAsGiven)
{
    ToastWindow w;
    w.toast->Toast(tpSuccess, QString(), QString());
    EXPECT_EQ(Find<QLabel>(w.form, "Title")->text(), QString());
    EXPECT_EQ(Find<QLabel>(w.form, "Text")->text(), QString());
    EXPECT_TRUE(w.Slide()->Enabled());
}

TEST(TToastMessage, MarkupInTextsIsShownAsText)
{
    ToastWindow w;
    w.toast->Toast(tpInfo, QStringLiteral("<b>bold</b>"), QStringLiteral("a &amp; <i>b</i>"));
    for (const char *name : { "Title", "Text" }) {
        auto *label = Find<QLabel>(w.form, name);
        // text() gives the raw string back whatever the format, so the format is what shows that
        // tags are not rendered; QLabel's default would detect and interpret them.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
    EXPECT_EQ(Find<QLabel>(w.form, "Title")->text(), QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(Find<QLabel>(w.form, "Text")->text(), QStringLiteral("a &amp; <i>b</i>"));
}

TEST(TToastMessage, LongTitleWrapsAndTheTextTakesTheRest)
{
    ToastWindow w;
    auto *title = Find<QLabel>(w.form, "Title");
    auto *text = Find<QLabel>(w.form, "Text");
    w.toast->Toast(tpSuccess, QStringLiteral("Succes"), QStringLiteral("登録しました"));
    // Label heights are settled by the layout, which works through posted events, so these must
    // run before any geometry is read.
    QCoreApplication::processEvents();
    const int oneLine = title->height();
    EXPECT_GT(oneLine, 0);
    // Title and text share the 50 pixels of height. If one line took 18, the text would start at
    // 18 and be 32 high.
    EXPECT_EQ(text->geometry(), QRect(0, oneLine, 149, 50 - oneLine));

    w.toast->Toast(tpSuccess, QStringLiteral("A title far too long for one line of the box"),
                   QStringLiteral("登録しました"));
    QCoreApplication::processEvents();
    EXPECT_GT(title->height(), oneLine);
    EXPECT_EQ(title->y(), 0);
    EXPECT_EQ(text->y(), title->height());
    EXPECT_EQ(text->geometry().bottom(), 49);
}

TEST(TToastMessage, ResizeCentresTheBoxByTheOuterWidthAndReplacesTheOldHandler)
{
    TForm form;
    // Without a frame the outer width is exactly what resize() asks for.
    form.setWindowFlags(form.windowFlags() | Qt::FramelessWindowHint);
    // Installed before the toast exists. The toast's constructor takes over OnResize without
    // chaining to the old handler, so the count must stay 0 to the end.
    int earlierHandlerCalls = 0;
    form.OnResize = [&](QObject *) { ++earlierHandlerCalls; };
    form.resize(400, 300);
    TToastMessage toast(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto *box = Find<QFrame>(form, "PanelBox");
    ToastMessageProbe probe(toast);
    toast.Toast(tpSuccess, "t", "x");
    probe.SlideToRest();
    ASSERT_EQ(box->y(), 7);
    probe.WaitTick(); // leaving: the slide timer is on, the box still at 7

    // Left is (width - 185) / 2, with the fraction cut towards zero: 737 gives 552 / 2 = 276, 736
    // gives 275.5 and so 275, and 100 gives -42.5 and so -42, where rounding down would give -43.
    // A window narrower than the box lets it stick out on both sides.
    const struct
    {
        int width;
        int left;
    } cases[] = { { 737, 276 }, { 736, 275 }, { 100, -42 }, { 720, 267 } };
    for (const auto &c : cases) {
        form.resize(c.width, 300);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.width() == c.width; }, 5000)) << c.width;
        EXPECT_EQ(form.Width(), c.width);
        EXPECT_EQ(box->x(), c.left) << c.width;
        // The slide timer is on throughout this loop, so 7 holds only while no real tick is
        // delivered. A wait that lets events run for some milliseconds here would start the box
        // moving.
        EXPECT_EQ(box->y(), 7) << "the top is not touched";
    }
    EXPECT_EQ(earlierHandlerCalls, 0);
}

TEST(TToastMessage, FramedWindowIsCentredByItsOuterWidth)
{
    ToastWindow w;
    w.form.resize(640, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.form.width() == 640; }, 5000));
    QTest::qWait(50); // let the window manager's frame settle
    // The second resize comes when the frame's size is known, so the position checked below
    // results from a resize with the frame in place.
    w.form.resize(641, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.form.width() == 641; }, 5000));
    const int outer = w.form.frameGeometry().width();
    // The frame's width depends on the window manager, so the expected value is worked out from
    // the measured one. With one pixel on each side, 641 becomes 643 and the box stands at 229,
    // not 228. The formula itself is pinned by literal numbers in the frameless test.
    EXPECT_EQ(w.Box()->x(), PanelBoxLeft(outer, 185));
    if (outer == 641)
        std::cout << "note: the window manager drew no side frame\n";
}

TEST(TToastMessage, TheFirstFrameReCentresTheBoxWithoutAResize)
{
    // Made and placed before the window is shown, the box is centred on the unframed width;
    // the frame the window manager adds later widens the window and must move the box too.
    ToastWindow w;
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.form.frameGeometry() != w.form.geometry(); }, 5000))
        << "no frame from the window manager";
    const int outer = w.form.frameGeometry().width();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Box()->x() == PanelBoxLeft(outer, 185); }, 5000))
        << "box at " << w.Box()->x() << ", outer width " << outer;
    // The client width is unchanged, so it was the frame and not a resize that moved the box.
    EXPECT_EQ(w.form.width(), 721);
}

TEST(TToastMessage, ParentThatIsNoFormRaisesAndLeavesNothingBehind)
{
    QWidget plain;
    auto *sibling = new QLabel(&plain);
    // The children before the attempt, sibling included. The list must be exactly the same
    // afterwards, order and all.
    const QObjectList before = plain.children();
    try {
        TToastMessage toast(&plain);
        FAIL() << "constructed on a plain widget";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("無効なクラス型キャスト"));
    }
    // Carries out any deleteLater() still pending, so that an object merely scheduled for deletion
    // is not taken for a leftover.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(plain.children(), before);
    EXPECT_EQ(plain.findChild<QFrame *>("PanelBox"), nullptr);
    EXPECT_EQ(plain.findChild<TTimer *>(), nullptr);
    EXPECT_EQ(sibling->parent(), &plain);

    EXPECT_THROW(TToastMessage(nullptr), Exception);
}

TEST(TToastMessage, DestroyReleasesBoxAndTimersAndDetachesItsHandler)
{
    ToastWindow w;
    // Destruction is tested with a slide under way, so the slide timer is running when it is
    // released.
    w.toast->Toast(tpInfo, "t", "x");
    ASSERT_TRUE(w.form.OnResize);
    w.toast.reset();
    EXPECT_EQ(w.Box(), nullptr);
    EXPECT_EQ(w.form.findChild<QLabel *>("Image"), nullptr);
    EXPECT_EQ(w.form.findChild<TTimer *>(), nullptr);
    EXPECT_FALSE(w.form.OnResize);
    w.form.resize(500, 300); // no handler left to call into the freed toast
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.form.width() == 500; }, 5000));
}

TEST(TToastMessage, DestroyLeavesAHandlerInstalledAfterItAlone)
{
    ToastWindow w;
    int calls = 0;
    // Takes the place of the toast's own handler. The toast's destructor must clear OnResize only
    // while its own handler is still there, or it would remove this one.
    w.form.OnResize = [&](QObject *) { ++calls; };
    w.toast.reset();
    ASSERT_TRUE(w.form.OnResize);
    w.form.resize(500, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000));
}

TEST(TToastMessage, DestroyAfterTheWindowIsGone)
{
    auto form = std::make_unique<TForm>();
    // Held by a plain pointer so that the form can be destroyed first. The QPointers below turn
    // null by themselves when their objects are deleted.
    auto *toast = new TToastMessage(form.get());
    toast->Toast(tpSuccess, "t", "x");
    const QPointer<QFrame> box = Find<QFrame>(*form, "PanelBox");
    const QPointer<TTimer> timer = Find<TTimer>(*form, "TimerAnimation");
    ASSERT_TRUE(box && timer);
    form.reset(); // takes the box and the timers with it
    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(timer.isNull());
    delete toast; // must not release them a second time
}

TEST(TToastMessage, SteppedNoticeSlidesInRestsAndSlidesOut)
{
    ToastWindow w;
    ToastMessageProbe probe(*w.toast);
    QFrame *box = w.Box();
    const int left = box->x();
    w.toast->Toast(tpSuccess, "Succes", "登録しました");
    EXPECT_EQ(probe.State().Phase(), ToastPhase::SlidingIn);
    // One pixel a tick: after 58 ticks the box is at -52 + 58 = 6, still sliding. The 59th,
    // outside the loop, brings it to 7, stops the slide timer and starts the wait timer.
    for (int i = 1; i <= 58; ++i) {
        probe.SlideTick();
        ASSERT_EQ(box->y(), -52 + i);
        ASSERT_EQ(probe.State().Phase(), ToastPhase::SlidingIn);
    }
    probe.SlideTick();
    EXPECT_EQ(box->y(), 7);
    EXPECT_EQ(box->property("Tag").toInt(), 1);
    EXPECT_FALSE(w.Slide()->Enabled());
    EXPECT_TRUE(w.Waiting()->Enabled());

    probe.WaitTick();
    EXPECT_TRUE(w.Slide()->Enabled());
    // The wait timer is not stopped when the slide out begins. That slide takes 59 x 10 = 590 ms
    // and the wait period is 500 ms, so on real timers it fires again on the way out. The extra
    // WaitTick at step 30 plays that case.
    EXPECT_TRUE(w.Waiting()->Enabled());
    for (int i = 1; i <= 58; ++i) {
        probe.SlideTick();
        ASSERT_EQ(box->y(), 7 - i);
        if (i == 30) {
            probe.WaitTick(); // the wait timer fires during the slide out: nothing changes
            ASSERT_EQ(box->y(), 7 - i);
        }
    }
    probe.SlideTick();
    EXPECT_EQ(box->y(), -52);
    EXPECT_EQ(box->x(), left);
    // Equal to a fresh slide in every part that is compared, not just in phase, so the next notice
    // starts as the first one did.
    EXPECT_EQ(probe.State(), ToastSlide());
    EXPECT_TRUE(box->isVisible());
}

TEST(TToastMessage, NoticeAtRestSendsTheBoxAwayAtTheNextTick)
{
    ToastWindow w;
    ToastMessageProbe probe(*w.toast);
    w.toast->Toast(tpSuccess, "one", "1");
    EXPECT_EQ(probe.SlideToRest(), 59);
    ASSERT_EQ(probe.State().Phase(), ToastPhase::Shown);
    // The new stripe shows at once, but a notice that arrives at rest ends the rest instead of
    // renewing it. The first tick moves the box from 7 to 6 and the other 58 take it to -52.
    w.toast->Toast(tpError, "two", "2");
    EXPECT_EQ(probe.State().Phase(), ToastPhase::SlidingOut);
    EXPECT_EQ(Background(Find<QWidget>(w.form, "PanelLine")), ErrorStripe);
    probe.SlideTick();
    EXPECT_EQ(w.Box()->y(), 6);
    EXPECT_EQ(probe.SlideToRest(), 58);
    EXPECT_EQ(probe.State(), ToastSlide()) << "stays hidden: the second notice gets no rest";
}

TEST(TToastMessage, UndecodableIconRaisesKeepsTheOldIconAndLeavesTheBoxStill)
{
    ToastWindow w;
    ToastMessageProbe probe(*w.toast);
    w.toast->Toast(tpInfo, "first", "1");
    // A whole notice is run in and out, so the box is hidden and the info icon is in place before
    // the failing call.
    probe.SlideToRest();
    probe.WaitTick();
    probe.SlideToRest();
    ASSERT_EQ(probe.State(), ToastSlide());
    auto *image = Find<QLabel>(w.form, "Image");
    const QImage infoIcon = Shown(image);

    // Valid Base64, but not a PNG file.
    probe.SetSuccessImage(QStringLiteral("  SGVsbG8sIHdvcmxkIQ==  "));
    try {
        w.toast->Toast(tpSuccess, "second", "2");
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    // The texts and the stripe are set before the icon is decoded, so they are already the new
    // ones when the error is raised. The slide starts only after a good decode, so the box stays
    // hidden.
    EXPECT_EQ(Find<QLabel>(w.form, "Title")->text(), "second");
    EXPECT_EQ(Find<QLabel>(w.form, "Text")->text(), "2");
    EXPECT_EQ(Background(Find<QWidget>(w.form, "PanelLine")), SuccessStripe);
    EXPECT_TRUE(Shown(image) == infoIcon);
    EXPECT_EQ(infoIcon.pixelColor(DiscPixel), Kinds[1].disc);
    EXPECT_EQ(probe.State(), ToastSlide()) << "the box does not move";
    EXPECT_FALSE(w.Slide()->Enabled());
}

TEST(TToastMessage, IconTextSurvivesStrayCharactersOutsideTheAlphabet)
{
    ToastWindow w;
    ToastMessageProbe probe(*w.toast);
    QString text = probe.SuccessImage();
    // Puts the stray characters in the middle of the data, not only at its ends. The hyphen and
    // underscore belong to the URL-safe Base64 alphabet but not to the standard one, so reading
    // them as data would spoil the picture.
    text.insert(200, QStringLiteral("\n\t 日本 -_*"));
    text.prepend(QStringLiteral("\r\n  "));
    probe.SetSuccessImage(text);
    w.toast->Toast(tpSuccess, "t", "x");
    EXPECT_TRUE(Shown(Find<QLabel>(w.form, "Image"))
                == Premultiplied(DecodeIcon(ToastIcons::Success)));
}

TEST(TToastMessage, RefusedTimerRaisesAndLeavesTheToastHiddenAndStill)
{
    ToastWindow w;
    ToastMessageProbe probe(*w.toast);
    QFrame *box = w.Box();
    // A negative period is refused by the system like an exhausted timer table.
    w.Slide()->SetInterval(-1);
    try {
        w.toast->Toast(tpSuccess, "t", "x");
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("タイマーを取得できません"));
    }
    // Toast must not stay in SlidingIn without a running timer: no tick would ever come to move
    // the box on.
    EXPECT_EQ(probe.State(), ToastSlide());

    // At rest: the refused slide-out drops the box out of sight instead of stranding it.
    w.Slide()->SetInterval(10);
    w.toast->Toast(tpSuccess, "t", "x");
    probe.SlideToRest();
    ASSERT_EQ(probe.State().Phase(), ToastPhase::Shown);
    w.Slide()->SetInterval(-1);
    EXPECT_THROW(w.toast->Toast(tpSuccess, "t", "x"), Exception);
    EXPECT_EQ(probe.State(), ToastSlide());
    // The box goes from 7 to -52 in one step, as there is no timer to carry it there.
    EXPECT_EQ(box->y(), -52);

    // Once timers are granted again the next notice runs its whole course.
    w.Slide()->SetInterval(10);
    w.toast->Toast(tpSuccess, "t", "x");
    EXPECT_EQ(probe.SlideToRest(), 59);
    EXPECT_EQ(probe.State().Phase(), ToastPhase::Shown);
}

namespace {

// One notice on the real timers, from Toast until the box is hidden and both timers are off.
struct RealRun
{
    // Times count from just before the call to Toast. A value of -1 means the moment has not come
    // yet. The lowest and highest are by y value, so the lowest is the position furthest up.
    qint64 elapsedMs = 0;
    qint64 restStartMs = -1;
    qint64 restEndMs = -1;
    bool finished = false;
    int lowest = 0;
    int highest = 0;
};

// Expects a box that is hidden and still. It lets the event loop run the real timers and takes its
// times from the box's moves, so nothing here steps the slide.
RealRun RunOneNotice(ToastWindow &w)
{
    RealRun run;
    QFrame *box = w.Box();
    run.lowest = run.highest = box->y();
    QEventLoop loop;
    QElapsedTimer clock;
    MoveWatch watch;
    watch.OnMove = [&](int y) {
        run.lowest = std::min(run.lowest, y);
        run.highest = std::max(run.highest, y);
        // The three conditions can only be met in turn: first arrival at 7, first move above 7
        // after that, then -52. The guards keep the climb's own values below 7 from counting as
        // the end of the rest.
        if (y == 7 && run.restStartMs < 0)
            run.restStartMs = clock.elapsed();
        if (y < 7 && run.restStartMs >= 0 && run.restEndMs < 0)
            run.restEndMs = clock.elapsed();
        if (y == -52 && run.restEndMs >= 0) {
            run.elapsedMs = clock.elapsed();
            // Quits by way of a zero timer so that the tick that moved the box can finish,
            // switching the timers off, before they are looked at below.
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        }
    };
    box->installEventFilter(&watch);
    // Gives up after 10 s. elapsedMs is then still 0, so finished comes out false. With the loop
    // as context, a timer left over from a quick run dies with it.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    clock.start();
    w.toast->Toast(tpSuccess, "Succes", "登録しました");
    loop.exec();
    box->removeEventFilter(&watch);
    run.finished
        = run.elapsedMs > 0 && box->y() == -52 && !w.Slide()->Enabled() && !w.Waiting()->Enabled();
    return run;
}

} // namespace

TEST(TToastMessage, RealTimersCarryOneNoticeInAndOut)
{
    ToastWindow w;
    const RealRun run = RunOneNotice(w);
    ASSERT_TRUE(run.finished);
    // Exactly the two end positions: the slide overshoots at neither end.
    EXPECT_EQ(run.highest, 7);
    EXPECT_EQ(run.lowest, -52);
    EXPECT_EQ(w.Box()->property("Tag").toInt(), 0);
    // The wait period is 500 ms; the lower bound leaves room for delayed delivery. There is no
    // upper bound, so a busy machine does not fail the test. The nominal total is 590 in + 500 at
    // rest + 590 out = 1680 ms.
    EXPECT_GE(run.restEndMs - run.restStartMs, 400) << "rested half a second at the top";
    std::cout << "one notice: " << run.elapsedMs << " ms (nominal 1680), arrived after "
              << run.restStartMs << " ms, left the rest after " << run.restEndMs << " ms\n";
}

// Wall time of undisturbed notices on the real timers; run with --gtest_also_run_disabled_tests.
TEST(TToastMessage, DISABLED_MeasureOneNotice)
{
    ToastWindow w;
    std::vector<qint64> times;
    for (int i = 0; i < 7; ++i) {
        const RealRun run = RunOneNotice(w);
        ASSERT_TRUE(run.finished);
        times.push_back(run.elapsedMs);
        std::cout << "notice " << i + 1 << ": " << run.elapsedMs << " ms (in " << run.restStartMs
                  << ", rest " << run.restEndMs - run.restStartMs << ", out "
                  << run.elapsedMs - run.restEndMs << ")\n";
    }
    std::sort(times.begin(), times.end());
    // With seven runs, index 3 of the sorted times is the true middle, and one slow run does not
    // shift it much.
    std::cout << "median " << times[times.size() / 2] << " ms, nominal 1680 ms\n";
}

namespace {

// Compares each channel separately and leaves alpha out. The tolerance is inclusive: with 2, a red
// of 58 accepts 56 to 60.
bool SameColor(QColor a, QColor b, int tolerance = 0)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// The composed picture from the X server: the box at rest above a web page.
TEST(TToastMessageScreen, EachKindAtRestShowsOverTheWebView)
{
    TForm form;
    form.resize(721, 416);
    auto *view = new QWebEngineView(&form);
    view->setGeometry(0, 0, 721, 416);
    // Set up before setHtml so that the signal cannot be missed. The page is black, unlike the
    // stripes and the white columns, so page and box can be told apart in the picture.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    view->setHtml(QStringLiteral("<html><body style='margin:0;background:#000'></body></html>"));
    TToastMessage toast(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // wait() sees only signals that arrive while it runs. The second half accepts a load that
    // finished earlier, while the window was being exposed.
    ASSERT_TRUE(loaded.wait(20000) || !loaded.isEmpty());
    // Framed now: a resize centres the box by the outer width, frame included.
    form.resize(737, 416);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.width() == 737; }, 5000));
    // No layout holds the view, so it has to follow the new width by hand.
    view->setGeometry(0, 0, 737, 416);

    QFrame *box = Find<QFrame>(form, "PanelBox");
    ToastMessageProbe probe(toast);
    // Reads the pixels from the screen, not from a widget's own painting, so it shows what really
    // lies on top, web content included.
    auto grab = [&] { return form.screen()->grabWindow(form.winId()).toImage(); };
    // The page must really be on screen, or the box being above it would prove nothing.
    const QPoint beside(20, 30);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return SameColor(grab().pixelColor(beside), Qt::black); }, 20000))
        << "the web view never painted its page";

    for (const Kind &kind : Kinds) {
        SCOPED_TRACE(kind.name);
        toast.Toast(kind.mode, QStringLiteral("Succes"), QStringLiteral("登録しました"));
        probe.SlideToRest();
        ASSERT_EQ(box->pos(), QPoint(PanelBoxLeft(form.Width(), 185), 7));
        // Hold the picture still while it is taken.
        Find<TTimer>(form, "TimerWaiting")->SetEnabled(false);
        const QPoint at = box->pos();
        QImage shot;
        // Repeats the grab until the stripe has this kind's colour, as painting reaches the screen
        // some time after the call. The shot that passed is the one all later checks read.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                shot = grab();
                return SameColor(shot.pixelColor(at + QPoint(2, 25)), kind.stripe);
            },
            5000))
            << "stripe shows " << qPrintable(shot.pixelColor(at + QPoint(2, 25)).name());
        // Saved ahead of the detailed checks, so a failing run leaves its picture to look at.
        shot.save(QDir::current().filePath(QStringLiteral("toast-%1.png").arg(kind.name)));

        // Points at the edges of each area: both far corners of the stripe, then the two white
        // columns. The last two lie just outside the box, 3 pixels to its left and in row 51,
        // where the box ends at row 49.
        EXPECT_TRUE(SameColor(shot.pixelColor(at + QPoint(0, 0)), kind.stripe));
        EXPECT_TRUE(SameColor(shot.pixelColor(at + QPoint(4, 49)), kind.stripe));
        EXPECT_TRUE(SameColor(shot.pixelColor(at + QPoint(6, 1)), White)) << "icon column";
        EXPECT_TRUE(SameColor(shot.pixelColor(at + QPoint(180, 48)), White)) << "message column";
        EXPECT_TRUE(SameColor(shot.pixelColor(at + QPoint(-3, 25)), Qt::black)) << "page beside";
        EXPECT_TRUE(SameColor(shot.pixelColor(at + QPoint(92, 51)), Qt::black)) << "page below";

        // The icon at its natural size, centred in its 31 x 50 column: x 5 to 34, y 10 to 39.
        const QPoint icon = at + QPoint(5, 10);
        EXPECT_TRUE(SameColor(shot.pixelColor(icon + DiscPixel), kind.disc, 2))
            << qPrintable(shot.pixelColor(icon + DiscPixel).name());

        const QImage picture = DecodeIcon(kind.icon);
        int clear = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const QColor source = picture.pixelColor(x, y);
                // Measured from the pixel's centre to the icon's centre at 15,15. Pixel 15,5 is
                // about 9.5 away and counts as inside; the corner 0,0 is about 20.5 away and does
                // not.
                const bool insideDisc = std::hypot(x + 0.5 - 15, y + 0.5 - 15) < 10;
                if (source.alpha() == 0) {
                    // Outside the disc, and in the check mark cut out of it: the white column.
                    EXPECT_TRUE(SameColor(shot.pixelColor(icon + QPoint(x, y)), White))
                        << x << "," << y;
                    // Adds 1 for a transparent pixel within that radius. Only the success icon may
                    // have such a hole; in the others the sign is painted white, so the count must
                    // be 0.
                    clear += insideDisc;
                }
            }
        if (kind.mode == tpSuccess)
            EXPECT_GE(clear, 15) << "the check mark is cut out of the disc";
        else
            EXPECT_EQ(clear, 0);
        if (kind.mode != tpSuccess) // the white sign at the centre
            EXPECT_TRUE(SameColor(shot.pixelColor(icon + QPoint(15, 16)), White, 8));

        // Back out of sight for the next kind.
        probe.WaitTick();
        // The wait timer was switched off for the picture, but the probe calls its handler
        // directly, so the slide out still starts. The next kind needs a hidden box, or its notice
        // would send the box away instead of bringing it in.
        probe.SlideToRest();
        ASSERT_EQ(probe.State(), ToastSlide());
    }
    std::cout << "screenshots in " << qPrintable(QDir::currentPath()) << "/toast-*.png\n";
}
