// Whole-window opacity as a byte, 0 invisible to 255 fully opaque, web page included.
#pragma once

class QWidget;

class WindowOpacity
{
public:
    // Applies the value to the window holding widget at once when it differs from the current
    // one; the same value again does nothing. Values outside 0..255 are clamped. On X11 the
    // window carries it as _NET_WM_WINDOW_OPACITY (value × 0x01010101), which a compositing
    // window manager draws; without a compositor the window stays opaque, silently.
    static void SetAlphaBlendValue(QWidget *widget, int value);

    // The value last applied; 255 for a window that was never made translucent.
    static int AlphaBlendValue(const QWidget *widget);

    WindowOpacity() = delete;
};
