// Stay-on-top through the window manager: asks for the "above" state with a client message
// while the window is shown and reads it back from the window's state property.
#include "platform/WindowStacking.h"

#include "platform/X11Connection.h"

#include <QWidget>

// Xlib's macros clash with Qt's names, so it comes after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The native window to talk about: only a shown top-level window on X11 has one the window
// manager manages.
struct ManagedWindow
{
    Display *display = nullptr;
    Window window = 0;
};

ManagedWindow managedWindow(const QWidget *widget)
{
    const QWidget *top = widget->window();
    if (!top->isVisible())
        return {};
    Display *display = QtX11Display();
    if (!display || !top->internalWinId())
        return {};
    return { display, static_cast<Window>(top->internalWinId()) };
}

Atom atom(Display *display, const char *name)
{
    return XInternAtom(display, name, False);
}

void sendAboveState(const ManagedWindow &target, bool above)
{
    // The message goes to the root of the window's own screen.
    Window root = DefaultRootWindow(target.display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(target.display, target.window, &attributes))
        root = attributes.root;

    constexpr long Remove = 0, Add = 1, SourceApplication = 1;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.send_event = True;
    event.xclient.display = target.display;
    event.xclient.window = target.window;
    event.xclient.message_type = atom(target.display, "_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = above ? Add : Remove;
    event.xclient.data.l[1] = static_cast<long>(atom(target.display, "_NET_WM_STATE_ABOVE"));
    // Qt asks for the older KDE state alongside "above" when it maps a stay-on-top window;
    // it goes and comes with it so no window manager keeps the window up through it.
    event.xclient.data.l[2] = static_cast<long>(atom(target.display, "_NET_WM_STATE_STAYS_ON_TOP"));
    event.xclient.data.l[3] = SourceApplication;
    XSendEvent(target.display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(target.display);
}

bool hasAboveState(const ManagedWindow &target)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(target.display, target.window, atom(target.display, "_NET_WM_STATE"), 0,
                           1024, False, XA_ATOM, &type, &format, &count, &remaining, &data)
        != Success)
        return false;
    bool found = false;
    if (data && type == XA_ATOM && format == 32) {
        // Xlib hands 32-bit items back as longs.
        const auto *states = reinterpret_cast<const long *>(data);
        const long above = static_cast<long>(atom(target.display, "_NET_WM_STATE_ABOVE"));
        for (unsigned long i = 0; i < count && !found; ++i)
            found = states[i] == above;
    }
    if (data)
        XFree(data);
    return found;
}

} // namespace

void WindowStacking::SetStayOnTop(QWidget *widget, bool above)
{
    QWidget *top = widget->window();
    if (!top->isVisible()) {
        // Safe while the window is off screen; Qt writes the state when it maps the window.
        top->setWindowFlag(Qt::WindowStaysOnTopHint, above);
        return;
    }
    if (const ManagedWindow target = managedWindow(top); target.display)
        sendAboveState(target, above);
}

bool WindowStacking::StaysOnTop(const QWidget *widget)
{
    if (const ManagedWindow target = managedWindow(widget); target.display)
        return hasAboveState(target);
    return widget->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}
