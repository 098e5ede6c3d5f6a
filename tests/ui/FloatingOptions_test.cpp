// The floating options on the main window under a real X server and window manager: the input
// region of click-through and its way back, all workspaces, the opacity keys and wheel, the
// bars, the menus and their entries, and the hover opacity, read back by a client of the
// test's own.
#include "platform/WindowOpacity.h"
#include "platform/WindowStacking.h"
#include "platform/WindowWorkspaces.h"
#include "support/MainWindowFixture.h"
#include "support/PageInput.h"
#include "support/XInput.h"
#include "ui/FloatingOptions.h"
#include "ui/FullScreen.h"
#include "ui/OptionsMenu.h"
#include "ui/TTrackBar.h"
#include "ui/Unit1.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// Xlib's macros clash with Qt's names, so it comes last.
#include "support/XServer.h"

namespace {

constexpr int WaitMs = 5000;

bool WholeWindow(const std::vector<QRect> &region, QSize size)
{
    return region.size() == 1 && region.front() == QRect(QPoint(0, 0), size);
}

class FloatingOptionsTest : public MainWindow
{
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        ASSERT_TRUE(x.display());
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        id = static_cast<Window>(form->winId());
        options = form->Floating();
    }

    void keys(Qt::Key key)
    {
        QTest::keyClick(form->windowHandle(), key, Qt::ControlModifier | Qt::ShiftModifier);
    }

    std::vector<QRect> inputRegion()
    {
        QCoreApplication::processEvents();
        XSync(x.display(), False);
        return x.InputRegion(id);
    }

    // The window carries the opacity as the X server sees it.
    bool opacityShown(int value)
    {
        return QTest::qWaitFor(
            [&] { return x.Cardinal(id, "_NET_WM_WINDOW_OPACITY") == value * 0x01010101UL; },
            WaitMs);
    }

    // Pops the bar's or the page's menu with a real right click at pos (window coordinates).
    QMenu *rightClick(QPoint pos)
    {
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, pos);
        QMenu *menu = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                return menu != nullptr;
            },
            WaitMs);
        return menu;
    }

    // xdotool run while the event loop turns, as the user's keys arrive at a running program.
    static void xdotoolWhileRunning(const QStringList &args)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), args);
        ASSERT_TRUE(tool.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, WaitMs));
        ASSERT_EQ(tool.exitCode(), 0) << args.join(' ').toStdString();
    }

    XServer x;
    Window id = 0;
    FloatingOptions *options = nullptr;
};

} // namespace

TEST_F(FloatingOptionsTest, ClickThroughEmptiesTheInputRegionAndGivesBackTheWholeWindow)
{
    x.Watch(id);
    ASSERT_TRUE(WholeWindow(inputRegion(), form->size()));

    options->SetClickThrough(true);
    EXPECT_TRUE(options->ClickThrough());
    EXPECT_TRUE(inputRegion().empty());
    EXPECT_EQ(static_cast<Window>(form->winId()), id);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(WindowStacking::StaysOnTop(form.get()));
    EXPECT_TRUE(options->Action(FloatingOption::ClickThrough)->isChecked());

    options->SetClickThrough(false);
    EXPECT_FALSE(options->ClickThrough());
    EXPECT_TRUE(WholeWindow(inputRegion(), form->size()));

    // Larger after off: the new part takes input too.
    form->resize(form->width() + 120, form->height() + 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return WholeWindow(inputRegion(), form->size()); }, WaitMs))
        << inputRegion().size();

    // Resized while passing input on, then off.
    options->SetClickThrough(true);
    form->resize(form->width() + 40, form->height() + 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->size() == QSize(881, 526); }, WaitMs));
    EXPECT_TRUE(inputRegion().empty());
    options->SetClickThrough(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return WholeWindow(inputRegion(), form->size()); }, WaitMs));

    EXPECT_EQ(x.Disruptions(), 0) << "unmapped, re-framed or destroyed";
    EXPECT_EQ(static_cast<Window>(form->winId()), id);
}

// The way back as people use it: keys typed at the speed of a practised hand, with the window
// focused or with another window holding the keyboard, seen as they come and not looked for.
TEST_F(FloatingOptionsTest, AQuickCtrlShiftTWithTheWindowFocusedSwitchesClickThroughOff)
{
    QAction *clickThrough = options->Action(FloatingOption::ClickThrough);
    for (int round = 1; round <= 4; ++round) {
        options->SetClickThrough(true);
        ASSERT_TRUE(inputRegion().empty()) << "round " << round;
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        xdotoolWhileRunning({ QStringLiteral("key"), QStringLiteral("ctrl+shift+t") });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !clickThrough->isChecked(); }, WaitMs))
            << "round " << round << ": still on";
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return WholeWindow(inputRegion(), form->size()); }, WaitMs))
            << "round " << round;
        options->SetClickThrough(false);
    }
}

TEST_F(FloatingOptionsTest, CtrlShiftHeldInAnotherWindowOpensTheWindowOnlyWhileHeld)
{
    QWidget other;
    other.setWindowTitle(QStringLiteral("the work below"));
    other.setGeometry(form->frameGeometry().right() + 40, 40, 200, 120);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    options->SetClickThrough(true);
    ASSERT_TRUE(inputRegion().empty());
    const QPoint middle = form->mapToGlobal(form->rect().center());
    xdotool(
        { QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()) });

    for (int round = 1; round <= 3; ++round) {
        xdotoolWhileRunning({ QStringLiteral("keydown"), QStringLiteral("ctrl+shift") });
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return WholeWindow(inputRegion(), form->size()); }, WaitMs))
            << "round " << round << ": no input while held";
        xdotoolWhileRunning({ QStringLiteral("keyup"), QStringLiteral("ctrl+shift") });
        EXPECT_TRUE(QTest::qWaitFor([&] { return inputRegion().empty(); }, WaitMs))
            << "round " << round << ": input kept after the keys were let go";
    }
    // A chord of the other window's own ends with the keys let go: clicks pass through again.
    xdotoolWhileRunning({ QStringLiteral("key"), QStringLiteral("ctrl+shift+x") });
    QTest::qWait(200);
    EXPECT_TRUE(inputRegion().empty());
    EXPECT_TRUE(options->ClickThrough());
}

TEST_F(FloatingOptionsTest, ClickThroughLeavesAWindowTakenOffTheTopWhereItIs)
{
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !WindowStacking::StaysOnTop(form.get()); }, WaitMs));
    options->SetClickThrough(true);
    options->SetClickThrough(false);
    // Qt would have sent its own stay-on-top flag, still set from the start, along.
    QTest::qWait(300);
    EXPECT_FALSE(WindowStacking::StaysOnTop(form.get()));
    EXPECT_FALSE(options->Action(FloatingOption::StayOnTop)->isChecked());
}

TEST_F(FloatingOptionsTest, AllWorkspacesGoesAndComesLive)
{
    x.Watch(id);
    EXPECT_FALSE(options->AllWorkspaces());
    options->SetAllWorkspaces(true);
    EXPECT_TRUE(options->AllWorkspaces());
    // openbox records the desktop (it ignores the sticky state).
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return x.Cardinal(id, "_NET_WM_DESKTOP") == 0xFFFFFFFFUL; }, WaitMs));
    EXPECT_TRUE(WindowWorkspaces::OnAll(form.get()));
    options->SetAllWorkspaces(false);
    EXPECT_FALSE(options->AllWorkspaces());
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.Cardinal(id, "_NET_WM_DESKTOP") == 0UL; }, WaitMs));
    EXPECT_FALSE(WindowWorkspaces::OnAll(form.get()));
    EXPECT_EQ(x.Disruptions(), 0);
}

TEST_F(FloatingOptionsTest, CtrlShiftArrowsAndTheWheelOverTheBarMoveTheSliderATenth)
{
    const struct
    {
        Qt::Key key;
        int position;
        const char *hint;
    } steps[] = {
        { Qt::Key_Down, 235, "90%" },
        { Qt::Key_Down, 214, "80%" },
        { Qt::Key_Down, 194, "70%" },
        { Qt::Key_Up, 214, "80%" },
    };
    for (const auto &step : steps) {
        keys(step.key);
        EXPECT_EQ(form->TrackBar1->value(), step.position);
        EXPECT_EQ(form->TrackBar1->toolTip(), QString::fromLatin1(step.hint));
        EXPECT_EQ(WindowOpacity::AlphaBlendValue(form.get()), step.position);
        EXPECT_TRUE(opacityShown(step.position)) << step.hint;
    }

    // A real wheel notch (X button 5) over the bar's empty area right of the slider, and over
    // a check box, which leaves the wheel to the bar.
    for (const QPoint onBar : { QPoint(600, 10), QPoint(40, 12) }) {
        const int before = form->TrackBar1->value();
        const QPoint at = form->Panel2->mapToGlobal(onBar);
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    { QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                      QString::number(at.x()), QString::number(at.y()),
                                      QStringLiteral("click"), QStringLiteral("5") }),
                  0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->TrackBar1->value() != before; }, WaitMs));
        EXPECT_EQ(form->TrackBar1->value(), before == 214 ? 194 : 173);
        EXPECT_TRUE(opacityShown(form->TrackBar1->value()));
    }
    EXPECT_EQ(form->TrackBar1->toolTip(), QStringLiteral("60%"));
}

TEST_F(FloatingOptionsTest, BarsHiddenLeaveThePageTheWholeWindowAndComeBack)
{
    const QRect geometry = form->geometry();
    keys(Qt::Key_B);
    EXPECT_TRUE(options->BarsHidden());
    EXPECT_TRUE(form->Panel1->isHidden());
    EXPECT_TRUE(form->Panel2->isHidden());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->EdgeBrowser1->geometry() == form->rect(); }, WaitMs));
    EXPECT_EQ(form->geometry(), geometry);
    // The keys still work with the bars gone.
    keys(Qt::Key_Down);
    EXPECT_EQ(form->TrackBar1->value(), 235);
    keys(Qt::Key_B);
    EXPECT_FALSE(form->Panel1->isHidden());
    EXPECT_FALSE(form->Panel2->isHidden());
    EXPECT_EQ(form->geometry(), geometry);
}

TEST_F(FloatingOptionsTest, TheBarsEmptyAreaOpensTheMenuWithEveryEntryItsKeyAndWhyNot)
{
    // A check box keeps its own right click.
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {},
                      form->CheckBox1->mapTo(form.get(), QPoint(10, 8)));
    QTest::qWait(300);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    QMenu *menu = rightClick(form->Panel2->mapTo(form.get(), QPoint(600, 12)));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts << action->text();
        EXPECT_FALSE(action->shortcut().isEmpty()) << action->text().toStdString();
        EXPECT_TRUE(action->shortcut().toString().startsWith(u"Ctrl+Shift+"));
        if (!action->isEnabled())
            EXPECT_NE(action->toolTip(), action->text()) << action->text().toStdString();
    }
    EXPECT_EQ(texts.size(), 8);
    // A screen reader says each entry and its key.
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(access, nullptr);
    int named = 0;
    for (int i = 0; i < access->childCount(); ++i) {
        QAccessibleInterface *entry = access->child(i);
        if (entry->role() == QAccessible::Separator)
            continue;
        EXPECT_TRUE(texts.contains(entry->text(QAccessible::Name)))
            << entry->text(QAccessible::Name).toStdString();
        EXPECT_TRUE(entry->text(QAccessible::Accelerator).startsWith(u"Ctrl+Shift+"));
        ++named;
    }
    EXPECT_EQ(named, 8);
    EXPECT_TRUE(menu->toolTipsVisible());
    // openbox under Xvfb draws no opacity: the hover option says so; the rest works.
    QAction *hover = options->Action(FloatingOption::OpaqueUnderPointer);
    EXPECT_FALSE(hover->isEnabled());
    EXPECT_TRUE(hover->toolTip().contains(QStringLiteral("コンポジター")));
    EXPECT_TRUE(options->Action(FloatingOption::ClickThrough)->isEnabled());
    EXPECT_TRUE(options->Action(FloatingOption::StayOnTop)->isChecked());

    // The stay-on-top entry is the box: it clears it and its handler runs.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !WindowStacking::StaysOnTop(form.get()); }, WaitMs));
    EXPECT_EQ(form->TrackBar1->accessibleName(), QStringLiteral("透明度"));
}

TEST_F(FloatingOptionsTest, ThePagesOwnMenuHoldsTheOptions)
{
    watchLoading();
    form->EdgeBrowser1->Navigate(QStringLiteral("data:text/html,<title>t</title><p>page"));
    ASSERT_TRUE(waitForPage(QStringLiteral("data:text/html,<title>t</title><p>page")));
    QMenu *menu = rightClick(form->EdgeBrowser1->mapTo(form.get(), QPoint(100, 100)));
    ASSERT_NE(menu, nullptr);
    QMenu *options = nullptr;
    for (QAction *action : menu->actions())
        if (action->menu() && action->menu()->objectName() == u"OptionsMenu")
            options = action->menu();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->title(), QStringLiteral("ウィンドウのオプション"));
    EXPECT_GT(menu->actions().size(), 2); // the engine's own entries stay
    menu->close();
}

TEST_F(FloatingOptionsTest, OpaqueUnderThePointerOnceItRestsAndNotWhileAMenuIsOpen)
{
    // A compositor of the test's own: it owns the selection that says one runs.
    const Atom selection = XInternAtom(x.display(), "_NET_WM_CM_S0", False);
    const Window owner
        = XCreateSimpleWindow(x.display(), DefaultRootWindow(x.display()), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x.display(), selection, owner, CurrentTime);
    XSync(x.display(), False);
    options->UpdateStates();
    ASSERT_TRUE(options->Action(FloatingOption::OpaqueUnderPointer)->isEnabled());

    QCursor::setPos(form->geometry().bottomRight() + QPoint(100, 100));
    keys(Qt::Key_Down);
    keys(Qt::Key_O);
    ASSERT_TRUE(options->OpaqueUnderPointer());
    EXPECT_EQ(WindowOpacity::AlphaBlendValue(form.get()), 235);

    QCursor::setPos(form->mapToGlobal(QPoint(400, 200)));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return WindowOpacity::AlphaBlendValue(form.get()) == 255; }, WaitMs));

    // The bar's menu takes the pointer: the window stays opaque while it is open.
    QMenu *menu = rightClick(form->Panel2->mapTo(form.get(), QPoint(600, 12)));
    ASSERT_NE(menu, nullptr);
    QCursor::setPos(menu->geometry().center());
    QTest::qWait(800);
    EXPECT_EQ(WindowOpacity::AlphaBlendValue(form.get()), 255);
    menu->close();

    QCursor::setPos(form->geometry().bottomRight() + QPoint(100, 100));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return WindowOpacity::AlphaBlendValue(form.get()) == 235; }, WaitMs));
    keys(Qt::Key_O);
    EXPECT_FALSE(options->OpaqueUnderPointer());
    XSetSelectionOwner(x.display(), selection, None, CurrentTime);
    XDestroyWindow(x.display(), owner);
    XSync(x.display(), False);
}

TEST_F(FloatingOptionsTest, APagesFullScreenStaysInsideTheWindowAndTheBarsAsChosen)
{
    const QString page
        = QStringLiteral("data:text/html,<title>v</title><body style='margin:0;height:100%25' "
                         "onclick='document.documentElement.requestFullscreen()'>video</body>");
    watchLoading();
    form->EdgeBrowser1->Navigate(page);
    ASSERT_TRUE(waitForPage(page));
    QWebEngineView *view = form->EdgeBrowser1->View();
    auto *fullScreen = view->findChild<FullScreen *>();
    ASSERT_NE(fullScreen, nullptr);
    keys(Qt::Key_F);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fullScreen->InWindow(); }, WaitMs));
    keys(Qt::Key_Down);
    const QRect geometry = form->geometry();

    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    ASSERT_TRUE(PageInput::ClickUntil(
        target, QPoint(50, 50), Qt::LeftButton, [&] { return fullScreen->Active(); }, WaitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->Panel1->isHidden() && form->EdgeBrowser1->geometry() == form->rect(); },
        WaitMs));
    EXPECT_TRUE(form->Panel2->isHidden());
    EXPECT_FALSE(form->isFullScreen());
    EXPECT_EQ(form->geometry(), geometry);
    EXPECT_EQ(WindowOpacity::AlphaBlendValue(form.get()), 235);

    // The bars hidden meanwhile stay hidden when the page leaves full screen.
    keys(Qt::Key_B);
    QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fullScreen->Active(); }, WaitMs));
    EXPECT_TRUE(form->Panel1->isHidden());
    EXPECT_TRUE(form->Panel2->isHidden());
    EXPECT_EQ(form->geometry(), geometry);
    keys(Qt::Key_B);
    EXPECT_FALSE(form->Panel1->isHidden());
    EXPECT_FALSE(form->Panel2->isHidden());
}
