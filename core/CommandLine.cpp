// Reads the command line before anything of the window or the web engine starts.
#include "core/CommandLine.h"

#include "core/FloatingOptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QUrl>
#include <optional>

namespace {

constexpr int UsageError = 2;

// Options of QGuiApplication and QApplication that take a value, and those that do not. Qt
// reads and removes them itself; they are known here only so they are not refused.
const char *const QtValueOptions[]
    = { "platform",        "platformpluginpath", "platformtheme", "plugin",
        "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
        "style",           "stylesheet",         "display",       "name" };
const char *const QtFlagOptions[] = { "reverse", "widgetcount", "nograb", "dograb", "sync" };

// The commands that reach the running copies, and the window's keys for the same options (its
// menus' table, so the two never tell different keys).
QString optionCommandsHelp()
{
    QString help = QStringLiteral(
        "\n"
        "起動中の Quillmoor の設定（すべてのウィンドウに適用して終了します）:\n"
        "  --click-through on|off|toggle   クリックを下のウィンドウに通す\n"
        "  --all-workspaces on|off|toggle  すべてのワークスペースに表示する\n"
        "  --on-top on|off|toggle          最前面表示\n"
        "  --opacity N                     透明度のスライダーを N%（0〜100）にする\n"
        "  終了コード: 0 適用済み、1 起動中の Quillmoor がない・適用できない、2 値の誤り\n"
        "\n"
        "キー:\n");
    constexpr int KeyColumn = 32;
    for (const FloatingEntry &entry : FloatingEntries())
        help += QStringLiteral("  %1%2\n").arg(entry.Keys.leftJustified(KeyColumn), entry.Text);
    help += QStringLiteral(
        "  Ctrl+Shift を押したまま         クリック透過の間も、ウィンドウを操作する\n"
        "  下のバーの上でホイール          不透明度を変える\n"
        "  Esc                             ウィンドウ内の全画面表示から戻る\n");
    return help;
}

QString helpText()
{
    return QStringLiteral(
        "使い方: Quillmoor [オプション] [アドレス]\n"
        "\n"
        "常に最前面に表示できる小さなウェブブラウザです。\n"
        "アドレス（http:// または https://）を渡すと、ホームの代わりにそのページから始めます。\n"
        "それ以外の言葉を渡すと、その言葉で検索します。\n"
        "\n"
        "オプション:\n"
        "  -h, --help     この説明を表示して終了します\n"
        "  -v, --version  バージョンを表示して終了します\n"
        "  --no-sandbox   ウェブビューのサンドボックスを切ります（root で動かすときだけ使えます）\n"
        "\n"
        "Qt の標準オプション（-platform、-style など）も使えます。\n");
}

CommandLine refuse(const QString &message)
{
    CommandLine line;
    line.What = CommandLine::PrintAndExit;
    line.Output = QStringLiteral("Quillmoor: %1\n"
                                 "使い方は Quillmoor --help で表示できます。\n")
                      .arg(message);
    line.ToStandardError = true;
    line.ExitCode = UsageError;
    return line;
}

// True when the argument begins with a scheme other than http, https and file, the way a
// link's address does ("smb://server/x.html", "mailto:a@example.com"). A scheme is a letter,
// then letters, digits, "+", "-" or "."; words with a blank ("note: milk") and a host with its
// port ("localhost:8080/") have none.
bool hasOtherScheme(const QString &argument)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression port(QStringLiteral("^[0-9]+([/?#]|$)"));
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const QRegularExpressionMatch match = scheme.match(argument);
    if (!match.hasMatch())
        return false;
    const QString name = match.captured(1).toLower();
    if (name == u"http" || name == u"https" || name == u"file")
        return false;
    const QString rest = match.captured(2);
    if (rest.startsWith(u"//"))
        return true;
    return !argument.contains(blank) && !port.match(rest).hasMatch();
}

// A path a shell or the desktop hands over, rather than words.
bool looksLikePath(const QString &argument)
{
    return argument.startsWith(u'/') || argument.startsWith(u"./") || argument.startsWith(u"../");
}

CommandLine print(const QString &text)
{
    CommandLine line;
    line.What = CommandLine::PrintAndExit;
    line.Output = text;
    return line;
}

// The option commands, in a block of their own: each takes its value.
void addOptionCommands(QCommandLineParser &parser)
{
    for (const QString &name : OptionCommandNames())
        parser.addOption(QCommandLineOption(name, {}, QStringLiteral("value")));
}

std::optional<CommandLine> optionCommandWithoutValue(const QStringList &arguments)
{
    const QString last = arguments.size() > 1 ? arguments.last() : QString();
    for (const QString &name : OptionCommandNames()) {
        if (last == QLatin1String("--") + name || last == QLatin1Char('-') + name)
            return refuse(QStringLiteral("--%1 には値が必要です\n使える値: %2")
                              .arg(name, AcceptedValues(*OptionNamed(name))));
    }
    return std::nullopt;
}

// Set when an option command was given: then it is all the program does.
std::optional<CommandLine> readOptionCommands(const QCommandLineParser &parser)
{
    CommandLine line;
    for (const QString &name : OptionCommandNames()) {
        const QStringList values = parser.values(name);
        if (values.isEmpty())
            continue;
        if (values.size() > 1)
            return refuse(QStringLiteral("--%1 は一度だけ指定できます").arg(name));
        const OptionChangeParse parse = ParseOptionChange(name, values.first());
        if (!parse.Change)
            return refuse(parse.Error);
        line.OptionChanges.push_back(*parse.Change);
    }
    if (line.OptionChanges.empty())
        return std::nullopt;
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("設定のコマンドはアドレスと一緒には使えません"));
    line.What = CommandLine::SetRunningCopies;
    return line;
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments, const ProgramVersions &versions,
                             QString (*existingFile)(const QString &path))
{
    QCommandLineParser parser;
    // Qt's options are single-dash words ("-platform xcb"), not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    const QCommandLineOption showVersion(
        QStringList { QStringLiteral("v"), QStringLiteral("version") });
    const QCommandLineOption noSandbox(QStringLiteral("no-sandbox"));
    parser.addOption(help);
    parser.addOption(showVersion);
    parser.addOption(noSandbox);
    for (const char *name : QtValueOptions)
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("value")));
    for (const char *name : QtFlagOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    addOptionCommands(parser);

    if (!parser.parse(arguments)) {
        if (const std::optional<CommandLine> missing = optionCommandWithoutValue(arguments))
            return *missing;
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return refuse(QStringLiteral("不明なオプションです: %1").arg(unknown.first()));
        // A known option without its value ("-platform" last).
        return refuse(parser.errorText());
    }
    if (parser.isSet(help))
        return print(helpText() + optionCommandsHelp());
    if (parser.isSet(showVersion))
        return print(VersionText(versions));

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return refuse(QStringLiteral("アドレスは一つだけ指定できます"));

    if (std::optional<CommandLine> commands = readOptionCommands(parser))
        return *commands;

    CommandLine line;
    line.PlatformChosen = parser.isSet(QStringLiteral("platform"));
    line.NoSandbox = parser.isSet(noSandbox);
    if (!positional.isEmpty()) {
        const QString address = positional.first().trimmed();
        // The start-up Go opens http and https addresses and searches anything else: a local
        // file is opened by the view itself instead, so its name never reaches the search
        // engine.
        if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            const QUrl url(address);
            // A host other than this machine names no file here.
            const bool here = url.host().isEmpty() || url.host() == u"localhost";
            if (!url.isValid() || !url.isLocalFile() || !here)
                return refuse(
                    QStringLiteral("ファイルのアドレスが正しくありません: %1").arg(address));
            if (!existingFile || existingFile(url.toLocalFile()).isEmpty())
                return refuse(QStringLiteral("ファイルが見つかりません: %1").arg(address));
            line.Address = url.toString(QUrl::FullyEncoded);
            line.LocalFile = true;
        } else if (const QString file
                   = address.isEmpty() || !existingFile ? QString() : existingFile(address);
                   !file.isEmpty()) {
            line.Address = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
            line.LocalFile = true;
        } else if (hasOtherScheme(address)) {
            return refuse(
                QStringLiteral("http、https、file 以外のアドレスは開けません: %1").arg(address));
        } else if (looksLikePath(address)) {
            return refuse(QStringLiteral("ファイルが見つかりません: %1").arg(address));
        } else {
            line.Address = address;
        }
    }
    return line;
}
