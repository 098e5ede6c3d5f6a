// Test support: real X input from outside the program (xdotool), as the window system delivers
// it: keys to the focused window, clicks at a point on the screen.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

inline void xdotool(const QStringList &args)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0)
        << args.join(' ').toStdString();
}

// A click of `button` (1 left, 3 right) at `at` in the widget, wherever the window stands.
inline void clickAt(QWidget *widget, QPoint at, int button = 1)
{
    const QPoint onScreen = widget->mapToGlobal(at);
    xdotool({ QStringLiteral("mousemove"), QString::number(onScreen.x()),
              QString::number(onScreen.y()), QStringLiteral("click"), QString::number(button) });
}

// A click at the middle of the widget.
inline void clickAt(QWidget *widget)
{
    clickAt(widget, widget->rect().center());
}
