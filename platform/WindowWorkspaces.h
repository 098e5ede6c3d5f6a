// Shows a top-level window on every workspace or on the current one only, live, without
// re-creating, hiding or moving it.
#pragma once

class QWidget;

class WindowWorkspaces
{
public:
    // On X11: a shown window is asked for with root client messages, _NET_WM_DESKTOP 0xFFFFFFFF
    // and the _NET_WM_STATE_STICKY state (window managers honour one or the other: openbox the
    // desktop, mutter both); back off, it goes to the current workspace. A window not yet shown
    // carries both as properties, which the window manager reads when it maps it. Elsewhere
    // nothing happens (native Wayland has no way for a window to ask).
    static void SetOnAll(QWidget *widget, bool all);

    // What the window manager has recorded: the desktop 0xFFFFFFFF or the sticky state.
    static bool OnAll(const QWidget *widget);

    WindowWorkspaces() = delete;
};
