// Stay-on-top through the window manager: asks for the "above" state with a client message
// while the window is shown and reads it back from the window's state property.
#include "platform/WindowStacking.h"

#include "platform/NetWmState.h"

#include <QWidget>

void WindowStacking::SetStayOnTop(QWidget *widget, bool above)
{
    QWidget *top = widget->window();
    if (!top->isVisible()) {
        // Safe while the window is off screen; Qt writes the state when it maps the window.
        top->setWindowFlag(Qt::WindowStaysOnTopHint, above);
        return;
    }
    // Qt asks for the older KDE state alongside "above" when it maps a stay-on-top window;
    // it goes and comes with it so no window manager keeps the window up through it.
    if (const unsigned long window = NetWmState::ShownWindow(top))
        NetWmState::Request(window, above, "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STAYS_ON_TOP");
}

bool WindowStacking::StaysOnTop(const QWidget *widget)
{
    if (const unsigned long window = NetWmState::ShownWindow(widget))
        return NetWmState::Has(window, "_NET_WM_STATE_ABOVE");
    return widget->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}
