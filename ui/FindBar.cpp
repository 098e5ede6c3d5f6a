/*
 * Runs a text search on the web page from a strip laid over its view. Typing, the buttons and
 * Enter all end in find(), which hands the text to the page. The answer comes back through
 * findTextFinished to showResult, which writes the count and passes the result on as Found. Event
 * filters on the view and on the edit keep the strip in its corner and handle its keys.
 */
#include "ui/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

constexpr int Margin = 8;
constexpr int EditWidth = 180;

QToolButton *makeButton(QWidget *parent, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    // A click leaves the focus in the edit, so typing, Enter and Escape still work after it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

FindBar::FindBar(QWebEngineView *view) : QFrame(view), view_(view)
{
    setObjectName(QStringLiteral("FindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("FindText"));
    edit_->setPlaceholderText(QStringLiteral("ページ内を検索"));
    edit_->setFixedWidth(EditWidth);
    edit_->installEventFilter(this);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("FindCount"));
    count_->setMinimumWidth(48);
    count_->setAlignment(Qt::AlignCenter);
    QToolButton *previous = makeButton(this, QStringLiteral("▲"), QStringLiteral("前を検索"));
    QToolButton *next = makeButton(this, QStringLiteral("▼"), QStringLiteral("次を検索"));
    QToolButton *close = makeButton(this, QStringLiteral("×"), QStringLiteral("閉じる"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(edit_);
    layout->addWidget(count_);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(close);

    connect(edit_, &QLineEdit::textChanged, this, [this] { find(false); });
    connect(previous, &QToolButton::clicked, this, &FindBar::FindPrevious);
    connect(next, &QToolButton::clicked, this, &FindBar::FindNext);
    connect(close, &QToolButton::clicked, this, &FindBar::Close);
    // Bound to the page the view has at this moment; results of a page set on the view later would
    // not arrive here.
    connect(view->page(), &QWebEnginePage::findTextFinished, this, &FindBar::showResult);
    view->installEventFilter(this);
    hide();
}

void FindBar::Open()
{
    // The clear button's icon is loaded here rather than with each view: a bar nobody opens
    // costs nothing at start-up.
    edit_->setClearButtonEnabled(true);
    place();
    show();
    raise();
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
    // Text kept from the last time is searched again, because Close cleared its highlight and
    // count.
    if (!edit_->text().isEmpty())
        find(false);
}

void FindBar::Close()
{
    // A second Close must not take the focus from whatever has it by then.
    if (isHidden())
        return;
    hide();
    count_->clear();
    if (view_) {
        view_->page()->findText(QString());
        view_->setFocus(Qt::OtherFocusReason);
    }
}

void FindBar::FindNext()
{
    find(false);
}

void FindBar::FindPrevious()
{
    find(true);
}

void FindBar::find(bool backward)
{
    if (!view_)
        return;
    const QString text = edit_->text();
    if (text.isEmpty()) {
        view_->page()->findText(QString());
        count_->clear();
        return;
    }
    view_->page()->findText(text,
                            backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void FindBar::showResult(const QWebEngineFindTextResult &result)
{
    lastResult_ = result;
    // A result can arrive after the text was emptied; the count then stays blank. The second of
    // seven matches reads 2/7.
    if (!edit_->text().isEmpty())
        count_->setText(
            QStringLiteral("%1/%2").arg(result.activeMatch()).arg(result.numberOfMatches()));
    emit Found(result);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::Resize) {
        place();
    } else if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter searches forward, Shift+Enter backward; returning true keeps the key from the
            // edit.
            find(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void FindBar::place()
{
    if (!view_)
        return;
    adjustSize();
    const QSize size = sizeHint();
    // In a view 800 wide a bar of 300 starts at 800 - 300 - 8 = 492; in a view narrower than the
    // bar it starts at 0, so its left end with the edit stays visible.
    setGeometry(qMax(view_->width() - size.width() - Margin, 0), Margin, size.width(),
                size.height());
}
