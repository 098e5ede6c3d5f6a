// Full screen on a page's request (a video, for instance): the window holding the view fills
// the screen with the view alone, at full opacity, and a notice says whose page it is and that
// Escape leaves; Escape or the page leaves it, and the window gets back its place, size, state,
// stay-on-top layer and opacity.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWebEngineFullScreenRequest>

class FullScreenNotice;
class QShortcut;
class QWebEngineView;
class QWidget;

class FullScreen : public QObject
{
    Q_OBJECT
public:
    explicit FullScreen(QWebEngineView *view);

    bool Active() const { return active_; }
    // Asks the page to leave full screen (as Escape does).
    void Leave();

signals:
    void Changed(bool active);

private:
    void handleRequest(QWebEngineFullScreenRequest request);
    void enter();
    void restore();

    QPointer<QWebEngineView> view_;
    QShortcut *escape_ = nullptr;
    FullScreenNotice *notice_ = nullptr;
    bool active_ = false;

    // The window as it was before.
    QPointer<QWidget> window_;
    QRect geometry_;
    Qt::WindowStates states_;
    bool staysOnTop_ = false;
    qreal opacity_ = 1.0;
    QList<QPointer<QWidget>> hidden_;
};
