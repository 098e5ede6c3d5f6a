// A top-level window with one assignable resize handler, as the toast expects of its parent.
#pragma once

#include <QWidget>
#include <functional>

class TForm : public QWidget
{
    Q_OBJECT
public:
    using ResizeHandler = std::function<void(QObject *sender)>;

    explicit TForm(QWidget *parent = nullptr);

    // Holds one handler; assigning replaces the previous one. Empty: none.
    ResizeHandler OnResize;

    // The outer width, window frame included (the client width until the window manager
    // has framed the window).
    int Width() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void reportWidthChange();

    int reportedWidth_ = -1;
};
