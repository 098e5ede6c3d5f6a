// The window manager's per-window states (_NET_WM_STATE) and desktop (_NET_WM_DESKTOP) on Qt's X
// connection: requests go to the root as client messages, answers are read from the window's
// properties, and states are compared by atom, never by name (KWin adds its own beside ours).
#pragma once

#include <optional>

class QWidget;

namespace NetWmState {

// The native window of a shown top-level widget on X11, or 0 (not shown, not X11).
unsigned long ShownWindow(const QWidget *widget);

// Asks the window manager to add or remove up to two states ("_NET_WM_STATE_ABOVE", ...;
// second may be null) on a shown window.
void Request(unsigned long window, bool add, const char *first, const char *second = nullptr);

// Whether the window manager has recorded the state on the window.
bool Has(unsigned long window, const char *state);

// Asks for the window to move to desktop (0xFFFFFFFF: every desktop).
void RequestDesktop(unsigned long window, unsigned long desktop);

// The window's _NET_WM_DESKTOP, or the root's _NET_CURRENT_DESKTOP with window 0; nothing when
// the property is not there.
std::optional<unsigned long> Desktop(unsigned long window);

// Before the window is mapped: writes the state into (or out of) the window's own list and its
// desktop, which the window manager reads when it maps the window.
void SetUnmapped(unsigned long window, bool add, const char *state);
void SetDesktopUnmapped(unsigned long window, std::optional<unsigned long> desktop);

} // namespace NetWmState
