// The title a top-level window shows, exactly: an empty title stays empty on the window system.
#pragma once

class QString;
class QWidget;

class WindowTitle
{
public:
    // Sets the title of the window holding widget. On X11 Qt would show the application's
    // name for an empty title (in _NET_WM_NAME); the window keeps an empty name there instead,
    // also when its native window is made later.
    static void Set(QWidget *widget, const QString &title);

    WindowTitle() = delete;
};
