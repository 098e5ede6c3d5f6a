// Puts a top-level window into the window manager's "above" layer or takes it out, without
// re-creating, hiding, moving or activating it, so a web view inside keeps its page.
#pragma once

class QWidget;

class WindowStacking
{
public:
    // Asks for the window (the one holding widget) to stay above ordinary windows, or not.
    // Before the window is shown, Qt's stay-on-top hint is set and Qt hands it to the window
    // manager when it maps the window. Once shown, on X11 the window manager is asked through
    // the _NET_WM_STATE client message; Qt's flags are left alone because changing them
    // unmaps the window. Elsewhere (Wayland) a shown window cannot change its layer: nothing
    // happens and nothing is reported. A window manager that refuses is ignored as well.
    static void SetStayOnTop(QWidget *widget, bool above);

    // Whether the window is above ordinary windows: for a shown window on X11, what the window
    // manager has recorded in _NET_WM_STATE; otherwise Qt's stay-on-top hint, the request made
    // when the window is shown.
    static bool StaysOnTop(const QWidget *widget);

    WindowStacking() = delete;
};
