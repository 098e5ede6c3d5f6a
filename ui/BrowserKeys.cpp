// Shortcuts over the view's window and the Ctrl+wheel watch on the view's inner widgets.
#include "ui/BrowserKeys.h"

#include "core/ZoomSteps.h"
#include "ui/FindBar.h"
#include "ui/PagePrinter.h"

#include <QChildEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QShortcut>
#include <QWebEngineView>
#include <QWheelEvent>

namespace {

constexpr int WheelStep = 120; // one notch of an ordinary wheel

// Ctrl with a key of the number pad, which Qt tells apart from the same key elsewhere.
QKeyCombination keypad(Qt::Key key)
{
    return QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, key);
}

} // namespace

BrowserKeys::BrowserKeys(QWebEngineView *view, QWidget *scope, FindBar *findBar,
                         PagePrinter *printer, QWidget *addressBox)
    : QObject(view), view_(view), scope_(scope), addressBox_(addressBox)
{
    const QPointer<FindBar> bar(findBar);
    bind(QKeySequence::Find, [bar] {
        if (bar)
            bar->Open();
    });
    bind(QKeySequence::FindNext, [bar] {
        if (bar && !bar->isHidden())
            bar->FindNext();
    });
    bind(QKeySequence::FindPrevious, [bar] {
        if (bar && !bar->isHidden())
            bar->FindPrevious();
    });
    for (const QKeySequence &keys :
         { QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
           QKeySequence(keypad(Qt::Key_Plus)) })
        bind(keys, &BrowserKeys::ZoomIn);
    for (const QKeySequence &keys :
         { QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(keypad(Qt::Key_Minus)) })
        bind(keys, &BrowserKeys::ZoomOut);
    for (const QKeySequence &keys :
         { QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(keypad(Qt::Key_0)) })
        bind(keys, &BrowserKeys::ZoomReset);
    const QPointer<PagePrinter> pagePrinter(printer);
    bind(QKeySequence::Print, [pagePrinter] {
        if (pagePrinter)
            pagePrinter->Print();
    });
    bind(QKeySequence(Qt::Key_F5), [this] {
        if (view_)
            view_->reload();
    });
    bind(QKeySequence(Qt::ALT | Qt::Key_Left), [this] {
        if (view_)
            view_->back();
    });
    bind(QKeySequence(Qt::ALT | Qt::Key_Right), [this] {
        if (view_)
            view_->forward();
    });
    if (addressBox)
        bind(QKeySequence(Qt::CTRL | Qt::Key_L), &BrowserKeys::FocusAddressBox);

    // The page's widget inside the view is made (and remade) by the engine.
    view->installEventFilter(this);
    for (QObject *child : view->children())
        watchWheel(child);
}

void BrowserKeys::bind(const QKeySequence &keys, void (BrowserKeys::*action)())
{
    bind(keys, [this, action] { (this->*action)(); });
}

template<class Action> void BrowserKeys::bind(const QKeySequence &keys, Action action)
{
    new QShortcut(keys, scope_, this, action, Qt::WindowShortcut);
}

void BrowserKeys::ZoomIn()
{
    if (view_)
        view_->setZoomFactor(::ZoomIn(view_->zoomFactor()));
}

void BrowserKeys::ZoomOut()
{
    if (view_)
        view_->setZoomFactor(::ZoomOut(view_->zoomFactor()));
}

void BrowserKeys::ZoomReset()
{
    if (view_)
        view_->setZoomFactor(1.0);
}

void BrowserKeys::FocusAddressBox()
{
    if (!addressBox_)
        return;
    addressBox_->setFocus(Qt::ShortcutFocusReason);
    if (auto *box = qobject_cast<QComboBox *>(addressBox_); box && box->lineEdit())
        box->lineEdit()->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(addressBox_))
        edit->selectAll();
}

void BrowserKeys::watchWheel(QObject *object)
{
    if (object->isWidgetType())
        object->installEventFilter(this);
}

bool BrowserKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::ChildAdded) {
        watchWheel(static_cast<QChildEvent *>(event)->child());
    } else if (event->type() == QEvent::Wheel && watched != view_) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
            wheelRest_ += wheel->angleDelta().y();
            for (; wheelRest_ >= WheelStep; wheelRest_ -= WheelStep)
                ZoomIn();
            for (; wheelRest_ <= -WheelStep; wheelRest_ += WheelStep)
                ZoomOut();
            return true;
        }
        wheelRest_ = 0;
    }
    return QObject::eventFilter(watched, event);
}
