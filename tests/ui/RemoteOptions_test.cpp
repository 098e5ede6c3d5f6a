// Option commands over a real session bus (tools/with-desktop starts one) to copies whose
// window is a fake: applied and answered once applied, refused values and options, no copy
// running, and two copies that both apply.
#include "core/OptionBus.h"
#include "core/OptionCommandResult.h"
#include "platform/RunningCopies.h"
#include "ui/RemoteOptions.h"

#include <QAction>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

constexpr auto Limit = 10s;

// A window's options as their actions, as the window's menus and keys hold them, with a log of
// what the command did to them.
struct FakeWindow
{
    FakeWindow()
    {
        addSwitch(WindowOption::ClickThrough, "click-through", false);
        addSwitch(WindowOption::AllWorkspaces, "all-workspaces", false);
        addSwitch(WindowOption::OnTop, "on-top", true);
        actions[WindowOption::Opacity] = std::make_unique<QAction>(QStringLiteral("薄くする"));
    }

    void addSwitch(WindowOption option, const char *name, bool on)
    {
        auto action = std::make_unique<QAction>(QString::fromLatin1(name));
        action->setCheckable(true);
        action->setChecked(on);
        QObject::connect(action.get(), &QAction::triggered, [this, name](bool checked) {
            if (throwOnSet)
                throw std::runtime_error("refused");
            calls << QStringLiteral("%1 %2").arg(name, checked ? "on" : "off");
        });
        actions[option] = std::move(action);
    }

    QAction *action(WindowOption option) { return actions.at(option).get(); }
    bool on(WindowOption option) { return action(option)->isChecked(); }
    // Disabled, with the reason as its tooltip, as the window shows an option it cannot do.
    void disable(WindowOption option, const QString &reason)
    {
        action(option)->setEnabled(false);
        action(option)->setToolTip(reason);
    }

    std::map<WindowOption, std::unique_ptr<QAction>> actions;
    int opacity = 255;
    QStringList calls;
    bool throwOnSet = false;
    // Steps held as the window holds handlers while a title lookup waits; run at once if not.
    bool holdSteps = false;
    std::vector<std::function<void()>> held;

    RemoteOptions::Target target()
    {
        RemoteOptions::Target t;
        t.Action = [this](WindowOption option) {
            const auto found = actions.find(option);
            return found == actions.end() ? nullptr : found->second.get();
        };
        t.SetOpacity = [this](int position) {
            calls << QStringLiteral("opacity %1").arg(position);
            opacity = position;
        };
        // As the window's guard: an error ends the step and goes no further.
        t.Run = [this](std::function<void()> step) {
            if (holdSteps) {
                held.push_back(std::move(step));
                return;
            }
            try {
                step();
            } catch (const std::exception &) {
            }
        };
        return t;
    }
};

// One running copy: its own connection to the session bus, as a separate process has.
struct Copy
{
    explicit Copy(const char *name)
        : bus(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(name))),
          remote(std::make_unique<RemoteOptions>(window.target()))
    {
    }
    ~Copy()
    {
        remote.reset();
        QDBusConnection::disconnectFromBus(bus.name());
    }
    FakeWindow window;
    QDBusConnection bus;
    std::unique_ptr<RemoteOptions> remote;
};

std::vector<OptionChange> command(const char *name, const char *value)
{
    const OptionChangeParse parse = ParseOptionChange(QString::fromLatin1(name), value);
    EXPECT_TRUE(parse.Change) << name << " " << value;
    return { parse.Change.value_or(OptionChange {}) };
}

OptionCommandResult send(const std::vector<OptionChange> &changes,
                         std::chrono::milliseconds limit = Limit)
{
    const RunningCopiesAnswers answers
        = ApplyInRunningCopies(QDBusConnection::sessionBus(), changes, limit);
    return DecideOptionCommandResult(answers.BusReached, answers.Answers);
}

} // namespace

TEST(RemoteOptions, AppliesEachCommandInTurnAndExitsZero)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus";
    Copy copy("copy-a");
    ASSERT_TRUE(copy.remote->Register(copy.bus));
    EXPECT_TRUE(copy.remote->ServiceName().startsWith(OptionBus::ServicePrefix));

    const struct
    {
        const char *name;
        const char *value;
        const char *call; // what the window saw; empty: nothing
    } steps[] = {
        { "on-top", "off", "on-top off" },
        // Already off: the box is left alone, its handler does not run.
        { "on-top", "off", "" },
        { "on-top", "toggle", "on-top on" },
        { "on-top", "toggle", "on-top off" },
        { "click-through", "on", "click-through on" },
        { "click-through", "toggle", "click-through off" },
        { "all-workspaces", "toggle", "all-workspaces on" },
        { "opacity", "50", "opacity 153" },
        { "opacity", "0%", "opacity 50" },
        { "opacity", "100", "opacity 255" },
    };
    for (const auto &step : steps) {
        const std::string seen = std::string(step.name) + " " + step.value;
        copy.window.calls.clear();
        const OptionCommandResult result = send(command(step.name, step.value));
        EXPECT_EQ(result.ExitCode, 0) << seen << ": " << result.Output.toStdString();
        EXPECT_EQ(copy.window.calls.join(u'|').toStdString(), step.call) << seen;
    }
    EXPECT_FALSE(copy.window.on(WindowOption::OnTop));
    EXPECT_FALSE(copy.window.on(WindowOption::ClickThrough));
    EXPECT_TRUE(copy.window.on(WindowOption::AllWorkspaces));

    // Several changes in one command, applied in the order given.
    copy.window.calls.clear();
    std::vector<OptionChange> both = command("on-top", "on");
    both.push_back(command("opacity", "1").front());
    EXPECT_EQ(send(both).ExitCode, 0);
    EXPECT_EQ(copy.window.calls.join(u'|').toStdString(), "on-top on|opacity 53");
}

TEST(RemoteOptions, WithNoCopyRunningExitsOneAndSaysSo)
{
    const OptionCommandResult none = send(command("on-top", "toggle"));
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_EQ(none.Output, QStringLiteral("Quillmoor: 起動中の Quillmoor がありません。\n"));

    // A copy that has closed is gone from the bus.
    {
        Copy copy("copy-closed");
        ASSERT_TRUE(copy.remote->Register(copy.bus));
        EXPECT_EQ(send(command("on-top", "toggle")).ExitCode, 0);
    }
    EXPECT_EQ(send(command("on-top", "toggle")).ExitCode, 1);
}

TEST(RemoteOptions, TwoCopiesBothApply)
{
    Copy first("copy-first");
    Copy second("copy-second");
    second.window.action(WindowOption::OnTop)->setChecked(false);
    ASSERT_TRUE(first.remote->Register(first.bus));
    ASSERT_TRUE(second.remote->Register(second.bus));
    EXPECT_NE(first.remote->ServiceName(), second.remote->ServiceName());

    EXPECT_EQ(send(command("on-top", "toggle")).ExitCode, 0);
    // Each copy turns its own state.
    EXPECT_FALSE(first.window.on(WindowOption::OnTop));
    EXPECT_TRUE(second.window.on(WindowOption::OnTop));
    EXPECT_EQ(send(command("opacity", "50")).ExitCode, 0);
    EXPECT_EQ(first.window.opacity, 153);
    EXPECT_EQ(second.window.opacity, 153);
}

// Anyone on the user's bus may call: what arrives is read as the command line reads it.
TEST(RemoteOptions, RefusesWhatTheCommandLineWouldRefuse)
{
    Copy copy("copy-strict");
    ASSERT_TRUE(copy.remote->Register(copy.bus));
    const struct
    {
        QVariantList arguments;
        const char *errorName;
        const char *messageHas;
    } cases[] = {
        { { "on-top", "maybe" }, OptionBus::InvalidValueError, "使える値: on、off、toggle" },
        { { "opacity", "101" }, OptionBus::InvalidValueError, "0 から 100 までの整数" },
        { { "opacity", "-50" }, OptionBus::InvalidValueError, "0 から 100 までの整数" },
        { { "shell", "rm -rf" }, OptionBus::InvalidValueError, "不明な設定です: shell" },
        // Not the method's signature: the bus library refuses it before the window sees it.
        { { 50 }, "org.freedesktop.DBus.Error.UnknownMethod", "" },
        { { "opacity", 50 }, "org.freedesktop.DBus.Error.UnknownMethod", "" },
    };
    for (const auto &c : cases) {
        QDBusMessage call
            = QDBusMessage::createMethodCall(copy.remote->ServiceName(), OptionBus::ObjectPath,
                                             OptionBus::Interface, OptionBus::Method);
        call.setArguments(c.arguments);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui);
        const std::string seen = c.arguments.size() > 1 ? c.arguments[1].toString().toStdString()
                                                        : std::string("one argument");
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << seen;
        EXPECT_EQ(reply.errorName(), QLatin1String(c.errorName)) << seen;
        EXPECT_TRUE(reply.errorMessage().contains(QString::fromUtf8(c.messageHas)))
            << seen << ": " << reply.errorMessage().toStdString();
    }
    EXPECT_TRUE(copy.window.calls.isEmpty()) << copy.window.calls.join(u'|').toStdString();
}

// A value refused by a copy (one that reads values differently) is the caller's mistake.
TEST(RemoteOptions, RefusedValueExitsTwo)
{
    const OptionCommandResult result = DecideOptionCommandResult(
        true, { { CopyAnswer::InvalidValue, QStringLiteral("--opacity の値が正しくありません") } });
    EXPECT_EQ(result.ExitCode, 2);
}

// Whatever the window shows disabled, the command cannot set either: it exits 1 with the reason
// the window gives, and changes nothing.
TEST(RemoteOptions, AnOptionTheWindowCannotSetExitsOneWithTheReason)
{
    Copy copy("copy-limited");
    ASSERT_TRUE(copy.remote->Register(copy.bus));
    const struct
    {
        WindowOption option;
        const char *name;
        const char *value;
        const char *reason;
    } cases[] = {
        { WindowOption::ClickThrough, "click-through", "on", "クリック透過は使えません" },
        { WindowOption::AllWorkspaces, "all-workspaces", "toggle", "置けないため、使えません" },
        { WindowOption::OnTop, "on-top", "off", "最前面表示は使えません" },
        { WindowOption::Opacity, "opacity", "50", "この画面では透明にできません" },
    };
    for (const auto &c : cases) {
        copy.window.disable(c.option, QString::fromUtf8(c.reason));
        const bool before = copy.window.on(c.option);
        const OptionCommandResult refused = send(command(c.name, c.value));
        EXPECT_EQ(refused.ExitCode, 1) << c.name;
        EXPECT_EQ(refused.Output,
                  QStringLiteral("Quillmoor: 設定できませんでした: %1\n")
                      .arg(QString::fromUtf8(c.reason)))
            << c.name;
        EXPECT_EQ(copy.window.on(c.option), before) << c.name;
    }
    EXPECT_TRUE(copy.window.calls.isEmpty()) << copy.window.calls.join(u'|').toStdString();
    EXPECT_EQ(copy.window.opacity, 255);

    // A window that does not offer an option at all.
    Copy bare("copy-bare");
    bare.window.actions.erase(WindowOption::ClickThrough);
    bare.remote = std::make_unique<RemoteOptions>(bare.window.target());
    ASSERT_TRUE(bare.remote->Register(bare.bus));
    copy.remote.reset();
    const OptionCommandResult missing = send(command("click-through", "on"));
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_TRUE(missing.Output.contains(QStringLiteral("ない設定です: click-through")))
        << missing.Output.toStdString();
}

// An action that does not take the change (its handler left it as it was) is not reported as
// applied.
TEST(RemoteOptions, AnActionThatStaysAsItWasExitsOne)
{
    Copy copy("copy-stubborn");
    QAction *onTop = copy.window.action(WindowOption::OnTop);
    QObject::connect(onTop, &QAction::triggered, [onTop] { onTop->setChecked(true); });
    ASSERT_TRUE(copy.remote->Register(copy.bus));
    const OptionCommandResult result = send(command("on-top", "off"));
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Output.contains(QStringLiteral("切り替わりませんでした")))
        << result.Output.toStdString();
}

// The answer comes once the window has applied the change, not when the change was received:
// a change held behind the window's wait leaves the command waiting too.
TEST(RemoteOptions, AnswersOnlyOnceTheWindowHasApplied)
{
    Copy copy("copy-busy");
    ASSERT_TRUE(copy.remote->Register(copy.bus));
    copy.window.holdSteps = true;
    const OptionCommandResult early = send(command("on-top", "off"), 500ms);
    EXPECT_EQ(early.ExitCode, 1);
    EXPECT_TRUE(early.Output.contains(QStringLiteral("応答しませんでした")))
        << early.Output.toStdString();
    EXPECT_TRUE(copy.window.on(WindowOption::OnTop));
    ASSERT_EQ(copy.window.held.size(), 2u); // the change, then the answer
    for (const auto &step : std::exchange(copy.window.held, {}))
        step();
    EXPECT_FALSE(copy.window.on(WindowOption::OnTop));

    // Released while the command waits: it returns applied, with the change made.
    copy.window.holdSteps = false;
    copy.window.action(WindowOption::OnTop)->setChecked(true);
    RemoteOptions::Target later = copy.window.target();
    later.Run = [](std::function<void()> step) { QTimer::singleShot(0, step); };
    copy.remote = std::make_unique<RemoteOptions>(later);
    ASSERT_TRUE(copy.remote->Register(copy.bus));
    EXPECT_EQ(send(command("on-top", "off")).ExitCode, 0);
    EXPECT_FALSE(copy.window.on(WindowOption::OnTop));
}

// A change whose handler fails is shown by the window as its errors are; the command is told
// it was not applied instead of waiting for an answer that never comes.
TEST(RemoteOptions, AChangeThatFailsExitsOne)
{
    Copy copy("copy-failing");
    copy.window.throwOnSet = true;
    ASSERT_TRUE(copy.remote->Register(copy.bus));
    const OptionCommandResult result = send(command("all-workspaces", "on"));
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Output.contains(QStringLiteral("設定の途中でエラーが起きました")))
        << result.Output.toStdString();
}
