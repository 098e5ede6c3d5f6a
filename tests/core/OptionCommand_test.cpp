// The option commands' values as both ends read them, the switches' new states, and the slider
// position a percentage asks for.
#include "core/OptionCommand.h"

#include <gtest/gtest.h>

TEST(ParseOptionChange, ReadsTheValuesEachOptionAccepts)
{
    const struct
    {
        const char *name;
        const char *value;
        WindowOption option;
        OptionChange::Kind what;
        int percent;
    } cases[] = {
        { "click-through", "on", WindowOption::ClickThrough, OptionChange::TurnOn, 0 },
        { "all-workspaces", "off", WindowOption::AllWorkspaces, OptionChange::TurnOff, 0 },
        { "on-top", "toggle", WindowOption::OnTop, OptionChange::Toggle, 0 },
        { "on-top", "OFF", WindowOption::OnTop, OptionChange::TurnOff, 0 },
        { "opacity", "0", WindowOption::Opacity, OptionChange::SetPercent, 0 },
        { "opacity", "100", WindowOption::Opacity, OptionChange::SetPercent, 100 },
        // As the tooltip writes it.
        { "opacity", "42%", WindowOption::Opacity, OptionChange::SetPercent, 42 },
        { "opacity", "007", WindowOption::Opacity, OptionChange::SetPercent, 7 },
    };
    for (const auto &c : cases) {
        const std::string seen = std::string(c.name) + " " + c.value;
        const OptionChangeParse parse = ParseOptionChange(c.name, c.value);
        ASSERT_TRUE(parse.Change) << seen << ": " << parse.Error.toStdString();
        EXPECT_EQ(parse.Change->Option, c.option) << seen;
        EXPECT_EQ(parse.Change->What, c.what) << seen;
        if (c.what == OptionChange::SetPercent)
            EXPECT_EQ(parse.Change->Percent, c.percent) << seen;
        // What travels to the running copy reads back the same.
        const OptionChangeParse back
            = ParseOptionChange(OptionName(parse.Change->Option), OptionValueText(*parse.Change));
        ASSERT_TRUE(back.Change) << seen;
        EXPECT_EQ(back.Change->What, c.what) << seen;
        EXPECT_EQ(back.Change->Percent, parse.Change->Percent) << seen;
    }
}

// The running copy reads what arrives over the bus with this same parser: nothing but the
// listed values gets through, and the refusal names what is accepted.
TEST(ParseOptionChange, RefusesEverythingElseNamingTheAcceptedValues)
{
    const struct
    {
        const char *name;
        const char *value;
        const char *errorHas;
    } cases[] = {
        { "on-top", "", "使える値: on、off、toggle" },
        { "on-top", "yes", "--on-top の値が正しくありません: yes" },
        { "on-top", " on", "使える値: on、off、toggle" },
        { "click-through", "1", "使える値: on、off、toggle" },
        { "all-workspaces", "toggle\n", "使える値: on、off、toggle" },
        { "opacity", "101", "0 から 100 までの整数" },
        { "opacity", "-1", "0 から 100 までの整数" },
        { "opacity", "+5", "0 から 100 までの整数" },
        { "opacity", "5.5", "0 から 100 までの整数" },
        { "opacity", " 5", "0 から 100 までの整数" },
        { "opacity", "1e2", "0 から 100 までの整数" },
        { "opacity", "%", "0 から 100 までの整数" },
        { "opacity", "50%%", "0 から 100 までの整数" },
        { "opacity", "0050", "0 から 100 までの整数" },
        { "opacity", "on", "0 から 100 までの整数" },
        { "opacity", "٥٠", "0 から 100 までの整数" }, // digits of another script
        { "opacity", "", "0 から 100 までの整数" },
        { "On-Top", "on", "不明な設定です: On-Top" },
        { "", "on", "使える設定: click-through、all-workspaces、on-top、opacity" },
        { "--on-top", "on", "不明な設定です" },
    };
    for (const auto &c : cases) {
        const std::string seen = std::string(c.name) + " [" + c.value + "]";
        const OptionChangeParse parse
            = ParseOptionChange(QString::fromUtf8(c.name), QString::fromUtf8(c.value));
        EXPECT_FALSE(parse.Change) << seen;
        EXPECT_TRUE(parse.Error.contains(QString::fromUtf8(c.errorHas)))
            << seen << ": " << parse.Error.toStdString();
    }
}

TEST(SwitchedState, OnAndOffSetTheStateAndToggleTurnsIt)
{
    const struct
    {
        OptionChange::Kind kind;
        bool current;
        bool next;
    } cases[] = {
        { OptionChange::TurnOn, false, true },  { OptionChange::TurnOn, true, true },
        { OptionChange::TurnOff, true, false }, { OptionChange::TurnOff, false, false },
        { OptionChange::Toggle, false, true },  { OptionChange::Toggle, true, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(SwitchedState(c.kind, c.current), c.next) << c.kind << " from " << c.current;
}
