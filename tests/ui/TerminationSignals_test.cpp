// The stop signals' handler: the number reaches the window's thread, and the code the signal
// interrupted finds errno as it left it.
#include "platform/TerminationSignals.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <vector>

TEST(TerminationSignals, HandlerLeavesErrnoAsTheInterruptedCodeHadIt)
{
    TerminationSignals stopRequests;
    std::vector<int> requested;
    QObject::connect(&stopRequests, &TerminationSignals::Requested,
                     [&requested](int number) { requested.push_back(number); });

    // Nothing reads the pipe before the event loop runs: past its 64 KiB the handler's write
    // fails (EAGAIN), the case where errno would change under the interrupted code.
    for (int i = 0; i < 200000; ++i)
        std::raise(SIGHUP);
    errno = EDOM;
    std::raise(SIGHUP);
    EXPECT_EQ(errno, EDOM);

    QCoreApplication::processEvents();
    ASSERT_FALSE(requested.empty());
    EXPECT_EQ(requested.front(), SIGHUP);
}
