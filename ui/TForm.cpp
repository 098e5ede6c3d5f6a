#include "ui/TForm.h"

#include <QMoveEvent>
#include <QResizeEvent>

TForm::TForm(QWidget *parent) : QWidget(parent, Qt::Window) { }

int TForm::Width() const
{
    return frameGeometry().width();
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reportWidthChange();
}

void TForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The window manager's frame arrives after the window was sized and shown, and moves the
    // client area without resizing it; the outer size has changed all the same.
    if (Width() != reportedWidth_)
        reportWidthChange();
}

void TForm::reportWidthChange()
{
    reportedWidth_ = Width();
    if (OnResize)
        OnResize(this);
}
