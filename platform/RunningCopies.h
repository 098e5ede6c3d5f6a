// The caller's end of the option commands: finds every running copy on the session bus and has
// each apply the changes, waiting for their answers.
#pragma once

#include "core/OptionCommand.h"
#include "core/OptionCommandResult.h"

#include <QDBusConnection>
#include <chrono>
#include <vector>

struct RunningCopiesAnswers
{
    bool BusReached = false;
    // One per copy and change, in no particular order.
    std::vector<CopyAnswer> Answers;
};

// Sends every change to every copy at once and waits, in an event loop of its own (so a copy in
// this very process can answer), until each has answered or the limit has passed. Needs a
// QCoreApplication.
RunningCopiesAnswers ApplyInRunningCopies(const QDBusConnection &bus,
                                          const std::vector<OptionChange> &changes,
                                          std::chrono::milliseconds limit);
