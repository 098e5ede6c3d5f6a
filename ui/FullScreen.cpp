// Entering and leaving full screen for one view, and putting its window back as it was.
#include "ui/FullScreen.h"

#include "platform/WindowStacking.h"
#include "ui/FullScreenNotice.h"

#include <QShortcut>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

FullScreen::FullScreen(QWebEngineView *view) : QObject(view), view_(view)
{
    view->page()->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    connect(view->page(), &QWebEnginePage::fullScreenRequested, this, &FullScreen::handleRequest);
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), view, this, &FullScreen::Leave,
                            Qt::WindowShortcut);
    // Enabled only between enter and restore, so that outside full screen Escape still reaches the
    // page and other widgets.
    escape_->setEnabled(false);
    notice_ = new FullScreenNotice(view);
}

// Only asks: the page answers with a toggle-off request, and handleRequest then runs restore.
void FullScreen::Leave()
{
    if (active_ && view_)
        view_->page()->triggerAction(QWebEnginePage::ExitFullScreen);
}

void FullScreen::handleRequest(QWebEngineFullScreenRequest request)
{
    // A request for the state already held changes nothing; entering twice would save the
    // full-screen window as the one to go back to.
    if (request.toggleOn() == active_) {
        request.accept();
        return;
    }
    request.accept();
    if (request.toggleOn())
        enter();
    else
        restore();
}

void FullScreen::enter()
{
    // Everything restore needs is read before the first change to the window.
    QWidget *window = view_->window();
    window_ = window;
    geometry_ = window->geometry();
    states_ = window->windowState();
    staysOnTop_ = WindowStacking::StaysOnTop(window);
    opacity_ = window->windowOpacity();

    // Everything around the view steps aside: the siblings of the view and of each widget
    // holding it, up to the window.
    hidden_.clear();
    for (QWidget *inner = view_; inner != window; inner = inner->parentWidget()) {
        for (QObject *child : inner->parentWidget()->children()) {
            auto *sibling = qobject_cast<QWidget *>(child);
            // Widgets already hidden are not recorded, so restore won't show them; separate
            // windows such as dialogs are left alone.
            if (sibling && sibling != inner && !sibling->isWindow() && !sibling->isHidden()) {
                sibling->hide();
                hidden_.append(sibling);
            }
        }
    }
    window->setWindowOpacity(1.0);
    window->showFullScreen();
    active_ = true;
    escape_->setEnabled(true);
    notice_->Show(view_->url());
    emit Changed(true);
}

void FullScreen::restore()
{
    active_ = false;
    escape_->setEnabled(false);
    notice_->Dismiss();
    if (QWidget *window = window_) {
        for (const QPointer<QWidget> &widget : std::as_const(hidden_))
            if (widget)
                widget->show();
        window->setWindowState(states_);
        // The saved rectangle is set only for a window that was neither maximized nor full screen;
        // otherwise the state alone decides its size.
        if (!states_.testAnyFlags(Qt::WindowMaximized | Qt::WindowFullScreen))
            window->setGeometry(geometry_);
        WindowStacking::SetStayOnTop(window, staysOnTop_);
        window->setWindowOpacity(opacity_);
    }
    hidden_.clear();
    // Sent after the widgets are shown again: FloatingOptions answers by hiding the bars the user
    // had hidden, which the loop above would otherwise undo.
    emit Changed(false);
}
