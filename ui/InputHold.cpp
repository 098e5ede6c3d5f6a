// Holds mouse, wheel, key, touch and pen input to the program's windows while asked to, and replays
// it afterwards as the window system delivers it, so focus follows clicks and shortcuts still act.
#include "ui/InputHold.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWindow>

#include <memory>

// QtGui's own entries for synthetic window-system mouse and touch input (the ones QtTest uses):
// the event goes through the same steps as one from the window system, synchronously, mouse
// events made from a touch that no widget took included.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT bool qt_handleTouchEventv2(QWindow *window, const QPointingDevice *device,
                                        const QList<QEventPoint> &points,
                                        Qt::KeyboardModifiers mods);

namespace {

// The mouse event Qt makes of a pen event that no widget took.
QEvent::Type MouseTypeFor(QEvent::Type tabletType)
{
    switch (tabletType) {
    case QEvent::TabletPress:
        return QEvent::MouseButtonPress;
    case QEvent::TabletRelease:
        return QEvent::MouseButtonRelease;
    default:
        return QEvent::MouseMove;
    }
}

} // namespace

InputHold::InputHold(std::function<bool()> holding, std::function<void(std::function<void()>)> keep)
    : holding_(std::move(holding)), keep_(std::move(keep))
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject *watched, QEvent *event)
{
    // Input from the window system reaches a window first; everything sent on from there, or
    // by the program itself, is not spontaneous.
    if (!event->spontaneous() || !watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        break;
    default:
        return false;
    }
    if (!holding_())
        return false;

    QPointer<QWindow> window(static_cast<QWindow *>(watched));
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken by the window for now, so no shortcut acts before the key is replayed.
        event->accept();
        return true;
    case QEvent::MouseButtonDblClick:
        return true; // made again from the replayed presses
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        keep_([window, local = mouse->position(), global = mouse->globalPosition(),
               buttons = mouse->buttons(), button = mouse->button(), type = mouse->type(),
               modifiers = mouse->modifiers(), timestamp = mouse->timestamp()] {
            if (window)
                qt_handleMouseEvent(window, local, global, buttons, button, type, modifiers,
                                    int(timestamp));
        });
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        // Taken whole, so Qt makes no mouse event of it now; replayed, a touch no widget takes
        // becomes mouse input then, as it would have.
        auto *touch = static_cast<QTouchEvent *>(event);
        touch->setAccepted(true);
        keep_([window, device = QPointer<const QPointingDevice>(touch->pointingDevice()),
               points = touch->points(), modifiers = touch->modifiers()] {
            if (window && device)
                qt_handleTouchEventv2(window, device, points, modifiers);
        });
        return true;
    }
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        // A pen event is offered to the window again; one that nothing takes becomes the mouse
        // event Qt would have made of it.
        auto *pen = static_cast<QTabletEvent *>(event);
        pen->setAccepted(true);
        std::shared_ptr<QEvent> copy(pen->clone());
        // Delivery maps the event's position into the widget it reaches: the mouse event
        // takes the window's.
        keep_([window, copy, local = pen->position(), global = pen->globalPosition()] {
            if (!window)
                return;
            auto *replayed = static_cast<QTabletEvent *>(copy.get());
            replayed->setAccepted(false);
            QCoreApplication::sendEvent(window, replayed);
            if (!replayed->isAccepted() && window)
                qt_handleMouseEvent(window, local, global, replayed->buttons(), replayed->button(),
                                    MouseTypeFor(replayed->type()), replayed->modifiers(),
                                    int(replayed->timestamp()));
        });
        return true;
    }
    default: {
        // Keys keep the window system's codes the page's engine reads; sent anew, a key press
        // is first offered to the shortcuts, as the window system's own is.
        std::shared_ptr<QEvent> copy(event->clone());
        keep_([window, copy] {
            if (window)
                QCoreApplication::sendEvent(window, copy.get());
        });
        return true;
    }
    }
}
