// A text cursor that blinks only for a while after the user's last key in its box, as GNOME's
// do; then it stays shown, so that a window left alone redraws nothing.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QWidget;

class CursorBlinkRest : public QObject
{
public:
    // How long the cursor blinks after a key, a click or the focus coming to the box.
    static constexpr std::chrono::seconds BlinkTime { 10 };

    // Watches the widget the window system delivers the box's keys to.
    explicit CursorBlinkRest(QWidget *box);
    ~CursorBlinkRest() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void blink();
    void rest();

    QTimer rest_ { this }; // a child: counted among the window's own timers
    // The desktop's blink period while the cursor rests (Qt's flash time is one setting for
    // the whole program); 0 while it blinks.
    int restedFlashTime_ = 0;
};
