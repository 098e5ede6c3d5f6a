// The main window on native Wayland, where the program draws its own title bar: framed from
// the moment it is first on screen, before any page and after the web view arrives, and the
// window options and the floating ones the compositor will not do disabled with their reasons. Runs
// inside a Wayland compositor (e2e_gnome_wayland_window); anywhere else it fails, since it would
// check nothing of what it names.
#include "core/DisplayPlatform.h"
#include "core/FloatingOptions.h"
#include "platform/TEdgeBrowser.h"
#include "ui/FloatingOptions.h"
#include "ui/TTrackBar.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>
#include <gtest/gtest.h>

TEST(WaylandWindow, FramedFromTheFirstMomentAndTheOptionsSayWhyTheyAreOff)
{
    if (!QGuiApplication::platformName().startsWith(u"wayland"))
        FAIL() << "needs native Wayland; on " << qPrintable(QGuiApplication::platformName());

    TForm1 form;
    QSignalSpy created(form.EdgeBrowser1, &TEdgeBrowser::Created);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWindow *window = form.windowHandle();
    ASSERT_NE(window, nullptr);
    // The title bar is there when the window is first exposed, with no page in the view.
    const QMargins first = window->frameMargins();
    EXPECT_GT(first.top(), 0) << "no title bar when first shown";
    EXPECT_TRUE(!form.EdgeBrowser1->View() || form.EdgeBrowser1->View()->url().isEmpty());

    // The view arriving with the first page changes neither the native window nor its frame.
    form.EdgeBrowser1->Navigate(QStringLiteral("data:text/html,<title>first</title><p>page"));
    ASSERT_TRUE(created.count() > 0 || created.wait(20000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form.EdgeBrowser1->View()->title() == u"first"; }, 20000));
    EXPECT_EQ(form.windowHandle(), window);
    EXPECT_EQ(window->frameMargins(), first);
    EXPECT_TRUE(window->isExposed());

    const WindowOptionsSupport support = WindowOptionsOn(QGuiApplication::platformName());
    EXPECT_FALSE(form.CheckBox1->isEnabled());
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.CheckBox1->toolTip(), support.StayOnTopReason);
    EXPECT_FALSE(form.TrackBar1->isEnabled());
    EXPECT_EQ(form.TrackBar1->toolTip(), support.OpacityReason);
}

TEST(WaylandWindow, TheFloatingOptionsTheCompositorWillNotDoAreOffAndSayWhy)
{
    if (!QGuiApplication::platformName().startsWith(u"wayland"))
        FAIL() << "needs native Wayland; on " << qPrintable(QGuiApplication::platformName());

    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    FloatingOptions *options = form.Floating();
    const FloatingPlatform platform { QGuiApplication::platformName(), false };
    for (const FloatingEntry &entry : FloatingEntries()) {
        QAction *action = options->Action(entry.Option);
        const FloatingOptionState state = FloatingOptionStateOn(entry.Option, platform);
        EXPECT_EQ(action->isEnabled(), state.Enabled) << entry.Text.toStdString();
        if (!state.Enabled)
            EXPECT_EQ(action->toolTip(), state.Reason) << entry.Text.toStdString();
    }
    EXPECT_FALSE(options->Action(FloatingOption::ClickThrough)->isEnabled());
    EXPECT_TRUE(options->Action(FloatingOption::BarsHidden)->isEnabled());

    // Asked from outside all the same (the command line), they stay off.
    options->SetClickThrough(true);
    options->SetAllWorkspaces(true);
    EXPECT_FALSE(options->ClickThrough());
    EXPECT_FALSE(options->AllWorkspaces());
    EXPECT_FALSE(options->Action(FloatingOption::ClickThrough)->isChecked());
    EXPECT_FALSE(form.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
}
