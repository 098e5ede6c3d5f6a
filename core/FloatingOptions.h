// The floating window's options beyond stay-on-top: their menu texts and keys, and which of them
// the display platform can carry out, with the reason shown where it cannot.
#pragma once

#include <QString>
#include <array>

enum class FloatingOption {
    ClickThrough,
    AllWorkspaces,
    StayOnTop,
    OpacityUp,
    OpacityDown,
    OpaqueUnderPointer,
    PageFullScreenInWindow,
    BarsHidden,
};

// One entry of the options menu: its text (also its accessible name), its key in Qt's portable
// key text, and whether it is an on/off option or a one-shot command.
struct FloatingEntry
{
    FloatingOption Option;
    QString Text;
    QString Keys;
    bool Checkable;
};

// The entries in menu order. Every key holds Ctrl+Shift, the chord that also makes a
// click-through window take input while held.
const std::array<FloatingEntry, 8> &FloatingEntries();
const FloatingEntry &FloatingEntryFor(FloatingOption option);

// What the window system offers, as far as the options care.
struct FloatingPlatform
{
    QString PlatformName; // QGuiApplication::platformName()
    bool CompositorRunning = false; // something draws the window's opacity (X11 only)
    bool WaylandSession = false; // a Wayland compositor runs the desktop (X11 through Xwayland)
};

struct FloatingOptionState
{
    bool Enabled = false;
    QString Reason; // the disabled entry's tooltip; empty when enabled
};

// Whether the option works on the platform, and why not where it does not.
FloatingOptionState FloatingOptionStateOn(FloatingOption option, const FloatingPlatform &platform);

struct FloatingNotice
{
    QString Title;
    QString Text;
};

// The notice shown the first time click-through goes on: the way back that works here.
// holdSeen: the X server reports the keys. In a Wayland session it gets only the keys typed
// while one of its own windows has the focus, so there the way back is the menu of the
// program's icon (the desktop entry's action), which works whichever window has the focus.
FloatingNotice ClickThroughNotice(const FloatingPlatform &platform, bool holdSeen);
