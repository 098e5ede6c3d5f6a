// Follows whether Ctrl+Shift is held anywhere on the X server, from the server's raw key events,
// while another window has the keyboard: the way back from click-through. No timer, no polling.
#pragma once

#include "core/ClickThroughInput.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <vector>

class CtrlShiftWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit CtrlShiftWatch(QObject *parent = nullptr);
    ~CtrlShiftWatch() override;

    // Starts following the keys from the state the keyboard has now. False where the X server
    // cannot report them (not on X11, or without XInput 2): then nothing is followed.
    bool Start();
    // Stops following; the X server then sends nothing more.
    void Stop();
    bool Held() const { return hold_.Held(); }

signals:
    void Changed(bool held);

protected:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    bool select(bool on);

    bool watching_ = false;
    unsigned char opcode_ = 0; // XInput's major opcode on Qt's connection
    std::vector<unsigned> controlKeys_;
    std::vector<unsigned> shiftKeys_;
    CtrlShiftHold hold_;
};
