// Text, look, place at the top centre of the view, and the time the notice stays.
#include "ui/FullScreenNotice.h"

#include "core/FullScreenNoticeText.h"

#include <QEvent>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int ShownMs = 4000;
constexpr int TopMargin = 24;
const QString Look = QStringLiteral("QLabel { background: rgba(32, 32, 32, 230); color: white;"
                                    " border-radius: 8px; padding: 12px 20px; font-size: 15px }");

} // namespace

FullScreenNotice::FullScreenNotice(QWidget *view) : QLabel(view)
{
    setObjectName(QStringLiteral("FullScreenNotice"));
    setTextFormat(Qt::PlainText); // the host is the page's to choose
    setAlignment(Qt::AlignCenter);
    setStyleSheet(Look);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(ShownMs);
    connect(timer_, &QTimer::timeout, this, &FullScreenNotice::Dismiss);
    view->installEventFilter(this);
    hide();
}

void FullScreenNotice::Show(const QUrl &page)
{
    setText(FullScreenNoticeText(page));
    setAccessibleName(text());
    adjustSize();
    place();
    show();
    raise();
    timer_->start();
}

void FullScreenNotice::Dismiss()
{
    timer_->stop();
    hide();
}

bool FullScreenNotice::eventFilter(QObject *watched, QEvent *event)
{
    // The view grows to the whole screen after the notice comes up.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void FullScreenNotice::place()
{
    if (QWidget *view = parentWidget())
        move((view->width() - width()) / 2, TopMargin);
}
