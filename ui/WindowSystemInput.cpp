/*
 * Passes mouse and touch input straight to two QtGui functions declared here by hand, whose
 * parameter types must match the library's exactly or the program won't link.
 */
#include "ui/WindowSystemInput.h"

#include <QEventPoint>
#include <QPointingDevice>
#include <QWindow>

// Exported by QtGui for QtTest, not promised: their names have changed between Qt versions.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT bool qt_handleTouchEventv2(QWindow *window, const QPointingDevice *device,
                                        const QList<QEventPoint> &points,
                                        Qt::KeyboardModifiers mods);

namespace WindowSystemInput {

// A left press has LeftButton in both state and button; its release has NoButton in state,
// LeftButton in button.
void Mouse(QWindow *window, const QPointF &local, const QPointF &global, Qt::MouseButtons state,
           Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers modifiers,
           quint64 timestamp)
{
    // Qt's entry takes an int, so milliseconds above 2147483647 don't fit.
    qt_handleMouseEvent(window, local, global, state, button, type, modifiers, int(timestamp));
}

void Touch(QWindow *window, const QPointingDevice *device, const QList<QEventPoint> &points,
           Qt::KeyboardModifiers modifiers)
{
    // The bool result is dropped, so callers can't learn it from here.
    qt_handleTouchEventv2(window, device, points, modifiers);
}

} // namespace WindowSystemInput
