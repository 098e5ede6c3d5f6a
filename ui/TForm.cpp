#include "ui/TForm.h"

#include <QResizeEvent>

TForm::TForm(QWidget *parent) : QWidget(parent, Qt::Window) { }

int TForm::Width() const
{
    return frameGeometry().width();
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (OnResize)
        OnResize(this);
}
