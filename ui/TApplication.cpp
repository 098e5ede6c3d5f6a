/*
 * Turns exceptions into messages instead of letting them unwind through Qt's event loop. notify
 * catches what is thrown while an event is delivered, Guard what a directly called handler throws;
 * both pass it to HandleException, which chooses the text for showException.
 */
#include "ui/TApplication.h"

#include "core/ApplicationTitle.h"
#include "core/ErrorText.h"
#include "core/Exception.h"

#include <QMessageBox>
#include <QProxyStyle>
#include <QWidget>

namespace {

// Tooltips come up after 500 ms of hovering (each control sets how long one stays).
class TooltipTimingStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 500;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // QApplication takes ownership of the style.
    setStyle(new TooltipTimingStyle);
}

TApplication *TApplication::Instance()
{
    return qobject_cast<TApplication *>(QCoreApplication::instance());
}

QString TApplication::Title() const
{
    return ApplicationTitleFromPath(applicationFilePath());
}

void TApplication::HandleException(std::exception_ptr error)
{
    // A handler that threw may have left the mouse grabbed, and the message box would then get no
    // clicks.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    try {
        // Rethrowing lets the catch clauses sort the error by type. They are tried in order, so
        // EAbort must stay first to end silently.
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        showException(ErrorDisplayText(e));
    } catch (const std::exception &e) {
        showException(WithFullStop(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        showException(QStringLiteral("Unknown error."));
    }
}

void TApplication::Guard(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        // The event counts as not handled.
        return false;
    }
}

void TApplication::showException(const QString &text)
{
    // The hook gets the text even when boxes are switched off.
    if (OnShowException)
        OnShowException(Title(), text);
    if (!ShowBoxes)
        return;
    QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok, activeWindow());
    box.setTextFormat(Qt::PlainText); // a server's status line is text, never markup
    box.setWindowModality(Qt::ApplicationModal);
    // Returns only when the box is closed; events go on being delivered through notify meanwhile.
    box.exec();
}
