#include "ui/TTrackBar.h"

#include <QStyleOptionSlider>

TTrackBar::TTrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 10);
    setSingleStep(1);
    setPageStep(2);

    // actionTriggered comes before the slider takes the new value, so only note it here and
    // emit once the input event is done. A handle released after a drag is the end of one.
    const auto note = [this] {
        if (eventDepth_ > 0)
            changed_ = true;
    };
    connect(this, &QAbstractSlider::actionTriggered, this, note);
    connect(this, &QAbstractSlider::sliderReleased, this, note);
}

bool TTrackBar::event(QEvent *event)
{
    // Keys, wheel, mouse and the auto-repeat timer of a held click all come through here.
    ++eventDepth_;
    const bool handled = QSlider::event(event);
    --eventDepth_;
    if (changed_ && eventDepth_ == 0) {
        changed_ = false;
        emit Change();
    }
    return handled;
}

void TTrackBar::initStyleOption(QStyleOptionSlider *option) const
{
    QSlider::initStyleOption(option);
    // Painting and hit testing both read this rectangle, so they stay in step.
    if (trackHeight_ > 0 && trackHeight_ < option->rect.height())
        option->rect.setHeight(trackHeight_);
}
