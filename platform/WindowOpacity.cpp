// Sets and reads the top-level window's opacity and makes the X server apply it at once.
#include "platform/WindowOpacity.h"

#include "platform/X11Connection.h"

#include <QWidget>

// Xlib's macros clash with Qt's names, so it comes after every Qt header.
#include <X11/Xlib.h>

namespace {

constexpr int Opaque = 255;

// Qt queues the property change on its X connection and sends it only when other X traffic
// comes along; with nothing else going on the window would keep its old opacity.
void sendNow()
{
    if (Display *display = QtX11Display())
        XFlush(display);
}

} // namespace

void WindowOpacity::SetAlphaBlendValue(QWidget *widget, int value)
{
    value = qBound(0, value, Opaque);
    if (value == AlphaBlendValue(widget))
        return;
    widget->window()->setWindowOpacity(value / qreal(Opaque));
    sendNow();
}

int WindowOpacity::AlphaBlendValue(const QWidget *widget)
{
    // Qt keeps the level as a byte itself; v / 255.0 comes back as exactly v for every byte.
    return qRound(widget->window()->windowOpacity() * Opaque);
}
