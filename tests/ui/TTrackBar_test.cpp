// The slider's Change signal: once per user movement with the value already taken, once at
// the end of a drag, never for values set by the program.
#include "ui/TTrackBar.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Exposes the style option so the tests can find the handle where the style draws it.
class ProbedTrackBar : public TTrackBar
{
public:
    QRect HandleRect()
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
};

class TTrackBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slider.setRange(50, 255);
        slider.setValue(150);
        slider.resize(300, 30);
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
        // Like the window's handler: reads the value and rewrites the tooltip, which sends the
        // slider an event from inside the signal.
        QObject::connect(&slider, &TTrackBar::Change, [this] {
            seen.push_back(slider.value());
            slider.setToolTip(QString::number(slider.value()));
        });
    }

    ProbedTrackBar slider;
    std::vector<int> seen; // value() at each Change
};

TEST_F(TTrackBarTest, KeepsTheToolkitsSteps)
{
    TTrackBar fresh;
    EXPECT_EQ(fresh.orientation(), Qt::Horizontal);
    EXPECT_EQ(fresh.singleStep(), 1);
    EXPECT_EQ(fresh.pageStep(), 2);
}

TEST_F(TTrackBarTest, EachKeyMovesAndFiresOnceWithTheNewValue)
{
    const struct
    {
        Qt::Key key;
        int from;
        int to;
    } cases[] = {
        { Qt::Key_Right, 150, 151 },
        { Qt::Key_Left, 150, 149 },
        { Qt::Key_PageUp, 150, 152 },
        { Qt::Key_PageDown, 150, 148 },
        { Qt::Key_Home, 150, 50 },
        { Qt::Key_End, 150, 255 },
        // At an end the key still counts as a movement, though nothing changes.
        { Qt::Key_Left, 50, 50 },
        { Qt::Key_End, 255, 255 },
    };
    for (const auto &c : cases) {
        slider.setValue(c.from);
        seen.clear();
        QTest::keyClick(&slider, c.key);
        EXPECT_EQ(slider.value(), c.to) << QTest::toString(c.key) << " from " << c.from;
        EXPECT_EQ(seen, std::vector<int> { c.to }) << QTest::toString(c.key) << " from " << c.from;
    }
}

TEST_F(TTrackBarTest, ValuesSetByTheProgramFireNothing)
{
    slider.setValue(100);
    slider.setRange(60, 70); // clamps the value
    slider.setSliderPosition(65);
    slider.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(slider.value(), 66);
    EXPECT_TRUE(seen.empty());

    // Nor does a later, unrelated event pick up a movement made by code.
    slider.setToolTip(QStringLiteral("x"));
    slider.update();
    QTest::qWait(20);
    EXPECT_TRUE(seen.empty());
}

TEST_F(TTrackBarTest, WheelFiresOnceWithTheNewValue)
{
    const QPointF at = slider.rect().center();
    QWheelEvent wheel(at, slider.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&slider, &wheel);
    EXPECT_NE(slider.value(), 150);
    EXPECT_EQ(seen, std::vector<int> { slider.value() });
}

TEST_F(TTrackBarTest, ClickOnTheGrooveFiresOnceWithTheNewValue)
{
    const QRect handle = slider.HandleRect();
    const QPoint groove(slider.width() - 3, handle.center().y());
    ASSERT_FALSE(handle.contains(groove));
    QTest::mouseClick(&slider, Qt::LeftButton, {}, groove);
    EXPECT_GT(slider.value(), 150);
    EXPECT_EQ(seen, std::vector<int> { slider.value() });
}

TEST_F(TTrackBarTest, DragFiresForEveryStepAndAgainAtTheEnd)
{
    const QPoint start = slider.HandleRect().center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, start);
    EXPECT_TRUE(seen.empty()) << "taking hold of the handle is no movement";
    QTest::mouseMove(&slider, start + QPoint(20, 0));
    const int first = slider.value();
    QTest::mouseMove(&slider, start + QPoint(40, 0));
    const int second = slider.value();
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, start + QPoint(40, 0));

    EXPECT_GT(first, 150);
    EXPECT_GT(second, first);
    EXPECT_EQ(seen, (std::vector<int> { first, second, second }));
}

TEST_F(TTrackBarTest, DragThatEndsWhereItBeganStillFiresAtTheEnd)
{
    const QPoint start = slider.HandleRect().center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, start);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, start);
    EXPECT_EQ(slider.value(), 150);
    EXPECT_EQ(seen, std::vector<int> { 150 });
}

} // namespace

TEST(TTrackBarTrack, DrawsAndTakesClicksOnlyInTheTrackRowsOfATallSlider)
{
    // As in the window: 45 rows high, of which the bar shows the top 21.
    ProbedTrackBar slider;
    slider.setRange(50, 255);
    slider.setValue(255);
    slider.resize(103, 45);
    slider.SetTrackHeight(21);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    EXPECT_LE(slider.HandleRect().bottom(), 20);

    int changes = 0;
    QObject::connect(&slider, &TTrackBar::Change, [&] { ++changes; });
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(3, 40)); // below the track: nothing
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(slider.value(), 255);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(3, slider.HandleRect().center().y()));
    EXPECT_EQ(changes, 1);
    EXPECT_LT(slider.value(), 255);
}
