// What the start makes of its command line, desktop and user before Qt starts: an address to
// begin on, text to print or an option command to send instead of starting (also root with the
// web view's sandbox on), and the arguments handed to Qt (with the display platform asked for).
#pragma once

#include "core/CommandLine.h"

#include <QByteArray>
#include <optional>
#include <vector>

class StartupArguments
{
public:
    StartupArguments(int argc, char **argv);

    // Set when the program is to end at once: the text has been printed, or the option command
    // answered, by then.
    std::optional<int> ExitCode() const { return exitCode_; }

    // The address box's initial text, or empty for the home address.
    QString Address() const { return line_.Address; }
    // The address is a local file's, to be opened by the view without a title lookup.
    bool AddressIsLocalFile() const { return line_.LocalFile; }

    // Arguments for QApplication, valid as long as this object.
    int &Argc() { return argc_; }
    char **Argv() { return pointers_.data(); }

private:
    // Sets the exit code, after saying why, when the web view's sandbox forbids the start.
    bool sandboxAllowsStart();

    CommandLine line_;
    std::optional<int> exitCode_;
    std::vector<QByteArray> arguments_;
    std::vector<char *> pointers_;
    int argc_ = 0;
};
