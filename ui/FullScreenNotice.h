// The notice full screen shows over the page for a few seconds: whose page fills the screen
// and that Escape leaves, as Chromium shows it.
#pragma once

#include <QLabel>

class QTimer;
class QUrl;

class FullScreenNotice : public QLabel
{
    Q_OBJECT
public:
    // A child of the view it lies over; hidden until Show.
    explicit FullScreenNotice(QWidget *view);

    void Show(const QUrl &page);
    void Dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QTimer *timer_ = nullptr;
};
