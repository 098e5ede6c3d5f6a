// All workspaces through the window manager's desktop and sticky state.
#include "platform/WindowWorkspaces.h"

#include "platform/NetWmState.h"
#include "platform/X11Connection.h"

#include <QWidget>

namespace {
constexpr unsigned long AllDesktops = 0xFFFFFFFFUL;
constexpr const char *Sticky = "_NET_WM_STATE_STICKY";
} // namespace

void WindowWorkspaces::SetOnAll(QWidget *widget, bool all)
{
    QWidget *top = widget->window();
    if (!QtX11Display())
        return;
    if (!top->isVisible()) {
        const unsigned long window = top->winId();
        NetWmState::SetUnmapped(window, all, Sticky);
        NetWmState::SetDesktopUnmapped(
            window, all ? std::optional<unsigned long>(AllDesktops) : std::nullopt);
        return;
    }
    const unsigned long window = NetWmState::ShownWindow(top);
    if (!window)
        return;
    NetWmState::Request(window, all, Sticky);
    // Back to the workspace the user looks at, where the window is seen now.
    NetWmState::RequestDesktop(window, all ? AllDesktops : NetWmState::Desktop(0).value_or(0UL));
}

bool WindowWorkspaces::OnAll(const QWidget *widget)
{
    const unsigned long window = NetWmState::ShownWindow(widget);
    if (!window)
        return false;
    return NetWmState::Desktop(window) == AllDesktops || NetWmState::Has(window, Sticky);
}
