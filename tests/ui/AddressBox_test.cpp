// The address box under real key presses and list choices: when it raises Click, with which
// text, and that nothing done from code raises it.
#include "ui/AddressBox.h"
#include "ui/CursorBlinkRest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QStringList Bookmarks
    = { u"https://example.com/"_s, u"https://Example.org/"_s, u"news.example"_s };

// Each test gets a fresh box that is shown and focused, with the three bookmarks loaded, empty
// text and an empty click list. Keys go through focused(), and the test then compares clicks,
// Text() and ItemIndex().
class AddressBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        box = std::make_unique<AddressBox>();
        // The handler receives the character by reference, and setting it to a null QChar discards
        // the key. Return is discarded here, yet it can still select an entry, as
        // ReturnAtEndOnTextBeginningOtherEntryClicksWithUnchangedText shows.
        box->OnKeyPress = [](QChar &key) {
            if (key == QChar(u'\r'))
                key = QChar();
        };
        box->SetItems(Bookmarks);
        box->SetText(QString());
        box->resize(400, 30);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        box->activateWindow();
        box->setFocus();
        // Focus arrives asynchronously after activation. Without this wait the first keys could
        // find no focus widget. A failed assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box.get(); }));
        // The texts the box shows each time it raises Click.
        QObject::connect(box.get(), &AddressBox::Click, [this] { clicks << box->Text(); });
    }

    // Where the window system delivers keys: the application's focus widget, which for an
    // editable combo box is the box itself, not its line edit.
    static QWidget *focused()
    {
        // Looked up anew for each key, because focus can move in the middle of a test.
        QWidget *widget = QApplication::focusWidget();
        EXPECT_NE(widget, nullptr);
        return widget;
    }

    std::unique_ptr<AddressBox> box;
    // One element per Click, so the size tells how often it was raised and the elements tell what
    // Text() returned at that moment, completion included.
    QStringList clicks;
};

TEST_F(AddressBoxTest, TypingFirstLettersOfBookmarkClicksOnceWithCompletedText)
{
    // The first "h" already completes to item 0 and raises Click. The other nine characters land
    // on the same item, so they raise nothing more and only shrink the selected remainder to
    // "ample.com/".
    QTest::keyClicks(focused(), u"https://ex"_s);
    EXPECT_EQ(clicks, QStringList { u"https://example.com/"_s });
    EXPECT_EQ(box->Text(), u"https://example.com/"_s);
    EXPECT_EQ(box->lineEdit()->selectedText(), u"ample.com/"_s);
    EXPECT_EQ(box->ItemIndex(), 0);

    // Landing on another entry is a new choice.
    QTest::keyClicks(focused(), u"ample.O"_s);
    EXPECT_EQ(clicks, (QStringList { u"https://example.com/"_s, u"https://example.Org/"_s }));
    EXPECT_EQ(box->ItemIndex(), 1);
}

TEST_F(AddressBoxTest, TypingWithoutBookmarkInsertsAndClicksNothing)
{
    QTest::keyClicks(focused(), u"weather today"_s);
    EXPECT_EQ(box->Text(), u"weather today"_s);
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_EQ(box->ItemIndex(), -1);
}

TEST_F(AddressBoxTest, ReturnAddsNoItemAndClicksNothing)
{
    QTest::keyClicks(focused(), u"weather"_s);
    QTest::keyClick(focused(), Qt::Key_Return);
    // The keypad's Enter is a different key code from Return, so both are pressed.
    QTest::keyClick(focused(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(box->Text(), u"weather"_s);
    EXPECT_EQ(box->Items(), Bookmarks);
    EXPECT_TRUE(clicks.isEmpty());
}

TEST_F(AddressBoxTest, ReturnOnAlreadySelectedEntryClicksNothing)
{
    QTest::keyClicks(focused(), u"n"_s);
    ASSERT_EQ(clicks.size(), 1);
    // End drops the selected completion and puts the caret behind the full entry text. Return then
    // finds item 2 already selected, which is no new choice.
    QTest::keyClick(focused(), Qt::Key_End);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(box->Items(), Bookmarks);
}

TEST_F(AddressBoxTest, ReturnAtEndOnTextBeginningOtherEntryClicksWithUnchangedText)
{
    // Text set from code selects no entry, even where it begins one. Return with the caret at the
    // end then selects item 2 and raises Click, but leaves "NEWS" as it is instead of completing
    // it.
    box->SetText(u"NEWS"_s);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(clicks, QStringList { u"NEWS"_s });
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(box->Items(), Bookmarks);
}

TEST_F(AddressBoxTest, WithoutKeyPressHandlerReturnStillAddsNothing)
{
    // With no handler nothing discards the Return character. Unlike in the test above, Return on
    // the beginning of item 2 then raises no Click, and the list must still not grow.
    box->OnKeyPress = nullptr;
    box->SetText(u"news"_s);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(box->Text(), u"news"_s);
    EXPECT_EQ(box->Items(), Bookmarks);
    EXPECT_TRUE(clicks.isEmpty());
}

TEST_F(AddressBoxTest, KeyPressHandlerSeesEachTypedCharacter)
{
    QString seen;
    box->OnKeyPress = [&](QChar &key) {
        seen += key;
        if (key == QChar(u'z'))
            key = QChar(); // discarded: adds nothing
    };
    QTest::keyClicks(focused(), u"wzx"_s);
    QTest::keyClick(focused(), Qt::Key_Backspace);
    QTest::keyClick(focused(), Qt::Key_Return);
    // Backspace and Return reach the handler as the characters \b and \r, after the three letters.
    // The discarded "z" is seen too, but leaves "wx" as the text, which Backspace shortens to "w".
    EXPECT_EQ(seen, u"wzx\b\r"_s);
    EXPECT_EQ(box->Text(), u"w"_s);
}

// Composes text and commits it, sent where the platform's input method sends it: the focus
// object.
void Commit(const QString &text)
{
    // A failed assertion here only leaves this helper. The calling test goes on and fails at its
    // own checks.
    QObject *target = QGuiApplication::focusObject();
    ASSERT_NE(target, nullptr);
    QInputMethodEvent composing(text, {});
    QApplication::sendEvent(target, &composing);
    // The second event has an empty preedit text, which ends the composition, and its commit
    // string is what really enters the text.
    QInputMethodEvent committed;
    committed.setCommitString(text);
    QApplication::sendEvent(target, &committed);
}

TEST_F(AddressBoxTest, InputMethodTextCompletesLikeKeys)
{
    box->SetItems({ u"\u6771\u4EAC \u5929\u6C17"_s, u"\u6771\u5317"_s });
    // Both items begin with this character, and the first in list order wins. Its remainder is
    // selected, so the next commit replaces it and lands on item 1.
    Commit(u"\u6771"_s);
    EXPECT_EQ(clicks, QStringList { u"\u6771\u4EAC \u5929\u6C17"_s });
    Commit(u"\u5317"_s);
    EXPECT_EQ(box->Text(), u"\u6771\u5317"_s);
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(clicks.size(), 2);
    // Text that runs past the end of an entry no longer matches it: the selection is dropped
    // without a Click.
    Commit(u"\u5E02\u5F79\u6240"_s);
    EXPECT_EQ(box->Text(), u"\u6771\u5317\u5E02\u5F79\u6240"_s);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(clicks.size(), 2);
}

TEST_F(AddressBoxTest, BackspaceDeletesCompletionAndNeverCompletes)
{
    QTest::keyClicks(focused(), u"news"_s);
    ASSERT_EQ(clicks.size(), 1);
    // The completed ".example" is selected, so the first Backspace removes just that and the
    // second removes the "s". "news" still begins item 2, but completing it again would make
    // deleting impossible.
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(box->Text(), u"news"_s);
    EXPECT_EQ(box->ItemIndex(), -1);
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(box->Text(), u"new"_s);
    EXPECT_EQ(clicks.size(), 1);
    // With no entry selected any more, landing on the same one is a new choice.
    QTest::keyClicks(focused(), u"s"_s);
    EXPECT_EQ(clicks.size(), 2);
}

TEST_F(AddressBoxTest, SetTextAndItemOperationsClickNothing)
{
    box->SetText(u"https://example.com/"_s);
    box->SetItems({ u"a"_s, u"b"_s });
    box->InsertItem(0, u"https://example.com/"_s);
    // The list is now the address, "a", "b". Moving item 2 to the front gives "b", the address,
    // "a", and deleting item 1 leaves "b", "a".
    box->MoveItem(2, 0);
    box->DeleteItem(1);
    box->SetText(u"b"_s);
    EXPECT_EQ(box->Items(), (QStringList { u"b"_s, u"a"_s }));
    EXPECT_EQ(box->Text(), u"b"_s);
    // The text equals item 0, but text set from code does not select the entry it matches.
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_TRUE(clicks.isEmpty());
}

TEST_F(AddressBoxTest, ItemOperationsKeepTextAndFollowSelectedEntry)
{
    QTest::keyClicks(focused(), u"news"_s);
    ASSERT_EQ(box->ItemIndex(), 2);
    box->SetText(u"typed"_s);
    EXPECT_EQ(box->ItemIndex(), -1); // the text is no entry any more

    // With no entry selected, the first Down goes to item 0 and the second to item 1.
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Down);
    ASSERT_EQ(box->ItemIndex(), 1);
    box->InsertItem(0, u"first"_s);
    // The selection follows the entry, not the number: inserting in front moves it from 1 to 2,
    // and moving the entry to the front makes it 0. Deleting the entry clears the selection but
    // keeps its text in the box.
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(box->Text(), u"https://Example.org/"_s);
    box->MoveItem(2, 0);
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(box->Items().first(), u"https://Example.org/"_s);
    box->DeleteItem(0);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->Text(), u"https://Example.org/"_s);
    EXPECT_EQ(box->Items().size(), 3);
}

TEST_F(AddressBoxTest, ItemsIntoEmptyListSelectNothing)
{
    box->SetItems({});
    box->SetText(u"kept"_s);
    // A plain QComboBox makes the first item added to an empty list current, which would replace
    // the text the user sees.
    box->InsertItem(0, u"only"_s);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->Text(), u"kept"_s);
    box->SetItems({ u"a"_s });
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->Text(), u"kept"_s);
    EXPECT_TRUE(clicks.isEmpty());
}

TEST_F(AddressBoxTest, ChoosingFromPopupClicksWithEntryText)
{
    box->SetText(u"typed words"_s);
    box->showPopup();
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    const QModelIndex second = list->model()->index(1, 0);
    const QPoint at = list->visualRect(second).center();
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // view itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(clicks, QStringList { u"https://Example.org/"_s });
    EXPECT_EQ(box->Text(), u"https://Example.org/"_s);
    EXPECT_EQ(box->ItemIndex(), 1);
}

TEST_F(AddressBoxTest, ChoosingSelectedEntryAgainChangesNothing)
{
    QTest::keyClicks(focused(), u"NEWS"_s);
    ASSERT_EQ(clicks.size(), 1);
    box->showPopup();
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    const QPoint at = list->visualRect(list->model()->index(2, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(clicks.size(), 1);
    // Choosing the entry that is already selected does not even rewrite the text to the entry's
    // own case.
    EXPECT_EQ(box->Text(), u"NEWS.example"_s);
}

TEST_F(AddressBoxTest, EachArrowStepIsOneChoice)
{
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Up);
    QTest::keyClick(focused(), Qt::Key_Up); // no entry above the first
    // Selections run 0, 1, 0. The last Up has nowhere to go and adds no fourth Click.
    EXPECT_EQ(clicks, (QStringList { Bookmarks[0], Bookmarks[1], Bookmarks[0] }));
    EXPECT_EQ(box->ItemIndex(), 0);
}

void Wheel(QWidget *widget, int steps)
{
    const QPointF at(10, 10);
    // Qt counts 120 units for one wheel notch, and a negative vertical angle turns towards the
    // user. A positive steps therefore moves down the list.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

TEST_F(AddressBoxTest, PageKeysAndWheelAreChoicesToo)
{
    QTest::keyClick(focused(), Qt::Key_PageDown);
    EXPECT_EQ(clicks, QStringList { Bookmarks[0] });
    Wheel(box.get(), 1);
    EXPECT_EQ(clicks, (QStringList { Bookmarks[0], Bookmarks[1] }));
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(box->Text(), Bookmarks[1]);
}

TEST_F(AddressBoxTest, WheelOverBoxWithoutFocusChoosesNothing)
{
    QLineEdit other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    other.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box->hasFocus(); }));
    box->SetText(u"typed"_s);
    // The event is sent straight to the box, so the box itself must ignore the wheel while it
    // lacks focus. Otherwise scrolling past it would replace the text.
    Wheel(box.get(), 1);
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_EQ(box->Text(), u"typed"_s);
    EXPECT_EQ(box->ItemIndex(), -1);
}

TEST_F(AddressBoxTest, LosingFocusWithEntryTextClicksNothing)
{
    // "x" begins no bookmark, so this is a user's edit without a Click. The text set next equals
    // item 2, and the end of editing that comes with losing focus must not count as choosing it.
    QTest::keyClicks(focused(), u"x"_s);
    box->SetText(u"news.example"_s);
    QLineEdit other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    other.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box->lineEdit()->hasFocus(); }));
    // Runs the event loop a little longer so that a Click raised late would still be recorded.
    QTest::qWait(50);
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_EQ(box->ItemIndex(), -1);
}

TEST_F(AddressBoxTest, LongTextIsKeptWhole)
{
    // QLineEdit cuts text at 32767 characters by default; this address has 100,016.
    const QString address = u"data:text/plain,"_s + QString(100'000, u'a');
    box->SetText(address);
    EXPECT_EQ(box->Text(), address);
}

TEST_F(AddressBoxTest, NoCompleterAndNoInsertOnReturn)
{
    // An editable QComboBox brings its own completer and by default adds the text to the list on
    // Return. Either would interfere with the box's own completion and fixed item list.
    EXPECT_EQ(box->completer(), nullptr);
    EXPECT_EQ(box->lineEdit()->completer(), nullptr);
    EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
}

TEST_F(AddressBoxTest, SameTextFromProgramKeepsCaretAndSelection)
{
    QTest::keyClicks(focused(), u"news"_s);
    ASSERT_EQ(box->lineEdit()->selectedText(), u".example"_s);
    // Setting the text already shown must change nothing at all. If it moved the caret or dropped
    // the selection, the next key would be added to the end of the completed entry instead of
    // replacing ".example".
    box->SetText(u"news.example"_s);
    EXPECT_EQ(box->lineEdit()->selectedText(), u".example"_s);
    EXPECT_EQ(box->ItemIndex(), 2);
    // Typing on replaces the selection as before.
    QTest::keyClicks(focused(), u"x"_s);
    EXPECT_EQ(box->Text(), u"newsx"_s);
}

// Built without the fixture because the box needs a neighbour in the same window for Tab to reach.
// ShowViewAddress is called after each step, and whether the text changes shows whether the box
// counts it as the user's edit in progress.
TEST(AddressBoxInWindow, ViewAddressWaitsWhileTheUserEditsInTheBox)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new AddressBox;
    auto *next = new QLineEdit;
    layout->addWidget(box);
    layout->addWidget(next);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }));
    const auto focused = [] { return QApplication::focusWidget(); };

    const QString view = u"https://view.example/"_s;
    // Untouched since the program set it: the view's address replaces the text.
    box->ShowViewAddress(view);
    EXPECT_EQ(box->Text(), view);

    // Typed by the user, the box focused: the text stays, caret included.
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused(), u"weather tod"_s);
    box->ShowViewAddress(view);
    EXPECT_EQ(box->Text(), u"weather tod"_s);
    QTest::keyClicks(focused(), u"ay"_s);
    EXPECT_EQ(box->Text(), u"weather today"_s);
    // Editing keys the line edit handles itself are the user's edits as well.
    QTest::keyClick(focused(), Qt::Key_Home);
    QTest::keyClick(focused(), Qt::Key_Delete);
    box->ShowViewAddress(view);
    EXPECT_EQ(box->Text(), u"eather today"_s);

    // Another program's window in front for a while: the box is still where the user types.
    QLineEdit elsewhere;
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    elsewhere.activateWindow();
    elsewhere.setFocus();
    // The application's focus widget is now another one, so a check on that alone would take the
    // box as left. What counts is that the box keeps the focus within its own window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == &elsewhere; }));
    box->ShowViewAddress(view);
    EXPECT_EQ(box->Text(), u"eather today"_s);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(focused(), box);

    // The user leaves the box for the next control: the next address replaces the text.
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), next);
    box->ShowViewAddress(view);
    EXPECT_EQ(box->Text(), view);
}

TEST_F(AddressBoxTest, ViewAddressReplacesTextThatWentToGo)
{
    const QString view = u"https://view.example/"_s;
    // Completion runs Go on the entry; the view's next address replaces the text again.
    QTest::keyClicks(focused(), u"ne"_s);
    // The box still has focus here, so it is the Click that ends the user's edit and lets the
    // address through.
    ASSERT_EQ(clicks.size(), 1);
    box->ShowViewAddress(view);
    EXPECT_EQ(box->Text(), view);
    // And after the program set the text, typing makes it the user's again.
    QTest::keyClicks(focused(), u"/x"_s);
    box->ShowViewAddress(u"https://other.example/"_s);
    // The caret stood at the end of the address, so the typed characters were appended. They begin
    // no bookmark and raise no Click, which keeps the text the user's until SetText takes it over.
    EXPECT_EQ(box->Text(), view + u"/x"_s);
    box->SetText(u"set"_s);
    box->ShowViewAddress(view);
    EXPECT_EQ(box->Text(), view);
}

// Counts the line edit's redraws: a blinking cursor redraws it twice per flash period.
class PaintCount : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Adds one for a paint event and zero for others. Returning false lets the event go on to
        // the line edit, so counting does not disturb drawing.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

int PaintsOver(QLineEdit *edit, std::chrono::milliseconds span)
{
    PaintCount count;
    edit->installEventFilter(&count);
    // The wait runs the event loop, without which neither the blink timer nor the redraws would
    // happen.
    QTest::qWait(int(span.count()));
    edit->removeEventFilter(&count);
    return count.paints;
}

TEST_F(AddressBoxTest, CursorRestsAfterTheBlinkTimeAndBlinksAgainOnTyping)
{
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    // Qt uses a flash time of 0 for a cursor that does not blink, and then there would be nothing
    // to measure.
    ASSERT_GE(flashTime, 100) << "the desktop must blink for this test";
    // Two full periods should give about four redraws. With a flash time of 1000 ms that is 2000
    // ms, and asking for at least two leaves room for late timers.
    const auto flashes = std::chrono::milliseconds(flashTime * 2);
    QWindow *window = box->window()->windowHandle();

    // Sent to the window rather than the widget, so the key takes Qt's window system path before
    // reaching the box.
    QTest::keyClick(window, Qt::Key_A);
    EXPECT_GE(PaintsOver(box->lineEdit(), flashes), 2) << "blinks after a key";

    // The whole blink time is waited again on top of the span just measured, so the rest has
    // surely begun.
    QTest::qWait(int(std::chrono::milliseconds(CursorBlinkRest::BlinkTime).count()));
    EXPECT_EQ(PaintsOver(box->lineEdit(), flashes), 0) << "rests once the blink time is over";
    // The flash time is a setting of the whole application, so while the box rests no other text
    // field would blink either. That is why it must come back as soon as the box loses focus.
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);

    QTest::keyClick(window, Qt::Key_B);
    EXPECT_EQ(box->Text(), u"ab"_s);
    EXPECT_GE(PaintsOver(box->lineEdit(), flashes), 2) << "blinks again after a key";
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), flashTime);

    // Leaving the box gives the other text fields their blinking back at once.
    QTest::qWait(int(std::chrono::milliseconds(CursorBlinkRest::BlinkTime).count()));
    box->clearFocus();
    // Checked with no wait in between, so the value must be restored during the loss of focus and
    // not by a later timer.
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), flashTime);
}

} // namespace
