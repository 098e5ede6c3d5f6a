// Applies the address box decision to an editable QComboBox: keys typed into the box, arrow
// keys and choices from the popup list; changes made from code stay silent.
#include "ui/AddressBox.h"

#include "ui/CursorBlinkRest.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QWheelEvent>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Text a key press types, when it is plain text (no shortcut, no control character).
bool IsTypedText(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    for (const char32_t c : text.toUcs4())
        if (!QChar::isPrint(c))
            return false;
    return true;
}

} // namespace

AddressBox::AddressBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Completion is the box's own; Qt's completer and its habit of adding the text as an item
    // on Return would both run Go in the wrong places.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    // On focus loss the combo box would select an entry that equals the text and report it as
    // activated; only the user's choice may select an entry.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
    // A line edit cuts its text at 32767 characters; a long address set from the page (a data:
    // address, say) must reach Go whole.
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QComboBox::activated, this, &AddressBox::entryActivated);
    new CursorBlinkRest(this);
    // Every change the line edit reports as an edit is the user's unless the program is
    // changing the text: keys, completion, a choice, pasting with the mouse.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!programChange_)
            ownership_.Note(AddressBoxOwnership::Event::UserEdited);
    });
}

QString AddressBox::Text() const
{
    return lineEdit()->text();
}

void AddressBox::SetText(const QString &text)
{
    const QScopedValueRollback programChange(programChange_, true);
    ownership_.Note(AddressBoxOwnership::Event::ProgramSet);
    AddressBoxState next = state();
    // The same text keeps caret and selection: a completion the user goes on typing into
    // survives the view reporting the address it already shows.
    if (next.Text != text)
        next = { text, text.size(), text.size(), 0, next.ItemIndex };
    // A text that is no longer the selected entry's leaves no entry selected, so that choosing
    // that entry again opens it again.
    if (next.ItemIndex >= 0 && itemText(next.ItemIndex) != text)
        next.ItemIndex = -1;
    showState(next);
}

void AddressBox::ShowViewAddress(const QString &address)
{
    // The box counts as focused while it is its window's focus widget, also when another
    // program's window is active for a moment.
    const bool focused = window()->focusWidget() == this;
    if (ownership_.ViewAddressReplacesText(focused))
        SetText(address);
}

QStringList AddressBox::Items() const
{
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void AddressBox::SetItems(const QStringList &items)
{
    changeItems([&] {
        clear();
        addItems(items);
        return -1;
    });
}

void AddressBox::InsertItem(int index, const QString &text)
{
    changeItems([&] {
        const int selected = ItemIndex();
        insertItem(index, text);
        return selected >= 0 && selected >= index ? selected + 1 : selected;
    });
}

void AddressBox::MoveItem(int from, int to)
{
    if (from == to || from < 0 || from >= count() || to < 0 || to >= count())
        return;
    changeItems([&] {
        int selected = ItemIndex();
        const QString text = itemText(from);
        removeItem(from);
        insertItem(to, text);
        if (selected == from)
            selected = to;
        else if (from < selected && selected <= to)
            --selected;
        else if (to <= selected && selected < from)
            ++selected;
        return selected;
    });
}

void AddressBox::DeleteItem(int index)
{
    if (index < 0 || index >= count())
        return;
    changeItems([&] {
        const int selected = ItemIndex();
        removeItem(index);
        return selected == index ? -1 : selected > index ? selected - 1 : selected;
    });
}

int AddressBox::ItemIndex() const
{
    return currentIndex();
}

bool AddressBox::handleKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier;

    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && plain) {
        // Each step is a choice of its own, so each one opens its entry.
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        const int target = ItemIndex() + step;
        if (target >= 0 && target < count())
            decide(AddressBoxInput::Choose(target));
        return true;
    }

    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain)
        type(u"\r"_s);
    else if (event->key() == Qt::Key_Backspace && plain)
        type(u"\b"_s);
    else if (IsTypedText(event))
        typeEach(event->text());
    else
        return false; // editing keys and shortcuts keep the line edit's own handling
    return true;
}

bool AddressBox::handleInputMethod(QInputMethodEvent *event)
{
    // Text committed by an input method is typed, character by character, like keys; while a
    // composition goes on, or when the input method replaces text, the line edit handles it.
    if (event->commitString().isEmpty() || !event->preeditString().isEmpty()
        || event->replacementLength() != 0)
        return false;
    // First let the line edit end the composition it shows, without the committed text.
    QInputMethodEvent ended(QString(), event->attributes());
    QCoreApplication::sendEvent(lineEdit(), &ended);
    typeEach(event->commitString());
    return true;
}

void AddressBox::typeEach(const QString &text)
{
    for (const char32_t c : text.toUcs4())
        type(QString::fromUcs4(&c, 1));
}

void AddressBox::type(QString typed)
{
    // A character beyond the Basic Multilingual Plane does not fit the handler's QChar.
    if (typed.size() == 1) {
        QChar key = typed[0];
        if (OnKeyPress)
            OnKeyPress(key);
        typed = key.isNull() ? QString() : QString(key);
    }
    if (typed.isEmpty())
        decide(AddressBoxInput::Nothing());
    else if (typed == u"\b")
        decide(AddressBoxInput::Backspace());
    else if (typed.size() == 1 && !typed[0].isPrint())
        ; // a control character, Enter included, adds nothing to a one-line box
    else
        decide(AddressBoxInput::Typed(typed));
}

// The combo box, not its line edit, is the focus widget: keys and input method text arrive
// here, and QComboBox would hand them to the line edit past any event filter.
void AddressBox::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event)) {
        event->accept();
        return;
    }
    beforeChoice_ = state();
    QComboBox::keyPressEvent(event);
}

void AddressBox::inputMethodEvent(QInputMethodEvent *event)
{
    if (handleInputMethod(event)) {
        event->accept();
        return;
    }
    QComboBox::inputMethodEvent(event);
}

void AddressBox::focusOutEvent(QFocusEvent *event)
{
    // Switching to another window or opening the box's own list does not leave the box.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        ownership_.Note(AddressBoxOwnership::Event::LeftBox);
    QComboBox::focusOutEvent(event);
}

void AddressBox::wheelEvent(QWheelEvent *event)
{
    // Only a box the user works in turns its wheel into choices; elsewhere the wheel would open
    // bookmarks while scrolling past.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    beforeChoice_ = state();
    QComboBox::wheelEvent(event);
}

void AddressBox::showPopup()
{
    beforeChoice_ = state();
    QComboBox::showPopup();
}

void AddressBox::entryActivated(int index)
{
    // The combo box has already shown the entry; decide from the box as it was before.
    const AddressBoxDecision decision
        = DecideAddressBox(beforeChoice_, Items(), AddressBoxInput::Choose(index));
    showState(decision.State);
    if (decision.Click)
        click();
}

void AddressBox::decide(const AddressBoxInput &input)
{
    const AddressBoxDecision decision = DecideAddressBox(state(), Items(), input);
    showState(decision.State);
    if (decision.Click)
        click();
}

AddressBoxState AddressBox::state() const
{
    const QLineEdit *edit = lineEdit();
    AddressBoxState state;
    state.Text = edit->text();
    state.Cursor = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        state.SelectionStart = edit->selectionStart();
        state.SelectionLength = edit->selectionLength();
    } else {
        state.SelectionStart = state.Cursor;
    }
    state.ItemIndex = currentIndex();
    return state;
}

void AddressBox::showState(const AddressBoxState &state)
{
    QLineEdit *edit = lineEdit();
    if (currentIndex() != state.ItemIndex)
        setCurrentIndex(state.ItemIndex); // also writes the entry's text into the line edit
    if (edit->text() != state.Text) {
        // Replacing the text as an edit keeps the line edit's undo history.
        edit->selectAll();
        edit->insert(state.Text);
    }
    if (state.SelectionLength > 0)
        edit->setSelection(state.SelectionStart, state.SelectionLength);
    else
        edit->setCursorPosition(state.Cursor);
    beforeChoice_ = state;
}

void AddressBox::click()
{
    // Click runs Go on the text: the view's next address may replace it again.
    ownership_.Note(AddressBoxOwnership::Event::GoRun);
    emit Click();
}

void AddressBox::changeItems(const std::function<int()> &change)
{
    const QScopedValueRollback programChange(programChange_, true);
    // The combo box moves its current entry and rewrites the text as items come and go; the
    // box keeps its text, caret and selection, and its selected entry as change tells.
    AddressBoxState kept = state();
    kept.ItemIndex = change();
    showState(kept);
}
