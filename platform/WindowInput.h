// Makes a top-level window let pointer input pass to what lies below it, or take it again,
// live: the same native window, still mapped, still drawing.
#pragma once

class QWidget;

class WindowInput
{
public:
    // Sets Qt::WindowTransparentForInput on the window's QWindow, which applies at once (on
    // X11 an empty input region). Qt's way back sets the region to the window's size at that
    // moment, which a later resize would outgrow; so on X11 the region is then reset to the
    // window's own shape, which follows every size.
    static void SetPassThrough(QWidget *widget, bool passThrough);

    // Whether a compositing manager runs on the window's screen (X11: the _NET_WM_CM_Sn
    // selection has an owner), the one that draws a window's opacity.
    static bool CompositorRunning(const QWidget *widget);

    WindowInput() = delete;
};
