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

// A click at the middle of the widget, wherever the window stands.
inline void clickAt(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
              QStringLiteral("click"), QStringLiteral("1") });
}
