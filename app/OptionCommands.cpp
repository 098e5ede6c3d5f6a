// Sends the option commands over the session bus with nothing but QtCore running.
#include "app/OptionCommands.h"

#include "core/OptionCommandResult.h"
#include "platform/RunningCopies.h"

#include <QCoreApplication>
#include <cstdio>

int SendOptionCommands(const std::vector<OptionChange> &changes, int argc, char **argv)
{
    // A copy answers once its window has applied the change, which waits behind a title
    // lookup (one minute at most) like the window's own handlers do.
    constexpr std::chrono::seconds AnswerLimit { 90 };
    QCoreApplication application(argc, argv);
    const RunningCopiesAnswers answers
        = ApplyInRunningCopies(QDBusConnection::sessionBus(), changes, AnswerLimit);
    const OptionCommandResult result
        = DecideOptionCommandResult(answers.BusReached, answers.Answers);
    std::fputs(result.Output.toLocal8Bit().constData(), stderr);
    return result.ExitCode;
}
