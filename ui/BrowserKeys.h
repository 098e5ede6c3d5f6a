// The browser keys of one view, live anywhere in its window: Ctrl+F find, Ctrl+plus/minus/0
// and Ctrl+wheel zoom, Ctrl+P print, F5 reload, Alt+Left/Right back/forward, Ctrl+L to the
// address box. Enter and the address box's own keys are left alone.
#pragma once

#include <QObject>
#include <QPointer>

class QKeySequence;
class QWebEngineView;
class QWidget;
class FindBar;
class PagePrinter;

class BrowserKeys : public QObject
{
    Q_OBJECT
public:
    // scope: the widget whose window the keys work in; addressBox may be null (no Ctrl+L).
    BrowserKeys(QWebEngineView *view, QWidget *scope, FindBar *findBar, PagePrinter *printer,
                QWidget *addressBox);

    void ZoomIn();
    void ZoomOut();
    void ZoomReset();
    void FocusAddressBox();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bind(const QKeySequence &keys, void (BrowserKeys::*action)());
    template<class Action> void bind(const QKeySequence &keys, Action action);
    void watchWheel(QObject *object);

    QPointer<QWebEngineView> view_;
    QPointer<QWidget> scope_;
    QPointer<QWidget> addressBox_;
    int wheelRest_ = 0; // wheel movement not yet turned into a zoom step
};
