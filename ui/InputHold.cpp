#include "ui/InputHold.h"

#include "ui/WindowSystemInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWindow>

#include <memory>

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
                WindowSystemInput::Mouse(window, local, global, buttons, button, type, modifiers,
                                         timestamp);
        });
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        // Taken whole, so Qt makes no mouse event of it now; replayed as the window system's
        // own, a touch no widget takes becomes mouse input then, as it would have (Qt makes
        // that mouse input only of touch from the window system).
        auto *touch = static_cast<QTouchEvent *>(event);
        touch->setAccepted(true);
        keep_([window, device = QPointer<const QPointingDevice>(touch->pointingDevice()),
               points = touch->points(), modifiers = touch->modifiers()] {
            if (window && device)
                WindowSystemInput::Touch(window, device, points, modifiers);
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
                WindowSystemInput::Mouse(window, local, global, replayed->buttons(),
                                         replayed->button(), MouseTypeFor(replayed->type()),
                                         replayed->modifiers(), replayed->timestamp());
        });
        return true;
    }
    default: {
        // Keys, the wheel and context menu requests sent to the window take the window
        // system's road from there on: keys keep the codes the page's engine reads, and a key
        // press is first offered to the shortcuts.
        std::shared_ptr<QEvent> copy(event->clone());
        keep_([window, copy] {
            if (window)
                QCoreApplication::sendEvent(window, copy.get());
        });
        return true;
    }
    }
}
