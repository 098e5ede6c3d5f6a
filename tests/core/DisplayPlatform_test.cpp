// The start's platform choice over every combination of what the desktop offers, and the
// window options on the platforms Qt may end up on.
#include "core/DisplayPlatform.h"

#include <gtest/gtest.h>

TEST(PreferredPlatform, XcbOnlyInAWaylandSessionWithAnXServerAndNoChoiceOfTheUser)
{
    const struct
    {
        bool wayland, xServer, chosen;
        const char *platform;
    } cases[] = {
        // GNOME or KDE Wayland with XWayland: X11, where the window options work.
        { true, true, false, "xcb" },
        // The user's own choice stands, whatever it is.
        { true, true, true, "" },
        { true, false, true, "" },
        { false, true, true, "" },
        // No X server: Wayland is all there is.
        { true, false, false, "" },
        // An X11 session: Qt picks X11 itself.
        { false, true, false, "" },
        // Nothing at all: Qt reports that itself.
        { false, false, false, "" },
    };
    for (const auto &c : cases) {
        const DisplaySession session { c.wayland, c.xServer, c.chosen };
        EXPECT_EQ(PreferredPlatform(session), QString::fromLatin1(c.platform))
            << "wayland " << c.wayland << ", X server " << c.xServer << ", chosen " << c.chosen;
    }
}

TEST(WindowOptionsOn, WorkOnX11OnlyAndSayWhyElsewhere)
{
    const struct
    {
        const char *platform;
        bool works;
        const char *mentions; // in both reasons
    } cases[] = {
        { "xcb", true, "" },
        { "wayland", false, "Wayland" },
        { "wayland-egl", false, "Wayland" },
        { "offscreen", false, "offscreen" },
        { "eglfs", false, "eglfs" },
    };
    for (const auto &c : cases) {
        const WindowOptionsSupport support = WindowOptionsOn(QString::fromLatin1(c.platform));
        EXPECT_EQ(support.StayOnTop, c.works) << c.platform;
        EXPECT_EQ(support.Opacity, c.works) << c.platform;
        EXPECT_EQ(support.StayOnTopReason.isEmpty(), c.works) << c.platform;
        EXPECT_EQ(support.OpacityReason.isEmpty(), c.works) << c.platform;
        if (c.works)
            continue;
        const QString mentions = QString::fromLatin1(c.mentions);
        EXPECT_TRUE(support.StayOnTopReason.contains(mentions)) << c.platform;
        EXPECT_TRUE(support.OpacityReason.contains(mentions)) << c.platform;
        EXPECT_TRUE(support.StayOnTopReason.contains(QStringLiteral("最前面表示"))) << c.platform;
        EXPECT_TRUE(support.OpacityReason.contains(QStringLiteral("透明度"))) << c.platform;
    }
}
