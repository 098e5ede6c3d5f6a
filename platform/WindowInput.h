// Makes a top-level window let pointer input pass to what lies below it, or take it again,
// live: the same native window, still mapped, still drawing.
#pragma once

class QWidget;

class WindowInput
{
public:
    // Empties the window's input shape (X11), which applies at once, or removes it, which
    // leaves the window's whole area taking input whatever its size becomes. Keys still reach
    // the window while it has the keyboard focus.
    static void SetPassThrough(QWidget *widget, bool passThrough);

    // Whether a compositing manager runs on the window's screen (X11: the _NET_WM_CM_Sn
    // selection has an owner), the one that draws a window's opacity.
    static bool CompositorRunning(const QWidget *widget);

    WindowInput() = delete;
};
