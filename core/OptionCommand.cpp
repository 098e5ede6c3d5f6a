// Parsing and meaning of the option commands' values.
#include "core/OptionCommand.h"

namespace {

struct Named
{
    WindowOption Option;
    const char *Name;
};

// The one table that ties names to options, searched in both directions. Its order is the order of
// OptionCommandNames, and an option left out could not be parsed and would have an empty
// OptionName.
constexpr Named Names[] = {
    { WindowOption::ClickThrough, "click-through" },
    { WindowOption::AllWorkspaces, "all-workspaces" },
    { WindowOption::OnTop, "on-top" },
    { WindowOption::Opacity, "opacity" },
};

std::optional<int> readPercent(QString value)
{
    // Only one "%" is dropped, so "50%%" still holds a "%" and fails the digit test. Three
    // characters at most keep the number within 999 until the range check; "007" reads as 7.
    if (value.endsWith(u'%'))
        value.chop(1);
    // Digits only: no sign, blank or exponent that a number parser would let through.
    if (value.isEmpty() || value.size() > 3)
        return std::nullopt;
    int percent = 0;
    for (const QChar c : value) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        percent = percent * 10 + (c.unicode() - u'0');
    }
    if (percent > 100)
        return std::nullopt;
    return percent;
}

} // namespace

QStringList OptionCommandNames()
{
    QStringList names;
    for (const Named &named : Names)
        names << QString::fromLatin1(named.Name);
    return names;
}

QString OptionName(WindowOption option)
{
    for (const Named &named : Names) {
        if (named.Option == option)
            return QString::fromLatin1(named.Name);
    }
    return {};
}

QString AcceptedValues(WindowOption option)
{
    if (option == WindowOption::Opacity)
        return QStringLiteral("0 から 100 までの整数（スライダーのツールチップが示す %）");
    return QStringLiteral("on、off、toggle");
}

std::optional<WindowOption> OptionNamed(const QString &name)
{
    for (const Named &named : Names) {
        if (name == QLatin1String(named.Name))
            return named.Option;
    }
    return std::nullopt;
}

OptionChangeParse ParseOptionChange(const QString &name, const QString &value)
{
    // Names must match exactly, whereas "on", "off" and "toggle" are accepted in any case.
    const std::optional<WindowOption> option = OptionNamed(name);
    OptionChangeParse parse;
    if (!option) {
        // Passing both texts to one arg call fills the markers in a single pass, so a "%2" typed
        // as part of the name is not itself replaced.
        parse.Error = QStringLiteral("不明な設定です: %1\n使える設定: %2")
                          .arg(name, OptionCommandNames().join(QStringLiteral("、")));
        return parse;
    }
    OptionChange change;
    change.Option = *option;
    // Each kind of option takes only its own values: "on" for the opacity and "50" for a switch
    // both leave Change empty and end in the error below.
    if (change.Option == WindowOption::Opacity) {
        const std::optional<int> percent = readPercent(value);
        if (percent) {
            change.What = OptionChange::SetPercent;
            change.Percent = *percent;
            parse.Change = change;
        }
    } else if (value.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0) {
        change.What = OptionChange::TurnOn;
        parse.Change = change;
    } else if (value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        change.What = OptionChange::TurnOff;
        parse.Change = change;
    } else if (value.compare(QLatin1String("toggle"), Qt::CaseInsensitive) == 0) {
        change.What = OptionChange::Toggle;
        parse.Change = change;
    }
    if (!parse.Change)
        parse.Error = QStringLiteral("--%1 の値が正しくありません: %2\n使える値: %3")
                          .arg(name, value, AcceptedValues(change.Option));
    return parse;
}

QString OptionValueText(const OptionChange &change)
{
    switch (change.What) {
    case OptionChange::TurnOn:
        return QStringLiteral("on");
    case OptionChange::TurnOff:
        return QStringLiteral("off");
    case OptionChange::Toggle:
        return QStringLiteral("toggle");
    case OptionChange::SetPercent:
        break;
    }
    // The number goes out without "%", a form that readPercent accepts, so the text can be parsed
    // again on the receiving side.
    return QString::number(change.Percent);
}

bool SwitchedState(OptionChange::Kind kind, bool current)
{
    switch (kind) {
    case OptionChange::TurnOn:
        return true;
    case OptionChange::TurnOff:
        return false;
    case OptionChange::Toggle:
    // SetPercent is no switch change and would act like Toggle here, so callers should pass only
    // the three switch kinds.
    case OptionChange::SetPercent:
        break;
    }
    return !current;
}
