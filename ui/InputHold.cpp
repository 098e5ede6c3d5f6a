// Holds mouse, wheel and key input to the program's windows while asked to, and replays it
// afterwards as the window system delivers it, so focus follows clicks and shortcuts still act.
#include "ui/InputHold.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include <memory>

// QtGui's own entry for synthetic window-system mouse input (the one QtTest uses): the event
// goes through the same steps as one from the window system, synchronously.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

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
