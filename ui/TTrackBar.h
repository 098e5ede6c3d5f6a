// The opacity slider's control: a horizontal slider whose Change signal follows the user,
// never the program.
#pragma once

#include <QSlider>

class TTrackBar : public QSlider
{
    Q_OBJECT
public:
    // Horizontal, range 0 to 10, one step per arrow key and two per Page Up or Page Down.
    explicit TTrackBar(QWidget *parent = nullptr);

    // The rows the slider draws itself in and takes clicks on, from its top edge; a slider
    // taller than its bar is clipped below and would otherwise draw out of sight. 0: all.
    void SetTrackHeight(int height)
    {
        trackHeight_ = height;
        update();
    }

signals:
    // After every movement by keyboard, wheel or mouse (value() already updated), also when
    // the movement left the value where it was (an arrow key at the end), and once more when
    // a drag of the handle ends, moved or not. Values set by the program never emit it.
    void Change();

protected:
    bool event(QEvent *event) override;
    void initStyleOption(QStyleOptionSlider *option) const override;

private:
    // How deep the slider is in handling events; a movement outside every event comes from code.
    int eventDepth_ = 0;
    bool changed_ = false;
    int trackHeight_ = 0;
};
