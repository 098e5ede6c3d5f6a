// Qt blinks every text cursor by one application-wide flash time and restarts the blinking
// when that changes: resting sets it to 0 (a steady cursor), blinking gives it back.
#include "ui/CursorBlinkRest.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>
#include <utility>

CursorBlinkRest::CursorBlinkRest(QWidget *box) : QObject(box)
{
    rest_.setSingleShot(true);
    rest_.setInterval(BlinkTime);
    connect(&rest_, &QTimer::timeout, this, &CursorBlinkRest::rest);
    box->installEventFilter(this);
    if (box->hasFocus())
        blink();
}

CursorBlinkRest::~CursorBlinkRest()
{
    if (restedFlashTime_ != 0)
        QGuiApplication::styleHints()->setCursorFlashTime(restedFlashTime_);
}

bool CursorBlinkRest::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
        blink();
        break;
    case QEvent::FocusOut:
        // Other text fields of the program blink as the desktop says.
        rest_.stop();
        if (restedFlashTime_ != 0)
            QGuiApplication::styleHints()->setCursorFlashTime(std::exchange(restedFlashTime_, 0));
        break;
    default:
        break;
    }
    return false;
}

void CursorBlinkRest::blink()
{
    rest_.start();
    if (restedFlashTime_ != 0)
        QGuiApplication::styleHints()->setCursorFlashTime(std::exchange(restedFlashTime_, 0));
}

void CursorBlinkRest::rest()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    if (hints->cursorFlashTime() == 0)
        return; // the desktop does not blink at all
    restedFlashTime_ = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
}
