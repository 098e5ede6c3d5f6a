// The window's queue of held calls on one instance: held calls run in order after the hold
// from the event loop, a call made inside one being run runs at once, a call that waits in a
// loop of its own never has the rest run inside it, a call that throws leaves the rest to run
// in order, and a closed queue drops everything.
#include "ui/CallQueue.h"
#include "ui/TApplication.h"

#include <QEventLoop>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class CallQueueTest : public ::testing::Test
{
protected:
    std::function<void()> note(const QString &what)
    {
        return [this, what] { log << what; };
    }

    // Runs the event loop until the queue holds nothing more.
    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.Holds(); }, 5000));
    }

    CallQueue queue;
    QStringList log;
};

TEST_F(CallQueueTest, RunsAtOnceWhenNothingHolds)
{
    queue.Run(note("a"));
    EXPECT_EQ(log, QStringList { "a" });
}

TEST_F(CallQueueTest, HeldCallsRunInOrderAfterTheHolderFromTheEventLoop)
{
    {
        const CallQueue::Hold outer(queue);
        queue.Run(note("a"));
        {
            const CallQueue::Hold inner(queue);
            queue.Run(note("b"));
        }
        EXPECT_TRUE(queue.Holds()) << "an inner hold's end released the outer one";
        queue.Run(note("c"));
    }
    queue.Run(note("d")); // behind the held ones, not before them
    log << "holder done";
    settle();
    EXPECT_EQ(log, (QStringList { "holder done", "a", "b", "c", "d" }));
}

TEST_F(CallQueueTest, ACallMadeInsideAHeldCallRunsAtOnce)
{
    {
        const CallQueue::Hold hold(queue);
        queue.Run([this] {
            log << "click";
            queue.Run(note("its handler")); // as a replayed click fires its button's handler
        });
        queue.Run(note("key"));
    }
    settle();
    EXPECT_EQ(log, (QStringList { "click", "its handler", "key" }));
}

TEST_F(CallQueueTest, TheRestNeverRunsInsideACallThatWaitsInALoopOfItsOwn)
{
    {
        const CallQueue::Hold hold(queue);
        queue.Run([this] {
            log << "box opens";
            {
                // A lookup made by this call holds the queue and lets it go again, which asks
                // for a drain; the loop below serves that request.
                const CallQueue::Hold lookup(queue);
            }
            QEventLoop box;
            QTimer::singleShot(50, &box, &QEventLoop::quit);
            box.exec();
            log << "box closed";
        });
        queue.Run(note("next"));
    }
    settle();
    EXPECT_EQ(log, (QStringList { "box opens", "box closed", "next" }));
}

TEST_F(CallQueueTest, ALookupInsideAHeldCallHoldsWhatComesMeanwhile)
{
    {
        const CallQueue::Hold hold(queue);
        queue.Run([this] {
            const CallQueue::Hold lookup(queue);
            queue.Run(note("during the lookup"));
            log << "lookup ends";
        });
        queue.Run(note("held before"));
    }
    settle();
    EXPECT_EQ(log, (QStringList { "lookup ends", "held before", "during the lookup" }));
}

TEST_F(CallQueueTest, ACallThatThrowsLeavesTheRestToRunInOrder)
{
    QStringList errors;
    TApplication::Instance()->OnShowException
        = [&](const QString &, const QString &text) { errors << text; };
    {
        const CallQueue::Hold hold(queue);
        queue.Run([] { throw std::runtime_error("broken call"); });
        queue.Run(note("after the broken one"));
    }
    // The error reaches the application's display from the event loop's guard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 5000));
    queue.Run(note("later"));
    settle();
    TApplication::Instance()->OnShowException = nullptr;
    EXPECT_EQ(log, (QStringList { "after the broken one", "later" }));
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(CallQueueTest, AClosedQueueDropsWhatItHeldAndEverythingAfter)
{
    {
        const CallQueue::Hold hold(queue);
        queue.Run(note("held"));
        queue.Close();
    }
    queue.Run(note("later"));
    QTest::qWait(50);
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();
}

} // namespace
