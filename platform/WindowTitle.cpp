// Window titles on X11: Qt's application-name fallback for an empty title is undone on the
// native window each time Qt writes the title.
#include "platform/WindowTitle.h"

#include "platform/X11Connection.h"

#include <QEvent>
#include <QWidget>

// Xlib's macros clash with Qt's names, so it comes after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Writes an empty name over the one Qt gave the native window.
void clearNativeName(const QWidget *window)
{
    Display *display = QtX11Display();
    if (!display || !window->internalWinId())
        return;
    const auto id = static_cast<Window>(window->internalWinId());
    const unsigned char nothing[] = { 0 };
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace, nothing, 0);
    XChangeProperty(display, id, XA_WM_NAME, XA_STRING, 8, PropModeReplace, nothing, 0);
    XFlush(display);
}

// Qt writes the title again when it makes the native window (the first show, or anew after
// it was destroyed); this watcher clears it after that for a window whose title is empty. It
// has its own meta-object so that a window's keeper is told apart from its other children.
class EmptyTitleKeeper : public QObject
{
    Q_OBJECT

public:
    explicit EmptyTitleKeeper(QWidget *window) : QObject(window), window_(window)
    {
        setObjectName(QStringLiteral("EmptyTitleKeeper"));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::WinIdChange
            && window_->windowTitle().isEmpty())
            clearNativeName(window_);
        return false;
    }

private:
    QWidget *window_;
};

} // namespace

void WindowTitle::Set(QWidget *widget, const QString &title)
{
    QWidget *window = widget->window();
    if (!window->findChild<EmptyTitleKeeper *>(QString(), Qt::FindDirectChildrenOnly))
        new EmptyTitleKeeper(window);
    window->setWindowTitle(title);
    if (title.isEmpty())
        clearNativeName(window);
}

#include "WindowTitle.moc"
