// What one key press or one choice from the list does to the address box: its new text, caret,
// selection and selected entry, and whether the box raises its click event (which runs Go).
#pragma once

#include <QString>
#include <QStringList>

struct AddressBoxState
{
    QString Text;
    qsizetype Cursor = 0; // the caret; at the end of the selection when there is one
    qsizetype SelectionStart = 0;
    qsizetype SelectionLength = 0; // 0: nothing selected
    int ItemIndex = -1; // the selected entry of the list, -1 for none

    bool operator==(const AddressBoxState &) const = default;
};

struct AddressBoxInput
{
    enum class Kind { Type, Backspace, Choose };

    Kind What = Kind::Type;
    // Type: the typed character (a surrogate pair is one); empty for a key that adds nothing,
    // such as Enter once the key press handler has discarded it.
    QString Text;
    int Entry = -1; // Choose: the entry chosen from the list

    static AddressBoxInput Typed(const QString &typed) { return { Kind::Type, typed, -1 }; }
    static AddressBoxInput Nothing() { return { Kind::Type, {}, -1 }; }
    static AddressBoxInput Backspace() { return { Kind::Backspace, {}, -1 }; }
    static AddressBoxInput Choose(int entry) { return { Kind::Choose, {}, entry }; }
};

struct AddressBoxDecision
{
    AddressBoxState State;
    bool Click = false; // the box raises its click event after taking the new state
};

// entries: the list of the box, in list order.
AddressBoxDecision DecideAddressBox(const AddressBoxState &state, const QStringList &entries,
                                    const AddressBoxInput &input);

// Whose the address box's text is when the web view reports an address. From an edit of the
// user's, the text is theirs while the box keeps the keyboard focus: a half-typed address must
// not be replaced under the user's fingers. It is the program's again once the user leaves the
// box or runs Go, or the program itself sets the text; a reported address then replaces it.
class AddressBoxOwnership
{
public:
    enum class Event {
        UserEdited, // keys, paste, completion or a choice changed the text
        ProgramSet, // the program wrote the text
        LeftBox, // the keyboard focus moved to another control
        GoRun, // the text went to Go
    };

    void Note(Event event) { userText_ = event == Event::UserEdited; }

    // hasFocus: the box is the keyboard focus of its window.
    bool ViewAddressReplacesText(bool hasFocus) const { return !(hasFocus && userText_); }

private:
    bool userText_ = false;
};
