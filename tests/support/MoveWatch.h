#pragma once

// Follows a widget's moves as they happen (install it as the widget's event filter), so that a
// measurement inside a real event loop sees every position the timers set.

#include <QEvent>
#include <QMoveEvent>
#include <QObject>

#include <functional>

class MoveWatch : public QObject
{
public:
    std::function<void(int y)> OnMove;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move)
            OnMove(static_cast<QMoveEvent *>(event)->pos().y());
        return false;
    }
};
