// Finds Qt's X connection through its native interface, so the adapters send on the same
// connection as Qt and their requests stay in order with Qt's own.
#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

// Xlib's macros clash with Qt's names, so it comes after every Qt header.
#include <X11/Xlib.h>

_XDisplay *QtX11Display()
{
    const auto *app = qGuiApp;
    if (!app)
        return nullptr;
    const auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}
