// Where each floating option works and what a disabled one says, and the menu table's keys.
#include "core/FloatingOptions.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(FloatingOptionStateOn, EachOptionByPlatformAndCompositor)
{
    using O = FloatingOption;
    const struct
    {
        const char *platform;
        bool compositor;
        O option;
        bool enabled;
        const char *reasonMentions; // for a disabled entry
    } cases[] = {
        // X11 with a compositor (mutter's Xwayland, KWin, picom): everything.
        { "xcb", true, O::ClickThrough, true, "" },
        { "xcb", true, O::AllWorkspaces, true, "" },
        { "xcb", true, O::StayOnTop, true, "" },
        { "xcb", true, O::OpacityUp, true, "" },
        { "xcb", true, O::OpacityDown, true, "" },
        { "xcb", true, O::OpaqueUnderPointer, true, "" },
        { "xcb", true, O::PageFullScreenInWindow, true, "" },
        { "xcb", true, O::BarsHidden, true, "" },
        // X11 without one (openbox alone): the slider and its keys still set the property a
        // compositor started later draws; only the hover option would be invisible.
        { "xcb", false, O::ClickThrough, true, "" },
        { "xcb", false, O::AllWorkspaces, true, "" },
        { "xcb", false, O::OpacityDown, true, "" },
        { "xcb", false, O::OpaqueUnderPointer, false, "コンポジター" },
        // Native Wayland: what needs the X server is off, each with its own reason.
        { "wayland", true, O::ClickThrough, false, "Ctrl+Shift" },
        { "wayland", true, O::AllWorkspaces, false, "ワークスペース" },
        { "wayland", true, O::StayOnTop, false, "最前面表示" },
        { "wayland-egl", true, O::OpacityUp, false, "透明度" },
        { "wayland", true, O::OpacityDown, false, "透明度" },
        { "wayland", true, O::OpaqueUnderPointer, false, "透明度" },
        { "wayland", false, O::PageFullScreenInWindow, true, "" },
        { "wayland", false, O::BarsHidden, true, "" },
        // Elsewhere the reason names the platform.
        { "offscreen", false, O::ClickThrough, false, "offscreen" },
        { "eglfs", false, O::AllWorkspaces, false, "eglfs" },
        { "offscreen", false, O::BarsHidden, true, "" },
    };
    for (const auto &c : cases) {
        const FloatingOptionState state
            = FloatingOptionStateOn(c.option, { QString::fromLatin1(c.platform), c.compositor });
        const QString label = FloatingEntryFor(c.option).Text;
        SCOPED_TRACE(QStringLiteral("%1, compositor %2, %3")
                         .arg(QString::fromLatin1(c.platform))
                         .arg(c.compositor)
                         .arg(label)
                         .toStdString());
        EXPECT_EQ(state.Enabled, c.enabled);
        EXPECT_EQ(state.Reason.isEmpty(), c.enabled);
        EXPECT_TRUE(state.Reason.contains(QString::fromUtf8(c.reasonMentions)))
            << state.Reason.toStdString();
        if (QString::fromLatin1(c.platform).startsWith(u"wayland") && !c.enabled)
            EXPECT_TRUE(state.Reason.contains(QStringLiteral("XWayland")));
    }
}

TEST(FloatingEntries, EveryEntryHasATextAndItsOwnCtrlShiftKey)
{
    QSet<QString> keys, texts;
    for (const FloatingEntry &entry : FloatingEntries()) {
        EXPECT_FALSE(entry.Text.isEmpty());
        EXPECT_TRUE(entry.Keys.startsWith(u"Ctrl+Shift+")) << entry.Keys.toStdString();
        keys.insert(entry.Keys);
        texts.insert(entry.Text);
        EXPECT_EQ(&FloatingEntryFor(entry.Option), &entry);
    }
    EXPECT_EQ(keys.size(), qsizetype(FloatingEntries().size()));
    EXPECT_EQ(texts.size(), qsizetype(FloatingEntries().size()));
    EXPECT_EQ(FloatingEntryFor(FloatingOption::OpacityDown).Keys, u"Ctrl+Shift+Down");
    EXPECT_EQ(FloatingEntryFor(FloatingOption::OpacityUp).Keys, u"Ctrl+Shift+Up");
    // The stay-on-top entry stands for the box and keeps its text.
    EXPECT_EQ(FloatingEntryFor(FloatingOption::StayOnTop).Text, u"最前面表示");
}

// The way back the notice names is one that works there: the keys only where the X server
// sees every key, the icon's menu elsewhere.
TEST(ClickThroughNotice, NamesTheHoldOnlyWhereEveryKeyIsSeen)
{
    const QString hold = QStringLiteral("Ctrl+Shift を押したまま\n右クリックで戻せます");
    const QString menu = QStringLiteral("アプリのアイコンの\nメニューから戻せます");
    const struct
    {
        bool waylandSession, holdSeen;
        const QString &text;
    } cases[] = {
        { false, true, hold },
        { false, false, menu }, // an X server without XInput 2
        { true, true, menu }, // Xwayland: keys of Wayland windows never reach it
        { true, false, menu },
    };
    for (const auto &c : cases) {
        const FloatingNotice notice
            = ClickThroughNotice({ QStringLiteral("xcb"), false, c.waylandSession }, c.holdSeen);
        EXPECT_EQ(notice.Title, QStringLiteral("クリック透過"));
        EXPECT_EQ(notice.Text, c.text) << c.waylandSession << c.holdSeen;
    }
}
