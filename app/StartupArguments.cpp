// Parses the command line and picks the display platform before any window or web engine
// exists, so --help and --version work without a desktop.
#include "app/StartupArguments.h"

#include "app/OptionCommands.h"
#include "core/DisplayPlatform.h"
#include "core/WebSandbox.h"
#include "platform/EngineVersions.h"
#include "platform/XServerProbe.h"

#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <unistd.h> // geteuid: root starts only with the sandbox switched off explicitly

namespace {

QString existingLocalFile(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() ? file.absoluteFilePath() : QString();
}

bool environmentSet(const char *name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

} // namespace

bool StartupArguments::sandboxAllowsStart()
{
    SandboxSwitches switches;
    switches.Argument = line_.NoSandbox;
    switches.DisableVariableSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    switches.ChromiumFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    switch (DecideSandbox(geteuid() == 0, switches)) {
    case SandboxStart::On:
        return true;
    case SandboxStart::OffAsAsked:
        // Qt reads the variable when the engine starts; the argument alone would reach
        // Chromium only when QTWEBENGINE_CHROMIUM_FLAGS is unset.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fputs("Quillmoor: the web view's sandbox is off, as asked.\n", stderr);
        return true;
    case SandboxStart::Refused:
        break;
    }
    std::fputs(SandboxRefusalText().toLocal8Bit().constData(), stderr);
    exitCode_ = 1;
    return false;
}

StartupArguments::StartupArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments_.emplace_back(argv[i]);
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    line_ = ParseCommandLine(arguments, RunningVersions(QStringLiteral(QUILLMOOR_VERSION)),
                             existingLocalFile);
    if (line_.What == CommandLine::PrintAndExit) {
        std::fputs(line_.Output.toLocal8Bit().constData(), line_.ToStandardError ? stderr : stdout);
        exitCode_ = line_.ExitCode;
        return;
    }
    // An option command is all this run does: the running copies apply it. It starts no web
    // view, so the sandbox has no say in it.
    if (line_.What == CommandLine::SetRunningCopies) {
        exitCode_ = SendOptionCommands(line_.OptionChanges, argc, argv);
        return;
    }
    if (!sandboxAllowsStart())
        return;

    DisplaySession session;
    session.PlatformChosen = line_.PlatformChosen || environmentSet("QT_QPA_PLATFORM");
    session.WaylandDisplaySet = environmentSet("WAYLAND_DISPLAY");
    // Connecting costs a round trip: only when the answer can change the choice.
    session.XServerReachable
        = !session.PlatformChosen && session.WaylandDisplaySet && XServerReachable();
    const QString platform = PreferredPlatform(session);
    if (!platform.isEmpty()) {
        // An argument rather than QT_QPA_PLATFORM, so programs started from here (a download
        // opened with its application) keep the session's own choice.
        arguments_.emplace_back("-platform");
        arguments_.push_back(platform.toLocal8Bit());
    }
    for (QByteArray &argument : arguments_)
        pointers_.push_back(argument.data());
    argc_ = int(arguments_.size());
    pointers_.push_back(nullptr);
}
