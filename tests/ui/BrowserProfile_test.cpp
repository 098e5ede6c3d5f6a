// The browser profile is kept on disk in the program's standard data place: a cookie and local
// storage set by a page in one run of the program are there in the next run. A local page shows
// its own image and style but its scripts read no other local file, not through a link in its
// folder nor, saved in the home folder, from the folders below it. The view names Chrome, not
// the engine, to sites.
#include "platform/TEdgeBrowser.h"
#include "support/RouteServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr int Timeout = 20000;

// Each run of the program is a child process of this test, started with the environment below.
const char *const ServerVariable = "QUILLMOOR_TEST_PAGE_SERVER";
const char *const ResultVariable = "QUILLMOOR_TEST_RESULT_FILE";

// One run of the program: a view on the shared profile opens address, waits for the page to
// load and writes what the page says into the result file.
void runProgramOnce(const QString &path)
{
    const QString server = qEnvironmentVariable(ServerVariable);
    const QString resultFile = qEnvironmentVariable(ResultVariable);
    ASSERT_FALSE(server.isEmpty());
    ASSERT_FALSE(resultFile.isEmpty());

    auto browser = std::make_unique<TEdgeBrowser>();
    browser->resize(400, 300);
    browser->show();
    browser->Navigate(server + path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->View() != nullptr; }, Timeout));
    QSignalSpy finished(browser->View()->page(), &QWebEnginePage::loadFinished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, Timeout));
    ASSERT_TRUE(finished.last().at(0).toBool());
    // The page writes its findings into its title.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return browser->View()->title().startsWith("done:"); }, Timeout));
    QFile out(resultFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(browser->View()->title().toUtf8() + '\n'
              + TEdgeBrowser::Profile()->persistentStoragePath().toUtf8());
}

// Runs of the program, started by BrowserProfile.SurvivesARestart only.
TEST(BrowserProfileRun, DISABLED_SetsCookieAndStorage)
{
    runProgramOnce(QStringLiteral("/set"));
}

TEST(BrowserProfileRun, DISABLED_ReadsCookieAndStorage)
{
    runProgramOnce(QStringLiteral("/read"));
}

struct RunResult
{
    QString title;
    QString storagePath;
};

class BrowserProfile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        server.Route("/set",
                     RouteServer::Response(200, R"html(<html><head><title>set</title></head>
<body><script>
localStorage.setItem('note', 'kept');
document.title = 'done:' + document.cookie;
</script></body></html>)html",
                                           "Set-Cookie: session=abc123; Max-Age=86400; "
                                           "Path=/\r\n"));
        server.Route("/read", [this](const QByteArray &head) {
            std::lock_guard lock(mutex);
            readHeads << head;
            return RouteServer::Response(200, R"html(<html><head><title>read</title></head>
<body><script>
document.title = 'done:' + document.cookie + '|' + localStorage.getItem('note');
</script></body></html>)html");
        });
    }

    std::optional<RunResult> run(const char *test)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_DATA_HOME", home.path() + "/data");
        environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
        environment.insert("XDG_CACHE_HOME", home.path() + "/cache");
        environment.insert(ServerVariable, server.Url(QString()));
        environment.insert(ResultVariable, home.path() + "/result.txt");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QFile::remove(home.path() + "/result.txt");
        child.start(QCoreApplication::applicationFilePath(),
                    { QStringLiteral("--gtest_also_run_disabled_tests"),
                      QStringLiteral("--gtest_filter=BrowserProfileRun.") + test });
        if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit
            || child.exitCode() != 0)
            return std::nullopt;
        QFile result(home.path() + "/result.txt");
        if (!result.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QStringList lines = QString::fromUtf8(result.readAll()).split(u'\n');
        if (lines.size() != 2)
            return std::nullopt;
        return RunResult { lines[0], lines[1] };
    }

    QTemporaryDir home;
    RouteServer server;
    std::mutex mutex;
    QList<QByteArray> readHeads;
};

TEST_F(BrowserProfile, SurvivesARestart)
{
    const std::optional<RunResult> first = run("DISABLED_SetsCookieAndStorage");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->title, QStringLiteral("done:session=abc123"));
    // The profile lies in the standard data place of the program, nowhere else.
    EXPECT_TRUE(first->storagePath.startsWith(home.path() + "/data/"))
        << first->storagePath.toStdString();

    const std::optional<RunResult> second = run("DISABLED_ReadsCookieAndStorage");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->title, QStringLiteral("done:session=abc123|kept"));
    EXPECT_EQ(second->storagePath, first->storagePath);
    std::lock_guard lock(mutex);
    ASSERT_EQ(readHeads.size(), 1);
    EXPECT_TRUE(readHeads.first().contains("\r\nCookie: session=abc123\r\n"));
}

// A downloaded page opened from disk tries every way a script has to read another local file;
// its title reports what each gave. Its own image and style, beside it, must still show; a
// picture in its folder that is a link to a file outside it must not.
const char *const LocalPage = R"html(<html><head><title>local</title>
<link rel="stylesheet" href="own.css"></head><body>
<img id="own" src="own.png"><img id="link" src="photo.png">
<script>
const secret = location.href.replace(/[^/]*$/, 'secret.txt');
const found = {};
function report() {
  const done = Object.keys(found).length == 7;
  document.title = (done ? 'done:' : 'so far:') + JSON.stringify(found);
}
function note(name, value) { found[name] = String(value).trim(); report(); }
for (const name of ['own', 'link']) {
  const image = document.getElementById(name);
  const shown = () => note(name, image.naturalWidth + 'x' + image.naturalHeight);
  const blocked = () => note(name, 'blocked');
  if (image.complete) image.naturalWidth ? shown() : blocked();
  else { image.onload = shown; image.onerror = blocked; }
}
window.addEventListener('load', () => note('style', getComputedStyle(document.body).color));
fetch(secret).then(r => r.text()).then(t => note('fetch', t), () => note('fetch', 'blocked'));
fetch('file:///etc/hostname').then(r => r.text())
  .then(t => note('fetch elsewhere', t ? 'read' : 'empty'), () => note('fetch elsewhere', 'blocked'));
try {
  const xhr = new XMLHttpRequest();
  xhr.open('GET', secret);
  xhr.onload = () => note('xhr', xhr.responseText);
  xhr.onerror = () => note('xhr', 'blocked');
  xhr.send();
} catch (e) { note('xhr', 'blocked'); }
const frame = document.createElement('iframe');
frame.onload = () => {
  try { note('frame', frame.contentDocument.body.innerText); }
  catch (e) { note('frame', 'blocked'); }
};
frame.src = secret;
document.body.appendChild(frame);
</script></body></html>)html";

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

void writePicture(const QString &path, QSize size)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

// Opens the local page at path in a view of its own and returns what its title reports.
QJsonObject localPageFindings(const QString &path)
{
    TEdgeBrowser browser;
    browser.resize(400, 300);
    browser.show();
    browser.Navigate(QUrl::fromLocalFile(path).toString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.View() != nullptr; }, Timeout));
    if (!browser.View())
        return {};
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return browser.View()->title().startsWith("done:"); }, Timeout))
        << browser.View()->title().toStdString();
    const QString title = browser.View()->title();
    return QJsonDocument::fromJson(title.mid(title.indexOf(u':') + 1).toUtf8()).object();
}

struct Finding
{
    const char *way;
    const char *result;
};

void expectFindings(const QJsonObject &found, std::initializer_list<Finding> wanted)
{
    for (const Finding &w : wanted) {
        SCOPED_TRACE(w.way);
        EXPECT_EQ(found.value(QLatin1String(w.way)).toString(), QLatin1String(w.result));
    }
}

TEST(LocalPage, ShowsItsOwnImageAndReadsNoOtherFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Downloads"));
    writeFile(folder + QStringLiteral("/invoice.html"), LocalPage);
    writeFile(folder + QStringLiteral("/secret.txt"), "private key");
    writeFile(folder + QStringLiteral("/own.css"), "body { color: rgb(1, 2, 3) }");
    writePicture(folder + QStringLiteral("/own.png"), { 7, 5 });
    // An unpacked archive may hold a link that leads out of its folder.
    writePicture(dir.filePath(QStringLiteral("Pictures/secret.png")), { 3, 3 });
    ASSERT_TRUE(QFile::link(QStringLiteral("../Pictures/secret.png"),
                            folder + QStringLiteral("/photo.png")));

    expectFindings(localPageFindings(folder + QStringLiteral("/invoice.html")),
                   { { "own", "7x5" },
                     { "style", "rgb(1, 2, 3)" },
                     { "link", "blocked" },
                     { "fetch", "blocked" },
                     { "fetch elsewhere", "blocked" },
                     { "xhr", "blocked" },
                     { "frame", "blocked" } });
}

// A page saved straight into the home folder shows what lies beside it, but the folders below
// the home folder are not its own.
TEST(LocalPage, InTheHomeFolderOwnsNoFolderBelowIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    writeFile(home.filePath(QStringLiteral("invoice.html")), LocalPage);
    writeFile(home.filePath(QStringLiteral("own.css")), "body { color: rgb(1, 2, 3) }");
    writePicture(home.filePath(QStringLiteral("own.png")), { 7, 5 });
    writePicture(home.filePath(QStringLiteral("Pictures/photo.png")), { 3, 3 });
    ASSERT_TRUE(QFile::link(QStringLiteral("Pictures/photo.png"),
                            home.filePath(QStringLiteral("photo.png"))));

    const QJsonObject found = localPageFindings(home.filePath(QStringLiteral("invoice.html")));
    qputenv("HOME", savedHome);
    expectFindings(found, { { "own", "7x5" }, { "style", "rgb(1, 2, 3)" }, { "link", "blocked" } });
}

// Sites see the real Chrome version, in the request and to script alike, and no word of the
// engine's own name.
TEST(BrowserUserAgent, NamesTheRealChromeVersionWithoutTheEngine)
{
    RouteServer server;
    std::mutex seenLock;
    QByteArray seen;
    server.Route("/ua", [&](const QByteArray &head) {
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("user-agent:")) {
                const std::lock_guard lock(seenLock);
                seen = line.mid(11).trimmed();
            }
        return RouteServer::Response(
            200, "<script>document.title = 'ua:' + navigator.userAgent</script>");
    });

    TEdgeBrowser browser;
    browser.resize(400, 300);
    browser.show();
    browser.Navigate(server.Url(QStringLiteral("/ua")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.View() != nullptr; }, Timeout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.View()->title().startsWith("ua:"); }, Timeout))
        << browser.View()->title().toStdString();
    const QString script = browser.View()->title().mid(3);
    const std::lock_guard lock(seenLock);
    EXPECT_EQ(QString::fromLatin1(seen), script);
    // The engine's own Chrome word: Qt WebEngine 6.4 and 6.8 give the full version, 6.11 gives
    // "<major>.0.0.0" as Chrome itself has done since it reduced its user agent. Either way the
    // major version is the engine's.
    const QString engineAgent = QWebEngineProfile::defaultProfile()->httpUserAgent();
    const QRegularExpressionMatch chrome
        = QRegularExpression(QStringLiteral("Chrome/(\\d+)\\.[0-9.]+ ")).match(engineAgent);
    ASSERT_TRUE(chrome.hasMatch()) << engineAgent.toStdString();
    EXPECT_EQ(chrome.captured(1),
              QString::fromLatin1(qWebEngineChromiumVersion()).section(u'.', 0, 0));
    EXPECT_TRUE(script.contains(chrome.captured(0))) << script.toStdString();
    EXPECT_FALSE(script.contains(u"QtWebEngine", Qt::CaseInsensitive)) << script.toStdString();
    EXPECT_TRUE(script.startsWith(u"Mozilla/5.0 (")) << script.toStdString();
}

} // namespace
