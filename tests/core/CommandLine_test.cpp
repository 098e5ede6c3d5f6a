// The command line in a table: what the program starts on, and what it prints and returns
// instead of starting.
#include "core/CommandLine.h"
#include "core/FloatingOptions.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Three files exist: two given absolutely, one relative to the current folder.
QString onlyNotesExists(const QString &path)
{
    if (path == u"notes.html")
        return QDir::currentPath() + QStringLiteral("/notes.html");
    if (path == u"/home/u/page.html" || path == u"/home/u/a b.html")
        return path;
    return {};
}

CommandLine parse(const QStringList &arguments)
{
    const ProgramVersions versions { QStringLiteral("1.0.0.0"), QStringLiteral("6.8.2"),
                                     QStringLiteral("6.8.2"), QStringLiteral("122.0.6261.171"),
                                     QStringLiteral("132.0.6834.111") };
    return ParseCommandLine(QStringList { QStringLiteral("Quillmoor") } + arguments, versions,
                            onlyNotesExists);
}

} // namespace

TEST(ParseCommandLine, StartsOnTheAddressGivenOrOnTheHomeAddress)
{
    const struct
    {
        QStringList arguments;
        const char *address;
        bool platformChosen;
    } cases[] = {
        { {}, "", false },
        { { "https://example.com/a?b=c&d" }, "https://example.com/a?b=c&d", false },
        { { "http://127.0.0.1:8080/" }, "http://127.0.0.1:8080/", false },
        // Words are searched, as when typed into the box, colons and unknown names included.
        { { "Tom & Jerry" }, "Tom & Jerry", false },
        { { "note: buy milk" }, "note: buy milk", false },
        { { "missing.html" }, "missing.html", false },
        { { "東京:天気" }, "東京:天気", false },
        // A host with its port is no scheme.
        { { "localhost:8080" }, "localhost:8080", false },
        { { "example.com:8080/a" }, "example.com:8080/a", false },
        // The desktop may quote a blank-padded address.
        { { " https://example.com/ " }, "https://example.com/", false },
        // After "--" even a dash begins an address.
        { { "--", "-x" }, "-x", false },
        // Qt's own options pass through and do not count as the address.
        { { "-platform", "wayland", "https://a.example/" }, "https://a.example/", true },
        { { "--platform", "xcb" }, "", true },
        { { "-style", "Fusion", "-reverse", "https://a.example/" }, "https://a.example/", false },
        { { "-session", "abc_123", "-name", "q" }, "", false },
        { { "--no-sandbox", "https://a.example/" }, "https://a.example/", false },
    };
    for (const auto &c : cases) {
        const CommandLine line = parse(c.arguments);
        const QString seen = c.arguments.join(u' ');
        ASSERT_EQ(line.What, CommandLine::Run)
            << seen.toStdString() << ": " << line.Output.toStdString();
        EXPECT_EQ(line.Address, QString::fromUtf8(c.address)) << seen.toStdString();
        EXPECT_EQ(line.PlatformChosen, c.platformChosen) << seen.toStdString();
        EXPECT_FALSE(line.LocalFile) << seen.toStdString();
        EXPECT_EQ(line.NoSandbox, c.arguments.contains(u"--no-sandbox")) << seen.toStdString();
    }
}

// A file handed over by the desktop opens in the view; its name never becomes search words.
TEST(ParseCommandLine, LocalFilesBecomeAbsoluteFileAddresses)
{
    const QString here = QDir::currentPath();
    const struct
    {
        QStringList arguments;
        QString address;
    } cases[] = {
        { { "file:///home/u/page.html" }, "file:///home/u/page.html" },
        { { "FILE:/home/u/a%20b.html" }, "file:///home/u/a%20b.html" },
        { { "/home/u/page.html" }, "file:///home/u/page.html" },
        { { "notes.html" }, QUrl::fromLocalFile(here + "/notes.html").toString() },
    };
    for (const auto &c : cases) {
        const CommandLine line = parse(c.arguments);
        const std::string seen = c.arguments.join(u' ').toStdString();
        ASSERT_EQ(line.What, CommandLine::Run) << seen << ": " << line.Output.toStdString();
        EXPECT_TRUE(line.LocalFile) << seen;
        EXPECT_EQ(line.Address, c.address) << seen;
    }
}

TEST(ParseCommandLine, PrintsAndExitsInsteadOfStarting)
{
    const struct
    {
        QStringList arguments;
        const char *outputHas;
        bool toStandardError;
        int exitCode;
    } cases[] = {
        { { "--help" }, "使い方: Quillmoor [オプション] [アドレス]", false, 0 },
        { { "-h" }, "--version", false, 0 },
        // Help wins over an address given with it.
        { { "https://example.com/", "--help" }, "--help", false, 0 },
        { { "--version" },
          "Quillmoor 1.0.0.0\nQt 6.8.2\nQt WebEngine 6.8.2\nChromium 122.0.6261.171\n"
          "Chromium security patch level 132.0.6834.111\n",
          false,
          0 },
        { { "-v" }, "Quillmoor 1.0.0.0\n", false, 0 },
        { { "--bogus" }, "不明なオプションです: bogus", true, 2 },
        { { "-x", "https://example.com/" }, "不明なオプションです: x", true, 2 },
        // A Qt option missing its value.
        { { "-platform" }, "platform", true, 2 },
        { { "https://a.example/", "https://b.example/" }, "アドレスは一つだけ", true, 2 },
        // A file: address that names no local file.
        { { "file://server/share/page.html" }, "ファイルのアドレスが正しくありません", true, 2 },
        // Addresses the desktop hands over for other programs never become search words.
        { { "smb://server/x.html" }, "http、https、file 以外のアドレスは開けません", true, 2 },
        { { "SMB://server/x.html" }, "SMB://server/x.html", true, 2 },
        { { "mailto:someone@example.com" }, "以外のアドレスは開けません", true, 2 },
        { { "ftp://example.com/a.html" }, "以外のアドレスは開けません", true, 2 },
        { { "javascript:alert(1)" }, "以外のアドレスは開けません", true, 2 },
        { { "data:text/html,<b>x</b>" }, "以外のアドレスは開けません", true, 2 },
        { { "x-qm-test:open" }, "以外のアドレスは開けません", true, 2 },
        // Neither do the names of files that are not there.
        { { "file:///home/u/missing.html" },
          "ファイルが見つかりません: file:///home/u/missing.html",
          true,
          2 },
        { { "/home/u/missing.html" }, "ファイルが見つかりません: /home/u/missing.html", true, 2 },
        { { "./missing.html" }, "ファイルが見つかりません", true, 2 },
        { { "../missing.html" }, "ファイルが見つかりません", true, 2 },
        { { "/home/u" }, "ファイルが見つかりません", true, 2 },
    };
    for (const auto &c : cases) {
        const CommandLine line = parse(c.arguments);
        const std::string seen = c.arguments.join(u' ').toStdString();
        ASSERT_EQ(line.What, CommandLine::PrintAndExit) << seen;
        EXPECT_TRUE(line.Output.contains(QString::fromUtf8(c.outputHas)))
            << seen << ": " << line.Output.toStdString();
        EXPECT_EQ(line.ToStandardError, c.toStandardError) << seen;
        EXPECT_EQ(line.ExitCode, c.exitCode) << seen;
        if (c.toStandardError)
            EXPECT_TRUE(line.Output.contains(QStringLiteral("Quillmoor --help"))) << seen;
    }
}

// The option commands replace the start: only the running copies are set.
TEST(ParseCommandLine, OptionCommandsSetTheRunningCopiesInsteadOfStarting)
{
    using C = OptionChange;
    const struct
    {
        QStringList arguments;
        std::vector<std::pair<WindowOption, C::Kind>> changes;
    } cases[] = {
        { { "--click-through", "toggle" }, { { WindowOption::ClickThrough, C::Toggle } } },
        { { "--all-workspaces", "on" }, { { WindowOption::AllWorkspaces, C::TurnOn } } },
        { { "--on-top=off" }, { { WindowOption::OnTop, C::TurnOff } } },
        { { "-on-top", "on" }, { { WindowOption::OnTop, C::TurnOn } } },
        { { "--opacity", "50" }, { { WindowOption::Opacity, C::SetPercent } } },
        // Several at once, each set on every copy; Qt's options change nothing here.
        { { "--opacity", "30%", "-platform", "xcb", "--on-top", "toggle" },
          { { WindowOption::OnTop, C::Toggle }, { WindowOption::Opacity, C::SetPercent } } },
    };
    for (const auto &c : cases) {
        const CommandLine line = parse(c.arguments);
        const std::string seen = c.arguments.join(u' ').toStdString();
        ASSERT_EQ(line.What, CommandLine::SetRunningCopies)
            << seen << ": " << line.Output.toStdString();
        ASSERT_EQ(line.OptionChanges.size(), c.changes.size()) << seen;
        for (size_t i = 0; i < c.changes.size(); ++i) {
            EXPECT_EQ(line.OptionChanges[i].Option, c.changes[i].first) << seen;
            EXPECT_EQ(line.OptionChanges[i].What, c.changes[i].second) << seen;
        }
    }
    EXPECT_EQ(parse({ "--opacity", "30%" }).OptionChanges.at(0).Percent, 30);
}

TEST(ParseCommandLine, OptionCommandMistakesExitWithTwoNamingTheAcceptedValues)
{
    const struct
    {
        QStringList arguments;
        const char *outputHas;
    } cases[] = {
        { { "--on-top", "maybe" },
          "--on-top の値が正しくありません: maybe\n使える値: on、off、toggle" },
        { { "--click-through", "" }, "使える値: on、off、toggle" },
        { { "--opacity", "101" }, "使える値: 0 から 100 までの整数" },
        { { "--opacity", "-5" }, "--opacity の値が正しくありません: -5" },
        { { "--all-workspaces" }, "--all-workspaces には値が必要です\n使える値: on、off、toggle" },
        { { "--opacity" }, "--opacity には値が必要です\n使える値: 0 から 100" },
        { { "--on-top", "on", "--on-top", "off" }, "--on-top は一度だけ指定できます" },
        { { "--on-top", "on", "https://example.com/" }, "アドレスと一緒には使えません" },
        // A mistake is refused before anything reaches a running copy, even beside good ones.
        { { "--on-top", "on", "--opacity", "x" }, "--opacity の値が正しくありません: x" },
    };
    for (const auto &c : cases) {
        const CommandLine line = parse(c.arguments);
        const std::string seen = c.arguments.join(u' ').toStdString();
        ASSERT_EQ(line.What, CommandLine::PrintAndExit) << seen;
        EXPECT_EQ(line.ExitCode, 2) << seen;
        EXPECT_TRUE(line.ToStandardError) << seen;
        EXPECT_TRUE(line.OptionChanges.empty()) << seen;
        EXPECT_TRUE(line.Output.contains(QString::fromUtf8(c.outputHas)))
            << seen << ": " << line.Output.toStdString();
    }
}

// The help lists the option commands and the window's keys for the same options.
TEST(ParseCommandLine, HelpListsTheOptionCommandsAndKeys)
{
    const QString help = parse({ "--help" }).Output;
    for (const char *part :
         { "--click-through on|off|toggle", "--all-workspaces on|off|toggle",
           "--on-top on|off|toggle", "--opacity N", "Ctrl+Shift を押したまま", "ホイール", "Esc" })
        EXPECT_TRUE(help.contains(QString::fromUtf8(part))) << part;
    // Every key of the window's options menu, beside the entry it works.
    for (const FloatingEntry &entry : FloatingEntries()) {
        const QString line = entry.Keys.leftJustified(32) + entry.Text;
        EXPECT_TRUE(help.contains(line)) << line.toStdString();
    }
}
