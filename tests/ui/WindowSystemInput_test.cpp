// The one entry to QtGui's private window-system input does what only it can: a press handed
// over gives the focus and two make a double-click; a touch reaches a widget that takes touch
// as touch and becomes a click on one that does not. A Qt that renames or changes the entries
// fails to link this program; one that changes what they do fails here.
#include "ui/WindowSystemInput.h"

#include <QEventPoint>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Counts the touch events it gets and takes them.
class TouchTaker : public QWidget
{
public:
    TouchTaker() { setAttribute(Qt::WA_AcceptTouchEvents); }
    int touches = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::TouchBegin || event->type() == QEvent::TouchEnd) {
            ++touches;
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
};

// Counts the double-clicks a widget gets.
class DoubleClicks : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::MouseButtonDblClick;
        return false;
    }
};

class WindowSystemMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        first = new QLineEdit;
        second = new QLineEdit(QStringLiteral("two words"));
        layout->addWidget(first);
        layout->addWidget(second);
        window.resize(300, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        first->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }));
    }

    // A left click at the centre of the widget, with times past any the window system gave.
    void click(QWidget *widget)
    {
        const QPointF at = widget->mapTo(&window, QPointF(widget->rect().center()));
        const QPointF global = window.mapToGlobal(at);
        for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            const Qt::MouseButtons state = type == QEvent::MouseButtonPress
                ? Qt::MouseButtons(Qt::LeftButton)
                : Qt::MouseButtons(Qt::NoButton);
            WindowSystemInput::Mouse(window.windowHandle(), at, global, state, Qt::LeftButton, type,
                                     Qt::NoModifier, timestamp += 10);
        }
    }

    QWidget window;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
    quint64 timestamp = 2'000'000'000;
};

TEST_F(WindowSystemMouse, APressGivesTheFocus)
{
    click(second);
    EXPECT_TRUE(second->hasFocus());
}

TEST_F(WindowSystemMouse, TwoClicksMakeADoubleClick)
{
    DoubleClicks doubleClicks;
    second->installEventFilter(&doubleClicks);
    click(second);
    click(second);
    EXPECT_EQ(doubleClicks.count, 1);
    EXPECT_FALSE(second->selectedText().isEmpty()) << "the double-click selected no word";
}

class WindowSystemTouch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("button"));
        taker = new TouchTaker;
        taker->setMinimumHeight(100);
        layout->addWidget(button);
        layout->addWidget(taker);
        window.resize(300, 250);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A finger put down and lifted at the centre of the widget.
    void tap(QWidget *widget)
    {
        const QPointF at = widget->mapTo(&window, QPointF(widget->rect().center()));
        const QPointF global = window.mapToGlobal(at);
        for (const QEventPoint::State state : { QEventPoint::Pressed, QEventPoint::Released }) {
            WindowSystemInput::Touch(window.windowHandle(), device,
                                     { QEventPoint(1, state, at, global) }, Qt::NoModifier);
            QCoreApplication::processEvents();
        }
    }

    QWidget window;
    QPushButton *button = nullptr;
    TouchTaker *taker = nullptr;
    QPointingDevice *device = QTest::createTouchDevice();
};

TEST_F(WindowSystemTouch, ReachesAWidgetThatTakesTouchAsTouch)
{
    tap(taker);
    EXPECT_EQ(taker->touches, 2);
}

TEST_F(WindowSystemTouch, BecomesAClickOnAWidgetThatTakesNoTouch)
{
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    tap(button);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }, 5000)) << "no click from the touch";
    EXPECT_EQ(taker->touches, 0);
}

} // namespace
