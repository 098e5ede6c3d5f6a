// Click-through through Qt's flag on the live QWindow, and the input shape put right after it.
#include "platform/WindowInput.h"

#include "platform/WindowStacking.h"
#include "platform/X11Connection.h"

#include <QByteArray>
#include <QScreen>
#include <QWidget>
#include <QWindow>

// Xlib's macros clash with Qt's names, so it comes after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

void WindowInput::SetPassThrough(QWidget *widget, bool passThrough)
{
    QWidget *top = widget->window();
    top->winId(); // the QWindow is there from now on
    QWindow *window = top->windowHandle();
    if (!window)
        return;
    // QWindow::setFlags, never QWidget::setWindowFlags: that one re-creates the native window.
    // Qt sends its stay-on-top flag along to the window manager with any flag, so the flag
    // first takes the state the window manager has now (switched since by client messages).
    Qt::WindowFlags flags = window->flags();
    flags.setFlag(Qt::WindowStaysOnTopHint, WindowStacking::StaysOnTop(top));
    flags.setFlag(Qt::WindowTransparentForInput, passThrough);
    window->setFlags(flags);
    Display *display = QtX11Display();
    if (passThrough || !display)
        return;
    // No input shape at all: the window's whole area takes input, whatever its size becomes.
    XShapeCombineMask(display, static_cast<Window>(top->internalWinId()), ShapeInput, 0, 0, None,
                      ShapeSet);
    XFlush(display);
}

bool WindowInput::CompositorRunning(const QWidget *widget)
{
    Display *display = QtX11Display();
    if (!display)
        return false;
    int screen = DefaultScreen(display);
    if (const unsigned long id = widget->window()->internalWinId()) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, static_cast<Window>(id), &attributes))
            screen = XScreenNumberOfScreen(attributes.screen);
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    return XGetSelectionOwner(display, XInternAtom(display, name.constData(), False)) != None;
}
