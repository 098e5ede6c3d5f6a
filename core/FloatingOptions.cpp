// The options' menu table and the rule of where each of them works.
#include "core/FloatingOptions.h"

#include "core/DisplayPlatform.h"

#include <algorithm>

// The table is built on the first call and shared from then on, so callers may keep the reference.
// The row count is part of the type: with only seven rows, the eighth would be zero-filled and
// pass for a second ClickThrough without text.
const std::array<FloatingEntry, 8> &FloatingEntries()
{
    static const std::array<FloatingEntry, 8> entries { {
        { FloatingOption::ClickThrough, QStringLiteral("クリック透過"),
          QStringLiteral("Ctrl+Shift+T"), true },
        { FloatingOption::AllWorkspaces, QStringLiteral("すべてのワークスペースに表示"),
          QStringLiteral("Ctrl+Shift+A"), true },
        { FloatingOption::StayOnTop, QStringLiteral("最前面表示"), QStringLiteral("Ctrl+Shift+P"),
          true },
        { FloatingOption::OpacityUp, QStringLiteral("濃くする"), QStringLiteral("Ctrl+Shift+Up"),
          false },
        { FloatingOption::OpacityDown, QStringLiteral("薄くする"),
          QStringLiteral("Ctrl+Shift+Down"), false },
        { FloatingOption::OpaqueUnderPointer, QStringLiteral("ポインタが乗ったら不透明"),
          QStringLiteral("Ctrl+Shift+O"), true },
        { FloatingOption::PageFullScreenInWindow, QStringLiteral("ページの全画面をウィンドウ内に"),
          QStringLiteral("Ctrl+Shift+F"), true },
        { FloatingOption::BarsHidden, QStringLiteral("バーを隠す"), QStringLiteral("Ctrl+Shift+B"),
          true },
    } };
    return entries;
}

// Finds the row by option, not by position, so the menu order can change freely. The result is
// dereferenced unchecked, which relies on each enumerator having a row in the table.
const FloatingEntry &FloatingEntryFor(FloatingOption option)
{
    const auto &entries = FloatingEntries();
    return *std::find_if(entries.begin(), entries.end(),
                         [option](const FloatingEntry &entry) { return entry.Option == option; });
}

FloatingOptionState FloatingOptionStateOn(FloatingOption option, const FloatingPlatform &platform)
{
    const WindowOptionsSupport support = WindowOptionsOn(platform.PlatformName);
    const bool x11 = platform.PlatformName == u"xcb";
    const bool wayland = platform.PlatformName.startsWith(u"wayland");
    // what is the end of a sentence, so it must read on after "では". For a platform named
    // "offscreen" the second form gives "この表示環境（offscreen）では" followed by what.
    const auto notHere = [&](const QString &what) -> FloatingOptionState {
        if (wayland)
            return { false,
                     QStringLiteral("Wayland では%1（X11 または XWayland で起動すると使えます）")
                         .arg(what) };
        return { false,
                 QStringLiteral("この表示環境（%1）では%2").arg(platform.PlatformName, what) };
    };

    switch (option) {
    case FloatingOption::ClickThrough:
        // The way back watches Ctrl+Shift while another window has the keyboard, which only
        // the X server tells a window.
        if (!x11)
            return notHere(QStringLiteral("ほかのウィンドウの上で Ctrl+Shift を確かめられないため、"
                                          "クリック透過は使えません"));
        return { true, {} };
    case FloatingOption::AllWorkspaces:
        if (!x11)
            return notHere(QStringLiteral(
                "ウィンドウが自分をすべてのワークスペースに置けないため、使えません"));
        return { true, {} };
    case FloatingOption::StayOnTop:
        return { support.StayOnTop, support.StayOnTopReason };
    case FloatingOption::OpacityUp:
    case FloatingOption::OpacityDown:
        // They move the slider, which works wherever the slider does.
        return { support.Opacity, support.OpacityReason };
    case FloatingOption::OpaqueUnderPointer:
        // Opacity is asked first: where the window cannot have it at all, a missing compositor
        // would be the wrong reason to show.
        if (!support.Opacity)
            return { false, support.OpacityReason };
        if (!platform.CompositorRunning)
            return { false,
                     QStringLiteral("透明度を描くコンポジターが動いていないため、使えません") };
        return { true, {} };
    case FloatingOption::PageFullScreenInWindow:
    case FloatingOption::BarsHidden:
        return { true, {} };
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new option lacks a case.
    return { false, {} };
}

FloatingNotice ClickThroughNotice(const FloatingPlatform &platform, bool holdSeen)
{
    // Broken where a reader pauses, not where the notice's width would break it.
    const QString title = QStringLiteral("クリック透過");
    // An xcb window in a Wayland session still gets click-through enabled, since
    // FloatingOptionStateOn tests only the platform name for it. The session therefore counts
    // here: even with holdSeen true, WaylandSession leads to the icon's menu.
    if (holdSeen && !platform.WaylandSession)
        return { title, QStringLiteral("Ctrl+Shift を押したまま\n右クリックで戻せます") };
    return { title, QStringLiteral("アプリのアイコンの\nメニューから戻せます") };
}
