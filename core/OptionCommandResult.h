// What an option command reports and returns, from the answers of the running copies it
// reached over the session bus.
#pragma once

#include <QString>
#include <vector>

struct CopyAnswer
{
    enum Kind {
        Applied,
        Unavailable, // the copy cannot do it here; Text says why
        InvalidValue, // the copy refused the value; Text names the accepted ones
        Gone, // the copy ended before it answered: it no longer runs
        Silent, // no answer in time, or an error of the bus; Text is the bus's
    };
    Kind What = Applied;
    QString Text;
};

struct OptionCommandResult
{
    int ExitCode = 0;
    // For standard error; empty when every copy applied the change.
    QString Output;
};

// 0 when at least one copy answered and every copy that still runs applied every change; 2
// when a copy refused a value; 1 otherwise: no session bus, no copy running, or a copy that
// could not apply a change or did not answer (each reason said once).
OptionCommandResult DecideOptionCommandResult(bool busReached,
                                              const std::vector<CopyAnswer> &answers);
