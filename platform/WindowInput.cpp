// Click-through as the window's X input shape, set on the live window.
#include "platform/WindowInput.h"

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
    Display *display = QtX11Display();
    if (!display)
        return;
    const auto id = static_cast<Window>(top->winId());
    // The input shape alone, never Qt's Qt::WindowTransparentForInput: with that flag set the
    // keys typed while the window has the focus never reached it (measured under Xvfb), and a
    // quick Ctrl+Shift+T there was lost whenever the flag came back before Qt handed the T
    // over. An empty shape passes the pointer on; no shape at all is the window's whole area,
    // whatever its size becomes.
    if (passThrough)
        XShapeCombineRectangles(display, id, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    else
        XShapeCombineMask(display, id, ShapeInput, 0, 0, None, ShapeSet);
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
