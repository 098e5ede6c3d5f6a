// The address box: an editable drop-down box whose list holds the bookmarks. It completes typed
// text from the list and raises Click when the user lands on another entry, never from code.
#pragma once

#include "core/AddressBoxDecision.h"

#include <QComboBox>
#include <QStringList>
#include <functional>

class AddressBox : public QComboBox
{
    Q_OBJECT
public:
    explicit AddressBox(QWidget *parent = nullptr);

    // Called with each typed character (Enter as U+000D, Backspace as U+0008, also each
    // character an input method commits) before the box handles it; setting it to QChar()
    // makes it a key that adds nothing.
    std::function<void(QChar &key)> OnKeyPress;

    QString Text() const;
    // Never raises Click. The selected entry stays selected only when text is exactly its text.
    // The same text again keeps the caret and the selection.
    void SetText(const QString &text);
    // Sets the text to an address the web view reports, unless the user is editing the text in
    // the box (see AddressBoxOwnership): then the text stays as the user left it.
    void ShowViewAddress(const QString &address);

    // Item operations never raise Click and leave the text as it is.
    QStringList Items() const;
    // Selects no entry.
    void SetItems(const QStringList &items);
    void InsertItem(int index, const QString &text);
    // Entry from becomes entry to; a selected entry stays selected.
    void MoveItem(int from, int to);
    // The entries below move up; when index was the selected entry, none is selected after.
    void DeleteItem(int index);
    // The selected entry, -1 for none.
    int ItemIndex() const;

    void showPopup() override;

signals:
    // The user chose another entry from the list or completion landed on one; the text is
    // already the new one.
    void Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    bool handleInputMethod(QInputMethodEvent *event);
    void typeEach(const QString &text);
    void type(QString typed);
    void entryActivated(int index);
    void decide(const AddressBoxInput &input);
    AddressBoxState state() const;
    void showState(const AddressBoxState &state);
    void changeItems(const std::function<int()> &change);
    void click();

    // The box as it was before the list widget itself moved to another entry (by the popup,
    // a key it handles or the wheel): a choice is decided against this state.
    AddressBoxState beforeChoice_;
    AddressBoxOwnership ownership_;
    // True while the program changes the text or the list: the line edit's edits are not the
    // user's then.
    bool programChange_ = false;
};
