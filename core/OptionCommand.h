// The commands that set a window option on the running copies (Quillmoor --on-top off): their
// names and values, read alike by the command line and by the copy that receives them.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

enum class WindowOption { ClickThrough, AllWorkspaces, OnTop, Opacity };

struct OptionChange
{
    enum Kind { TurnOn, TurnOff, Toggle, SetPercent };

    WindowOption Option = WindowOption::OnTop;
    Kind What = Toggle;
    // SetPercent: what the opacity slider's tooltip is to read, 0 to 100.
    int Percent = 0;
};

struct OptionChangeParse
{
    std::optional<OptionChange> Change;
    // Without a change: why, naming the values the option accepts.
    QString Error;
};

// The options' names on the command line (without the dashes) and on the bus, in a fixed order.
QStringList OptionCommandNames();

// Reads one option's name and value: "on", "off" or "toggle" for a switch, a whole percentage
// 0 to 100 (a trailing "%" allowed) for the opacity. Anything else is refused.
OptionChangeParse ParseOptionChange(const QString &name, const QString &value);

// The option of that command-line name, if any.
std::optional<WindowOption> OptionNamed(const QString &name);

// The change's name and value as ParseOptionChange reads them back.
QString OptionName(WindowOption option);
QString OptionValueText(const OptionChange &change);

// The values an option accepts, for its error text.
QString AcceptedValues(WindowOption option);

// A switch's new state (TurnOn, TurnOff or Toggle) from its current one.
bool SwitchedState(OptionChange::Kind kind, bool current);
