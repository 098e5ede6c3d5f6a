// The toast: a small notice panel that slides down from the top edge of its window, rests half
// a second and slides back up. It builds its own controls and drives them with two timers.
#pragma once

#include "core/ToastSlide.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

class QFrame;
class QLabel;
class QObject;
class QWidget;
class TForm;
class TTimer;

enum tpMode : std::uint8_t { tpSuccess, tpInfo, tpError };
static_assert(sizeof(tpMode) == 1, "a kind of notice is held in one byte");

class TToastMessage
{
public:
    // Parent must be a TForm; anything else raises "無効なクラス型キャスト" and leaves nothing
    // behind. Builds the box out of sight and still; takes over Parent's resize handler.
    explicit TToastMessage(QWidget *Parent);
    // Releases the box, then the slide timer, then the wait timer; gives the resize handler
    // back (empty) when the window lives on and the handler is still this toast's.
    virtual ~TToastMessage();

    TToastMessage(const TToastMessage &) = delete;
    TToastMessage &operator=(const TToastMessage &) = delete;

    // Shows a notice: texts, stripe colour and icon change at once; the box moves on the
    // following timer ticks. A notice never extends or restarts one already on screen.
    void Toast(tpMode MessageType, const QString &pTitle, const QString &pText);

private:
    // Tests step the timers by hand and swap an icon text through this.
    friend class ToastMessageProbe;
    struct ResizeHook;

    void RegisterColors();
    void CreatePanelBox(QWidget *Parent);
    void PanelBoxPosition(QObject *Sender);
    std::unique_ptr<QImage> Base64ToPng(const QString &StringBase64);
    void Animate(QObject *Sender);
    void Wait(QObject *Sender);

    // The slide as read off the box and the timers, and written back to them.
    ToastSlide SlideState() const;
    void ApplySlide(const ToastSlide &next);

    TTimer *Timer = nullptr; // never used
    QString SuccessImage;
    QString ErrorImage;
    QString InfoImage;
    QPointer<QFrame> PanelBox;
    QFrame *PanelLine = nullptr;
    QLabel *Image = nullptr;
    QLabel *Title = nullptr;
    QLabel *Text = nullptr;
    std::int32_t MaxTop = 0;
    std::int32_t MinTop = 0;
    QPointer<TTimer> TimerAnimation;
    QPointer<TTimer> TimerWaiting;
    QColor PanelBoxColor;
    QColor TitleColor;
    QColor TextColor;
    QColor SuccessColor;
    QColor InfoColor;
    QColor ErrorColor;

    // The window whose resize handler this toast installed.
    QPointer<TForm> HookedForm;
};
