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
};

struct FloatingOptionState
{
    bool Enabled = false;
    QString Reason; // the disabled entry's tooltip; empty when enabled
};

// Whether the option works on the platform, and why not where it does not.
FloatingOptionState FloatingOptionStateOn(FloatingOption option, const FloatingPlatform &platform);
