// EWMH state and desktop requests and reads for the window adapters.
#include "platform/NetWmState.h"

#include "platform/X11Connection.h"

#include <QWidget>
#include <vector>

// Xlib's macros clash with Qt's names, so it comes after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// False lets the server create an atom it does not know yet, so an unused name still gives a valid
// atom.
Atom atom(Display *display, const char *name)
{
    return XInternAtom(display, name, False);
}

// Sends an EWMH request: the event names the window it is about but is delivered to the root,
// where the window manager listens.
void sendToRoot(Display *display, Window window, const char *type, const long (&data)[5])
{
    // The message goes to the root of the window's own screen.
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes))
        root = attributes.root;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.send_event = True;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, type);
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    // These two masks pick the clients that selected substructure events on the root, which the
    // window manager does.
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Only pushes the request out and waits for no answer, so Has() or Desktop() called right
    // afterwards may still read the old value.
    XFlush(display);
}

// The 32-bit items of a property (Xlib hands them back as longs), or none.
std::optional<std::vector<long>> items(Display *display, Window window, const char *name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units, so at most 1024 items are read. Success also covers a
    // missing property or one of another type, which is why type and format are tested below.
    if (XGetWindowProperty(display, window, atom(display, name), 0, 1024, False, type, &actualType,
                           &format, &count, &remaining, &data)
        != Success)
        return std::nullopt;
    std::optional<std::vector<long>> result;
    if (data && actualType == type && format == 32) {
        const auto *longs = reinterpret_cast<const long *>(data);
        result.emplace(longs, longs + count);
    }
    if (data)
        XFree(data);
    return result;
}

// The EWMH source indication: 1 marks a normal application, 2 a pager.
constexpr long SourceApplication = 1;

} // namespace

unsigned long NetWmState::ShownWindow(const QWidget *widget)
{
    const QWidget *top = widget->window();
    if (!top->isVisible() || !QtX11Display())
        return 0;
    // internalWinId() returns 0 where no native window exists, while winId() would create one.
    return top->internalWinId();
}

// The message holds the action, two atoms and the source. Adding one state gives { 1, atom, 0, 1,
// 0 }, the 0 in third place meaning no second state.
void NetWmState::Request(unsigned long window, bool add, const char *first, const char *second)
{
    Display *display = QtX11Display();
    if (!display || !window)
        return;
    constexpr long Remove = 0, Add = 1;
    const long data[5]
        = { add ? Add : Remove, static_cast<long>(atom(display, first)),
            second ? static_cast<long>(atom(display, second)) : 0L, SourceApplication, 0 };
    sendToRoot(display, window, "_NET_WM_STATE", data);
}

// Reads the property from the server at each call; a missing property counts as the state not
// being set.
bool NetWmState::Has(unsigned long window, const char *state)
{
    Display *display = QtX11Display();
    if (!display || !window)
        return false;
    const auto states = items(display, window, "_NET_WM_STATE", XA_ATOM);
    const long wanted = static_cast<long>(atom(display, state));
    return states && std::find(states->begin(), states->end(), wanted) != states->end();
}

void NetWmState::RequestDesktop(unsigned long window, unsigned long desktop)
{
    Display *display = QtX11Display();
    if (!display || !window)
        return;
    // Here the source comes second, unlike in the state message: desktop 2 is sent as { 2, 1, 0,
    // 0, 0 }.
    const long data[5] = { static_cast<long>(desktop), SourceApplication, 0, 0, 0 };
    sendToRoot(display, window, "_NET_WM_DESKTOP", data);
}

std::optional<unsigned long> NetWmState::Desktop(unsigned long window)
{
    Display *display = QtX11Display();
    if (!display)
        return std::nullopt;
    const auto value = window
        ? items(display, window, "_NET_WM_DESKTOP", XA_CARDINAL)
        : items(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    if (!value || value->size() != 1)
        return std::nullopt;
    // Where long has 64 bits, Xlib sign-extends each item, so 0xFFFFFFFF (every desktop) arrives
    // as -1. The mask turns it back into 4294967295, the value callers compare with.
    return static_cast<unsigned long>(value->front()) & 0xffffffffUL;
}

// Reads the list, edits it and writes it back whole, so the other states stay. No window manager
// takes part, so this suits only a window not yet mapped.
void NetWmState::SetUnmapped(unsigned long window, bool add, const char *state)
{
    Display *display = QtX11Display();
    if (!display || !window)
        return;
    std::vector<long> states
        = items(display, window, "_NET_WM_STATE", XA_ATOM).value_or(std::vector<long> {});
    const long wanted = static_cast<long>(atom(display, state));
    // Removing first keeps an added state from appearing twice: adding A to { A, B } gives { B, A
    // }.
    std::erase(states, wanted);
    if (add)
        states.push_back(wanted);
    // Format 32 makes Xlib read an array of longs even where long has 64 bits, so the vector must
    // hold long, not a 32-bit type.
    XChangeProperty(display, window, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(states.data()),
                    static_cast<int>(states.size()));
    XFlush(display);
}

// Without a desktop the property is deleted, which leaves the choice to the window manager;
// writing 0 would instead ask for the first desktop.
void NetWmState::SetDesktopUnmapped(unsigned long window, std::optional<unsigned long> desktop)
{
    Display *display = QtX11Display();
    if (!display || !window)
        return;
    const Atom property = atom(display, "_NET_WM_DESKTOP");
    if (desktop) {
        const long value = static_cast<long>(*desktop);
        XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&value), 1);
    } else {
        XDeleteProperty(display, window, property);
    }
    XFlush(display);
}
