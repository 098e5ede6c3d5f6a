// The real program, stopped or closed by the window manager while a title lookup waits on a
// server that does not answer: it ends at once, without waiting for the lookup, and writes
// its bookmark file on the way out.
#include "support/RouteServer.h"
#include "support/ServerGate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

QString xdotool(const QStringList &args)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    tool.waitForFinished(30000);
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
}

// The program's visible windows, waiting up to 30 s for at least one.
QStringList visibleWindows(qint64 pid)
{
    return xdotool({ QStringLiteral("search"), QStringLiteral("--sync"),
                     QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(pid) })
        .split('\n', Qt::SkipEmptyParts);
}

// How the program is ended: a stop request, or Alt+F4 to its window in openbox.
class QuillmoorStop : public ::testing::TestWithParam<bool>
{
};

TEST_P(QuillmoorStop, EndDuringALookupEndsAtOnceAndSavesTheBookmarks)
{
    const bool altF4 = GetParam();
    ServerGate gate;
    RouteServer server;
    server.Route("/slow", [&](const QByteArray &) {
        gate.Pass();
        return RouteServer::Response(200, "<title>late</title>");
    });

    // An installed copy in a folder of its own, with a bookmark file from long ago.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("Quillmoor"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLMOOR_BINARY_DIR "/app/Quillmoor"), program));
    const QString bookmarks = dir.filePath(QStringLiteral("MyApp.dat"));
    {
        QFile file(bookmarks);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Starts no prefix of the typed address, so typing it completes nothing.
        file.write("zz bookmarked words\n");
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                                     QFileDevice::FileModificationTime));
    }

    QProcess quillmoor;
    quillmoor.setProgram(program);
    quillmoor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quillmoor.start();
    ASSERT_TRUE(quillmoor.waitForStarted());
    const qint64 pid = quillmoor.processId();

    // No name look-ups here: the home page's lookup fails and its error box comes first.
    ASSERT_FALSE(visibleWindows(pid).isEmpty());
    xdotool(
        { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return") });
    QString window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList windows = visibleWindows(pid);
            for (const QString &w : windows)
                if (xdotool({ QStringLiteral("getwindowname"), w }) == "Quillmoor2022")
                    window = w;
            return !window.isEmpty();
        },
        30000));

    // Go on the slow address: typed into the box, then "S".
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
              QStringLiteral("mousemove"), QStringLiteral("--window"), window,
              QStringLiteral("250"), QStringLiteral("30"), QStringLiteral("click"),
              QStringLiteral("1"), QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
              QStringLiteral("ctrl+a") });
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"),
              server.Url(QStringLiteral("/slow")) });
    // "B" first, so that the list has changed and must be saved at exit; then "S".
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), window,
              QStringLiteral("630"), QStringLiteral("28"), QStringLiteral("click"),
              QStringLiteral("1") });
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), window,
              QStringLiteral("596"), QStringLiteral("28"), QStringLiteral("click"),
              QStringLiteral("1") });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Arrived() > 0; }, 30000));

    // The stop request or the window manager closes the window; the lookup still waits.
    QElapsedTimer clock;
    clock.start();
    if (altF4)
        xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                  QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                  QStringLiteral("alt+F4") });
    else
        quillmoor.terminate();
    const bool ended = quillmoor.waitForFinished(15000);
    RecordProperty("EndedAfterMs", int(clock.elapsed()));
    const int arrivedWhenEnded = gate.Arrived();
    gate.Open();
    ASSERT_TRUE(ended) << "the program waited for its lookup";
    EXPECT_EQ(quillmoor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillmoor.exitCode(), 0);
    EXPECT_EQ(arrivedWhenEnded, 1);

    QFile saved(bookmarks);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_GT(QFileInfo(bookmarks).lastModified().date().year(), 2000) << "not written at exit";
    const QByteArray content = saved.readAll();
    EXPECT_TRUE(content.contains("zz bookmarked words")) << content.toStdString();
    EXPECT_TRUE(content.contains(server.Url(QStringLiteral("/slow")).toUtf8()))
        << content.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, QuillmoorStop, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "AltF4" : "StopRequest";
                         });

} // namespace
