// The real program's start before its window shows: a stop request while the start-up
// lookup's error box is open ends it like a close of the window, and its environment is not
// changed while the start-up lookup runs on its worker (a getenv there would race with it).
#include "support/RouteServer.h"
#include "support/ServerGate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString xdotool(const QStringList &args)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    tool.waitForFinished(30000);
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
}

// The names of the program's visible windows, waiting up to 30 s for at least one.
QStringList visibleWindowNames(qint64 pid)
{
    QStringList names;
    const QStringList windows = xdotool({ QStringLiteral("search"), QStringLiteral("--sync"),
                                          QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                          QString::number(pid) })
                                    .split('\n', Qt::SkipEmptyParts);
    for (const QString &window : windows)
        names << xdotool({ QStringLiteral("getwindowname"), window });
    return names;
}

// Whether a process below pid runs the web engine's helper program.
bool engineRuns(qint64 pid)
{
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"),
                { QStringLiteral("-P"), QString::number(pid), QStringLiteral("QtWebEngine") });
    pgrep.waitForFinished(10000);
    return pgrep.exitCode() == 0;
}

// A copy in a folder of its own, so its bookmark file is its own.
QString copyOfTheProgram(const QTemporaryDir &dir)
{
    const QString program = dir.filePath(QStringLiteral("Quillmoor"));
    return QFile::copy(QStringLiteral(QUILLMOOR_BINARY_DIR "/app/Quillmoor"), program) ? program
                                                                                       : QString();
}

TEST(QuillmoorStart, StopRequestWhileTheStartUpErrorBoxIsOpenEndsLikeAClose)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = copyOfTheProgram(dir);
    ASSERT_FALSE(program.isEmpty());

    QProcess quillmoor;
    quillmoor.setProgram(program);
    quillmoor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quillmoor.start();
    ASSERT_TRUE(quillmoor.waitForStarted());

    // No name look-ups here: the home page's lookup fails, and its error box, captioned with
    // the application's title, is the one window.
    EXPECT_EQ(visibleWindowNames(quillmoor.processId()), QStringList { "Quillmoor" });
    quillmoor.terminate();
    ASSERT_TRUE(quillmoor.waitForFinished(15000)) << "the box kept the program running";
    EXPECT_EQ(quillmoor.exitStatus(), QProcess::NormalExit) << "ended by the signal";
    EXPECT_EQ(quillmoor.exitCode(), 0);
}

TEST(QuillmoorStart, EnvironmentIsNotChangedWhileTheStartUpLookupRuns)
{
    ServerGate gate;
    RouteServer server;
    server.Route("/start", [&](const QByteArray &) {
        gate.Pass();
        return RouteServer::Response(200, "<title>start</title>");
    });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = copyOfTheProgram(dir);
    ASSERT_FALSE(program.isEmpty());
    const QString log = dir.filePath(QStringLiteral("environment.log"));

    QProcess quillmoor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLMOOR_ENVIRONMENT_WATCH));
    environment.insert(QStringLiteral("QUILLMOOR_ENVIRONMENT_WATCH"), log);
    // What a launcher hands over for its start-up notice; the toolkit takes it and unsets it.
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("quillmoor-test"));
    quillmoor.setProcessEnvironment(environment);
    quillmoor.setProgram(program);
    quillmoor.setArguments({ server.Url(QStringLiteral("/start")) });
    quillmoor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quillmoor.start();
    ASSERT_TRUE(quillmoor.waitForStarted());

    // The lookup's answer waits until the toolkit, the window and the engine have started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Arrived() > 0; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineRuns(quillmoor.processId()); }, 30000));
    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return visibleWindowNames(quillmoor.processId()).contains("start"); }, 30000));
    quillmoor.terminate();
    ASSERT_TRUE(quillmoor.waitForFinished(15000));

    QFile changes(log);
    ASSERT_TRUE(changes.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = changes.readAll().split('\n');
    const auto seen = [&](const QByteArray &change) {
        return lines.contains("0 " + change) || lines.contains("1 " + change);
    };
    EXPECT_TRUE(seen("remove DESKTOP_STARTUP_ID")) << "the toolkit's change was not seen";
    // Only a value replaced in place may come while the lookup reads.
    for (const QByteArray &line : lines)
        EXPECT_FALSE(line.startsWith("1 ") && !line.startsWith("1 replace "))
            << "changed during the lookup: " << line.toStdString();
}

} // namespace
