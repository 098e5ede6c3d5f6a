// Mouse and touch input handed to a window as the window system's own, for the input that
// only counts when it enters that way: focus follows a click, presses make a double-click, a
// touch no widget takes becomes mouse input. Qt promises no interface for this: QtGui's private
// entries (those QtTest uses) are declared here alone, and tests/ui/WindowSystemInput_test
// fails when they change. Keys, the wheel and pen events go through QCoreApplication::sendEvent.
#pragma once

#include <QEvent>
#include <QList>
#include <QPointF>

class QEventPoint;
class QPointingDevice;
class QWindow;

namespace WindowSystemInput {

// Delivered at once, through every step a mouse event from the window system takes.
void Mouse(QWindow *window, const QPointF &local, const QPointF &global, Qt::MouseButtons state,
           Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers modifiers,
           quint64 timestamp);
// Delivered at once; when no widget takes it, Qt makes mouse input of it.
void Touch(QWindow *window, const QPointingDevice *device, const QList<QEventPoint> &points,
           Qt::KeyboardModifiers modifiers);

} // namespace WindowSystemInput
