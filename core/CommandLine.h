// The program's command line: an optional address to start on, --help, --version and
// --no-sandbox, the commands that set a window option on the running copies, and the toolkit's
// own options, which pass through to Qt untouched.
#pragma once

#include "core/OptionCommand.h"
#include "core/VersionText.h"

#include <QString>
#include <QStringList>
#include <vector>

struct CommandLine
{
    enum Action { Run, PrintAndExit, SetRunningCopies };
    Action What = Run;

    // Run: the address box's initial text, or empty for the home address.
    QString Address;
    // Run: Address is a local file's address (file:///...), which the view opens directly: the
    // start-up Go would send its name to the search engine.
    bool LocalFile = false;
    // Run: -platform was given, so the user has chosen the display platform.
    bool PlatformChosen = false;
    // Run: --no-sandbox was given: the user switches the web view's sandbox off.
    bool NoSandbox = false;

    // SetRunningCopies: the window options to set on every running copy, instead of starting.
    std::vector<OptionChange> OptionChanges;

    // PrintAndExit: the text, where it goes, and the exit status.
    QString Output;
    bool ToStandardError = false;
    int ExitCode = 0;
};

// Parses the arguments (the program's name first). Unknown options, more than one address, and an
// option command with a wrong value, given twice or beside an address, end the program with a
// message and status 2. A file: address of an existing local file, or the path of one
// (existingFile gives its absolute path, or nothing when there is no such file), becomes the file's
// absolute file: address. An address of any scheme but http, https and file, and a path or file:
// address naming no file, also end it with status 2: what the desktop hands over never becomes
// search words.
CommandLine ParseCommandLine(const QStringList &arguments, const ProgramVersions &versions,
                             QString (*existingFile)(const QString &path));
