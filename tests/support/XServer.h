// Test support: a second connection to the X server for window tests, to read what the window
// manager and Qt have written and to act as another client. Include it after every Qt header:
// Xlib's macros clash with Qt's names.
#pragma once

#include <QPoint>
#include <QRect>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

// A second connection to the X server: sees what the window manager and Qt have written, and
// acts on windows as another client would.
class XServer
{
public:
    XServer() : display_(XOpenDisplay(nullptr)) { }
    ~XServer()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool Open() const { return display_ != nullptr; }
    Display *display() const { return display_; }

    Atom Intern(const char *name) { return XInternAtom(display_, name, False); }

    // The 32-bit items of a property, or none when the window does not carry it.
    std::optional<std::vector<unsigned long>> Property(Window window, const char *name, Atom type)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display_, window, Intern(name), 0, 1024, False, type, &actualType,
                               &format, &count, &remaining, &data)
                != Success
            || actualType != type || format != 32) {
            if (data)
                XFree(data);
            return std::nullopt;
        }
        std::vector<unsigned long> items;
        const auto *longs = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < count; ++i)
            items.push_back(longs[i] & 0xffffffffUL);
        XFree(data);
        return items;
    }

    // The bytes of an 8-bit property of any type (a name, a class), or none when the window does
    // not carry it.
    std::optional<std::string> Text(Window window, const char *name)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display_, window, Intern(name), 0, 4096, False, AnyPropertyType,
                               &actualType, &format, &count, &remaining, &data)
                != Success
            || actualType == None || format != 8) {
            if (data)
                XFree(data);
            return std::nullopt;
        }
        std::string text(reinterpret_cast<const char *>(data), count);
        XFree(data);
        return text;
    }

    bool HasState(Window window, const char *state)
    {
        const auto states = Property(window, "_NET_WM_STATE", XA_ATOM);
        const unsigned long wanted = Intern(state);
        return states && std::find(states->begin(), states->end(), wanted) != states->end();
    }

    Window ActiveWindow()
    {
        const auto active = Property(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return active && !active->empty() ? active->front() : 0;
    }

    // Asks the window manager to activate the window as a pager would: the window manager
    // obeys that at once, where it may refuse an application's own request.
    void Activate(Window window)
    {
        constexpr long SourcePager = 2;
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = Intern("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = SourcePager;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, DefaultRootWindow(display_), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(display_, False);
    }

    // True when upper is stacked above lower (the window manager's list runs bottom to top).
    bool StackedAbove(Window upper, Window lower)
    {
        const auto stack
            = Property(DefaultRootWindow(display_), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
        if (!stack)
            return false;
        const auto u = std::find(stack->begin(), stack->end(), upper);
        const auto l = std::find(stack->begin(), stack->end(), lower);
        return u != stack->end() && l != stack->end() && u > l;
    }

    std::optional<unsigned long> Opacity(Window window)
    {
        return Cardinal(window, "_NET_WM_WINDOW_OPACITY");
    }

    // A single 32-bit item of a property, or none.
    std::optional<unsigned long> Cardinal(Window window, const char *name)
    {
        const auto value = Property(window, name, XA_CARDINAL);
        if (!value || value->size() != 1)
            return std::nullopt;
        return value->front();
    }

    // The rectangles that take pointer input, in window coordinates.
    std::vector<QRect> InputRegion(Window window)
    {
        int count = 0, ordering = 0;
        XRectangle *rects = XShapeGetRectangles(display_, window, ShapeInput, &count, &ordering);
        std::vector<QRect> result;
        for (int i = 0; i < count; ++i)
            result.emplace_back(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        if (rects)
            XFree(rects);
        return result;
    }

    void SetOpacity(Window window, unsigned long value)
    {
        const long data = static_cast<long>(value);
        XChangeProperty(display_, window, Intern("_NET_WM_WINDOW_OPACITY"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(&data), 1);
        XSync(display_, False);
    }

    // The window's top-left corner on the screen, as the server sees it.
    QPoint RootPosition(Window window)
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return { x, y };
    }

    bool Viewable(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display_, window, &attributes)
            && attributes.map_state == IsViewable;
    }

    // From now on, records the window being unmapped, re-framed or destroyed.
    void Watch(Window window)
    {
        XSelectInput(display_, window, StructureNotifyMask);
        XSync(display_, False);
    }

    // How often the watched window was unmapped, reparented or destroyed so far.
    int Disruptions()
    {
        XSync(display_, False);
        int count = 0;
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == UnmapNotify || event.type == ReparentNotify
                || event.type == DestroyNotify)
                ++count;
        }
        return count;
    }

private:
    Display *display_;
};
